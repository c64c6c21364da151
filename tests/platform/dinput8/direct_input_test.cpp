/*
 * Exercises the DirectInput 8 layer on an X display. Devices are enumerated by semantics against
 * the screensaver's action map, and each offered device is kept with its own reference. Tests then
 * build and set action maps, cooperative levels and properties on those devices. SetUp creates an
 * X window to stand in for an HWND, plus a DirectInput object; TearDown releases every kept device
 * and then that object, expecting each count to reach zero. Refused calls are checked through
 * LastRefusal, which names the rule the last call broke.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dinput8/dinput.h"
#include "platform/win32/debug_log.h"
#include "render/saver_app.h"
#include "test_display.h"

// After gtest, whose names Xlib's macros would otherwise replace.
#include <X11/Xlib.h>
#include <unistd.h>

namespace {

// The action map the screensaver registers, in storage of the test's own:
// DirectInput writes its mapping back into the actions.
struct SceneActionFormat {
    // Eight actions, filled in by FillSceneActionFormat together with the format that describes
    // them.
    DIACTIONA actions[8];
    DIACTIONFORMATA format;

    SceneActionFormat() { FillSceneActionFormat(actions, &format); }
};

// A copy of what the enumeration callback was given for one device, kept after the callback
// returns.
struct Offered {
    std::string name;
    DWORD devType;
    DWORD flags;
    DWORD remaining;
    IDirectInputDevice8A* device;
};

BOOL KeepEveryDevice(LPCDIDEVICEINSTANCEA instance, LPDIRECTINPUTDEVICE8A device, DWORD flags, DWORD remaining,
                     LPVOID ref)
{
    // The device is kept after enumeration returns, so the callback takes its own reference;
    // TearDown releases it and expects the count to reach zero.
    device->AddRef();
    static_cast<std::vector<Offered>*>(ref)->push_back(
        {instance->tszInstanceName, instance->dwDevType, flags, remaining, device});
    // DIENUM_CONTINUE asks for the remaining devices too.
    return DIENUM_CONTINUE;
}

BOOL StopAtFirst(LPCDIDEVICEINSTANCEA, LPDIRECTINPUTDEVICE8A, DWORD, DWORD, LPVOID ref)
{
    ++*static_cast<int*>(ref);
    // Counts the call and ends the enumeration after the first device.
    return DIENUM_STOP;
}

class DirectInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window the devices follow: any X window is one.
        display = TestDisplay();
        ASSERT_NE(display, nullptr);
        xWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
        // XSync makes the server create the window before its id is handed to DirectInput as a
        // window.
        XSync(display, False);
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, reinterpret_cast<void**>(&input),
                                     nullptr),
                  DI_OK);
    }
    void TearDown() override
    {
        // Devices are released before the DirectInput object, and each must drop to zero, showing
        // nothing else holds them.
        for (Offered& o : offered) {
            EXPECT_EQ(o.device->Release(), 0u) << o.name;
        }
        // Null when SetUp failed before creating the object.
        if (input != nullptr) {
            EXPECT_EQ(input->Release(), 0u);
        }
        if (display != nullptr)
            XDestroyWindow(display, xWindow);
    }

    // The X window id serves as the HWND.
    HWND SomeWindow() const { return reinterpret_cast<HWND>(xWindow); }

    void Enumerate(DIACTIONFORMATA& format)
    {
        // Fills offered; Find only sees devices after this has run.
        ASSERT_EQ(input->EnumDevicesBySemantics(nullptr, &format, KeepEveryDevice, &offered, 0), DI_OK);
    }
    Offered* Find(DWORD type)
    {
        // Returns the first device of that type, or nullptr; GET_DIDEVICE_TYPE leaves out the
        // subtype.
        for (Offered& o : offered)
            if (GET_DIDEVICE_TYPE(o.devType) == type)
                return &o;
        return nullptr;
    }

    Display* display = nullptr;
    Window xWindow = 0;
    IDirectInput8A* input = nullptr;
    std::vector<Offered> offered;
    SceneActionFormat scene;
};

TEST_F(DirectInputTest, OffersKeyboardAndMouseWithCountdownAndOwnReference)
{
    Enumerate(scene.format);
    ASSERT_GE(offered.size(), 2u);
    for (size_t i = 0; i < offered.size(); ++i) {
        // remaining counts down to zero at the last device: with three offered it reads 2, 1 and
        // 0.
        EXPECT_EQ(offered[i].remaining, offered.size() - 1 - i);
        EXPECT_EQ(offered[i].flags, DIEDBS_MAPPEDPRI1) << offered[i].name;
    }
    ASSERT_NE(Find(DI8DEVTYPE_KEYBOARD), nullptr);
    ASSERT_NE(Find(DI8DEVTYPE_MOUSE), nullptr);
    // Only the callback's reference is left once enumeration is over.
    IDirectInputDevice8A* keyboard = Find(DI8DEVTYPE_KEYBOARD)->device;
    // AddRef returning 2 shows the callback's reference was the only one before it.
    EXPECT_EQ(keyboard->AddRef(), 2u);
    EXPECT_EQ(keyboard->Release(), 1u);
}

TEST_F(DirectInputTest, StopsWhenTheCallbackSaysSo)
{
    int calls = 0;
    EXPECT_EQ(input->EnumDevicesBySemantics(nullptr, &scene.format, StopAtFirst, &calls, 0), DI_OK);
    // The enumeration still returns DI_OK when the callback stops it early.
    EXPECT_EQ(calls, 1);
}

TEST_F(DirectInputTest, DevicesTakeTheSceneConfiguration)
{
    Enumerate(scene.format);
    for (Offered& o : offered) {
        SCOPED_TRACE(o.name);
        IDirectInputDevice8A* device = o.device;
        // Only success is required, so a device that was not acquired may answer with a success
        // code other than DI_OK.
        EXPECT_TRUE(SUCCEEDED(device->Unacquire()));
        EXPECT_EQ(device->SetCooperativeLevel(SomeWindow(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        EXPECT_EQ(device->BuildActionMap(&scene.format, nullptr, 0), DI_OK);
        EXPECT_EQ(device->SetActionMap(&scene.format, nullptr, 0), DI_OK);

        // The header fields are the whole size, the header size, the object (0 for the device) and
        // how that object is named; the value set is 500.
        DIPROPDWORD deadZone{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 500};
        EXPECT_TRUE(SUCCEEDED(device->SetProperty(DIPROP_DEADZONE, &deadZone.diph)));
        DIPROPDWORD readBack{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0};
        EXPECT_EQ(device->GetProperty(DIPROP_DEADZONE, &readBack.diph), DI_OK);
        // The dead zone that was set is read back unchanged.
        EXPECT_EQ(readBack.dwData, 500u);
    }
}

TEST_F(DirectInputTest, KeyboardTakesTheKeysAndMouseTheAxes)
{
    Enumerate(scene.format);
    Offered* keyboard = Find(DI8DEVTYPE_KEYBOARD);
    Offered* mouse = Find(DI8DEVTYPE_MOUSE);
    ASSERT_TRUE(keyboard && mouse);
    DIDEVICEINSTANCEA keyboardInfo{};
    keyboardInfo.dwSize = sizeof(keyboardInfo);
    ASSERT_EQ(keyboard->device->GetDeviceInfo(&keyboardInfo), DI_OK);
    EXPECT_TRUE(IsEqualGUID(keyboardInfo.guidInstance, GUID_SysKeyboard));

    // BuildActionMap writes into scene.actions in place, so the checks below read what the
    // keyboard mapped.
    ASSERT_EQ(keyboard->device->BuildActionMap(&scene.format, nullptr, 0), DI_OK);
    const DIACTIONA* actions = scene.actions;
    EXPECT_EQ(actions[0].dwHow, DIAH_UNMAPPED);
    EXPECT_EQ(actions[1].dwHow, DIAH_UNMAPPED);
    for (int i = 2; i < 8; ++i) {
        SCOPED_TRACE(actions[i].lptszActionName);
        EXPECT_EQ(actions[i].dwHow, DIAH_DEFAULT);
        EXPECT_TRUE(IsEqualGUID(actions[i].guidInstance, GUID_SysKeyboard));
        // Each keyboard action maps to the key whose instance is the low byte of its semantic.
        EXPECT_EQ(DIDFT_GETINSTANCE(actions[i].dwObjID), actions[i].dwSemantic & 0xFF);
        EXPECT_EQ(DIDFT_GETTYPE(actions[i].dwObjID), DIDFT_PSHBUTTON);
    }

    // The same format, built again for the mouse, now describes the mouse.
    ASSERT_EQ(mouse->device->BuildActionMap(&scene.format, nullptr, 0), DI_OK);
    // The first two actions become the mouse's relative axes 0 and 1, while the key actions drop
    // out.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(IsEqualGUID(actions[i].guidInstance, GUID_SysMouse));
        EXPECT_EQ(actions[i].dwObjID, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(i));
    }
    for (int i = 2; i < 8; ++i) {
        EXPECT_EQ(actions[i].dwHow, DIAH_UNMAPPED);
    }
}

TEST_F(DirectInputTest, VirtualControllersAreOfferedOnlyWhenTheyHaveTheAxes)
{
    // The arguments are the controller type, axis count, button count and hat count: one
    // controller has four axes, the other only buttons.
    const int withAxes = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 4, 8, 1);
    const int buttonsOnly = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 4, 0);
    ASSERT_GE(withAxes, 0) << SDL_GetError();
    ASSERT_GE(buttonsOnly, 0) << SDL_GetError();

    Enumerate(scene.format);
    int controllers = 0;
    for (Offered& o : offered) {
        const DWORD type = GET_DIDEVICE_TYPE(o.devType);
        if (type != DI8DEVTYPE_GAMEPAD && type != DI8DEVTYPE_JOYSTICK)
            continue;
        ++controllers;
        ASSERT_EQ(o.device->BuildActionMap(&scene.format, nullptr, 0), DI_OK);
        // On a controller, the second action maps to absolute axis 1 and the third stays unmapped.
        EXPECT_EQ(scene.actions[1].dwObjID, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(1));
        EXPECT_EQ(scene.actions[2].dwHow, DIAH_UNMAPPED);
    }
    // Only the controller with axes is offered; the buttons-only one is left out.
    EXPECT_EQ(controllers, 1);

    SDL_JoystickDetachVirtual(buttonsOnly);
    SDL_JoystickDetachVirtual(withAxes);
}

TEST_F(DirectInputTest, RejectsMalformedFormatsAndFlags)
{
    Enumerate(scene.format);
    IDirectInputDevice8A* keyboard = Find(DI8DEVTYPE_KEYBOARD)->device;

    struct Case {
        const char* what;
        void (*spoil)(DIACTIONFORMATA&);
        HRESULT expected;
        const char* refusal;
    };
    // Each case spoils one field of a fresh format; the 32-bit record sizes 328 and 40 are
    // accepted like the native ones.
    const Case cases[] = {
        {"32-bit Windows record sizes", [](DIACTIONFORMATA& f) { f.dwSize = 328, f.dwActionSize = 40; }, DI_OK, ""},
        {"unknown record size", [](DIACTIONFORMATA& f) { f.dwSize = 100; }, DIERR_INVALIDPARAM,
         "UnknownActionFormatSize"},
        {"unknown action size", [](DIACTIONFORMATA& f) { f.dwActionSize = 12; }, DIERR_INVALIDPARAM,
         "UnknownActionSize"},
        {"no actions", [](DIACTIONFORMATA& f) { f.rgoAction = nullptr; }, DIERR_INVALIDPARAM, "NoActionArray"},
        {"data size not one DWORD per action", [](DIACTIONFORMATA& f) { f.dwDataSize = 4; }, DIERR_INVALIDPARAM,
         "ActionDataSizeWrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case keeps a spoilt field from reaching later cases or scene.
        SceneActionFormat local;
        c.spoil(local.format);
        EXPECT_EQ(keyboard->BuildActionMap(&local.format, nullptr, 0), c.expected);
        if (c.expected != DI_OK) {
            EXPECT_EQ(LastRefusal(), c.refusal);
        }
        int calls = 0;
        // Enumeration must accept exactly the formats that BuildActionMap accepts.
        EXPECT_EQ(input->EnumDevicesBySemantics(nullptr, &local.format, StopAtFirst, &calls, 0) == DI_OK,
                  c.expected == DI_OK);
    }
    EXPECT_EQ(keyboard->BuildActionMap(nullptr, nullptr, 0), DIERR_INVALIDPARAM);
    EXPECT_EQ(LastRefusal(), "NoActionFormat");
    // Preserve and initialise are two build modes, and only one may be asked for.
    EXPECT_EQ(keyboard->BuildActionMap(&scene.format, nullptr, DIDBAM_PRESERVE | DIDBAM_INITIALIZE),
              DIERR_INVALIDPARAM);
    EXPECT_EQ(LastRefusal(), "SeveralBuildModes");
    EXPECT_EQ(input->EnumDevicesBySemantics(nullptr, &scene.format, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
    EXPECT_EQ(LastRefusal(), "NoDeviceCallback");
    // The top bit is not a known enumeration flag.
    EXPECT_EQ(input->EnumDevicesBySemantics(nullptr, &scene.format, StopAtFirst, nullptr, 0x80000000u),
              DIERR_INVALIDPARAM);
    EXPECT_EQ(LastRefusal(), "UnknownEnumerationFlags");

    // A map that names a key the keyboard does not have is refused.
    ASSERT_EQ(keyboard->BuildActionMap(&scene.format, nullptr, 0), DI_OK);
    // The map is built first, so this one changed action is the only thing that can make
    // SetActionMap refuse it.
    scene.actions[2].dwObjID = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(0xF0);
    EXPECT_EQ(keyboard->SetActionMap(&scene.format, nullptr, 0), DIERR_INVALIDPARAM);
    EXPECT_EQ(LastRefusal(), "MappingDoesNotFitDevice");
}

TEST_F(DirectInputTest, CooperativeLevelsAndProperties)
{
    Enumerate(scene.format);
    IDirectInputDevice8A* keyboard = Find(DI8DEVTYPE_KEYBOARD)->device;
    IDirectInputDevice8A* mouse = Find(DI8DEVTYPE_MOUSE)->device;

    struct Case {
        HWND window;
        DWORD flags;
        HRESULT expected;
        const char* refusal;  // null: no refusal (a missing window is E_HANDLE)
    };
    // A null window passes only with background access, and an X id that names no window fails
    // like a null one. Refused flag combinations are named through LastRefusal.
    const Case levels[] = {
        {SomeWindow(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DI_OK, nullptr},
        {nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK, nullptr},
        {nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, static_cast<HRESULT>(0x80070006u), nullptr},
        {reinterpret_cast<HWND>(xWindow + 1000), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND,
         static_cast<HRESULT>(0x80070006u), nullptr},
        {SomeWindow(), DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM,
         "NotExclusiveXorNonExclusive"},
        {SomeWindow(), DISCL_NONEXCLUSIVE, DIERR_INVALIDPARAM, "NotForegroundXorBackground"},
        {SomeWindow(), DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED, "KeyboardExclusiveInBackground"},
    };
    for (const Case& c : levels) {
        EXPECT_EQ(keyboard->SetCooperativeLevel(c.window, c.flags), c.expected) << c.flags;
        // Cases without a refusal name leave LastRefusal unchecked.
        if (c.refusal) {
            EXPECT_EQ(LastRefusal(), c.refusal) << c.flags;
        }
    }

    DIPROPDWORD tooWide{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 10001};
    // 10001 is refused, while 5000 below is accepted.
    EXPECT_EQ(mouse->SetProperty(DIPROP_DEADZONE, &tooWide.diph), DIERR_INVALIDPARAM);
    EXPECT_EQ(LastRefusal(), "PropertyValueOutOfRange");
    // The header names object offset 4 rather than the whole device, and only device-wide dead
    // zones are taken.
    DIPROPDWORD byObject{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 4, DIPH_BYOFFSET}, 500};
    EXPECT_EQ(mouse->SetProperty(DIPROP_DEADZONE, &byObject.diph), DIERR_UNSUPPORTED);
    EXPECT_EQ(LastRefusal(), "PropertyNotOfDevice");
    // A dwSize equal to the header size leaves no room for the DWORD value.
    DIPROPDWORD shortHeader{{sizeof(DIPROPHEADER), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 500};
    EXPECT_EQ(mouse->SetProperty(DIPROP_DEADZONE, &shortHeader.diph), DIERR_INVALIDPARAM);
    EXPECT_EQ(LastRefusal(), "PropertyNotOneDword");
    DIPROPDWORD half{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 5000};
    EXPECT_EQ(mouse->SetProperty(DIPROP_DEADZONE, &half.diph), DI_OK);
    // The keyboard has no axis for a dead zone to act on.
    EXPECT_EQ(keyboard->SetProperty(DIPROP_DEADZONE, &half.diph), DI_PROPNOEFFECT);
}

TEST(DirectInputCreate, RefusesWhatItCannotProvide)
{
    struct Case {
        const char* what;
        DWORD version;
        const GUID* iid;
        void* outer;
        HRESULT expected;
        const char* refusal;
    };
    int outer = 0;
    const Case cases[] = {
        {"older version", 0x0700, &IID_IDirectInput8A, nullptr, DIERR_OLDDIRECTINPUTVERSION, "DirectInputVersionOlder"},
        {"newer version", 0x0900, &IID_IDirectInput8A, nullptr, DIERR_BETADIRECTINPUTVERSION,
         "DirectInputVersionNewer"},
        {"device interface", 0x0800, &IID_IDirectInputDevice8A, nullptr, DIERR_NOINTERFACE,
         "DirectInputInterfaceUnknown"},
        {"aggregation", 0x0800, &IID_IDirectInput8A, &outer, DIERR_NOINTERFACE, "DirectInputAggregated"},
    };
    for (const Case& c : cases) {
        // out starts non-null, so the test shows that a failed create clears it.
        void* out = &outer;
        EXPECT_EQ(DirectInput8Create(nullptr, c.version, *c.iid, &out, c.outer), c.expected) << c.what;
        EXPECT_EQ(LastRefusal(), c.refusal) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
    }
    // A null out pointer is refused before anything is made.
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, nullptr, nullptr), DIERR_INVALIDPARAM);
    EXPECT_EQ(LastRefusal(), "NoDirectInputOut");
}

TEST(ComInitialisation, NestsPerThread)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // A second call on the same thread returns S_FALSE and needs its own CoUninitialize.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    // After two uninitialise calls the count is back to zero, so the next call counts as the first
    // again.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

}  // namespace

/*
 * Sets up the application object and its input. The constructor makes the font and the step's
 * pointer. InitSceneOnce seeds the generator, builds the rest pose, reads the wall pictures ahead
 * and registers the action map. The destructor and FreeInputManager free what a shortened run
 * leaves behind. loading stays TRUE until InitSceneOnce ends, and HandleMessage tests it to decide
 * whether to paint the loading message.
 */
#include "render/saver_app.h"

#include "framework/frame_benchmark.h"
#include "scene/device_resources.h"
#include "scene/rest_pose.h"
#include "scene/scene_random.h"
#include "scene/scene_state.h"
#include "sim/step_frame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

namespace {

// The program's own action-map identifier; it only has to stay the same.
constexpr GUID orlanActionMapGuid = {0x5126A3E1, 0x7C0B, 0x4E55, {0x9A, 0x3D, 0x21, 0x6F, 0x0B, 0xC4, 0x8E, 0x71}};

// Dead zone of 5 percent of the axis range; the device's state record.
HRESULT DeviceAdded(InputDeviceEntry* entry, const DIDEVICEINSTANCEA*, void*)
{
    DIPROPDWORD deadZone{};
    deadZone.diph.dwSize = sizeof(DIPROPDWORD);
    deadZone.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    deadZone.diph.dwObj = 0;
    deadZone.diph.dwHow = DIPH_DEVICE;
    // DirectInput counts the dead zone in hundredths of a percent of the range, so 500 is 5
    // percent; DIPH_DEVICE with object 0 applies it to the whole device.
    deadZone.dwData = 500;
    entry->device->SetProperty(DIPROP_DEADZONE, &deadZone.diph);
    // Zeroed, so a new device starts with no input held; FreeInputManager frees it with std::free.
    entry->state = std::calloc(1, inputDeviceStateBytes);
    return entry->state != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

void FillSceneActionFormat(DIACTIONA actions[8], DIACTIONFORMATA* format)
{
    // F2 and F3 are marked DIA_APPFIXED so the user cannot remap them; their values 8 and 7 sit
    // out of numeric order.
    const DIACTIONA table[8] = {
        {1, DIAXIS_2DCONTROL_LATERAL, 0, {"Rotate left/right"}, {}, 0, 0},
        {2, DIAXIS_2DCONTROL_MOVE, 0, {"Rotate up/down"}, {}, 0, 0},
        {3, DIKEYBOARD_LEFT, 0, {"Rotate left"}, {}, 0, 0},
        {4, DIKEYBOARD_RIGHT, 0, {"Rotate right"}, {}, 0, 0},
        {5, DIKEYBOARD_UP, 0, {"Rotate up"}, {}, 0, 0},
        {6, DIKEYBOARD_DOWN, 0, {"Rotate down"}, {}, 0, 0},
        {8, DIKEYBOARD_F2, DIA_APPFIXED, {"Configure Display"}, {}, 0, 0},
        {7, DIKEYBOARD_F3, DIA_APPFIXED, {"Configure Input"}, {}, 0, 0},
    };
    std::copy(std::begin(table), std::end(table), actions);
    *format = {};
    format->dwSize = sizeof(DIACTIONFORMATA);
    format->dwActionSize = sizeof(DIACTIONA);
    format->dwDataSize = 8 * sizeof(DWORD);
    format->dwNumActions = 8;
    format->rgoAction = actions;
    format->guidActionMap = orlanActionMapGuid;
    format->dwGenre = DIVIRTUAL_CAD_2DCONTROL;
    format->dwBufferSize = 16;
    format->lAxisMin = -100;
    format->lAxisMax = 100;
    format->hInstString = nullptr;
    format->ftTimeStamp = {};
    format->dwCRC = 0;
    std::strcpy(format->tszActionMap, "Orlan Game");
}

InputDeviceManager* SetUpInputDevices(HWND window, void* application)
{
    // Static so that the actions the format points at outlive this call.
    static DIACTIONA actions[8];
    DIACTIONFORMATA format;
    FillSceneActionFormat(actions, &format);

    auto* manager = new (std::nothrow) InputDeviceManager;
    if (manager != nullptr)
        manager->Create(window, nullptr, &format, DeviceAdded, application);
    return manager;
}

SaverApp::SaverApp()
{
    title = "Quib";
    enumerator.usesDepthBuffer = true;
    startFullScreen = true;
    font = new (std::nothrow) TextureFont("Arial", 12, FONT_BOLD);
    loading = TRUE;
    pointer = new ScreenPointer(*this);
    SetPointerInput(pointer);
}

// A process that never reached the close (configure, preview, a failed start)
// still owns the font and possibly the input manager.
SaverApp::~SaverApp()
{
    FreeInputManager();
    delete font;
    font = nullptr;
    // Unregistered before deletion so the step never reads a freed pointer.
    SetPointerInput(nullptr);
    delete pointer;
}

void SaverApp::FreeInputManager()
{
    if (inputManager == nullptr)
        return;
    InputDeviceEntry* entries = nullptr;
    DWORD count = 0;
    if (SUCCEEDED(inputManager->GetDevices(&entries, &count))) {
        for (DWORD i = 0; i < count; ++i) {
            std::free(entries[i].state);
            entries[i].state = nullptr;
        }
    }
    // The state records are freed first, while the manager still lists its devices.
    delete inputManager;
    inputManager = nullptr;
}

uint32_t SaverApp::SceneSeed() const
{
    return static_cast<uint32_t>(std::time(nullptr));
}

HRESULT SaverApp::InitSceneOnce()
{
    // A benchmark run draws the same frames every time.
    SeedSceneRandom(FrameBenchmarkRequested() ? 1u : SceneSeed());
    BuildRestPose(sceneState);
    std::string prefix;
    // Without the folder prefix, the pictures are simply not read ahead.
    if (SUCCEEDED(ProgramFolderPrefix(&prefix)))
        ReadWallPicturesAhead(WallPictureFoldersOf(prefix));
    // Sent while loading is still TRUE, so the window shows the loading message during the setup
    // below.
    SendMessageA(window, WM_PAINT, 0, 0);
    inputManager = SetUpInputDevices(window, this);
    loading = FALSE;
    return S_OK;
}

HRESULT SaverApp::StepFrame()
{
    // The qualified name reaches the free function rather than this member.
    return ::StepFrame(sceneState);
}

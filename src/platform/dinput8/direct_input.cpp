// The DirectInput object: enumerates the devices an action map can use.
#include <SDL.h>

#include "platform/dinput8/action_mapping.h"
#include "platform/dinput8/device_discovery.h"
#include "platform/dinput8/input_device.h"
#include "platform/win32/com_object.h"
#include "platform/win32/debug_log.h"
#include "platform/win32/out_of_memory.h"

namespace {

// Both subsystems are started and stopped as one set, so the destructor undoes exactly what the
// constructor asked for.
constexpr Uint32 kJoystickSubsystems = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

// The root object a program gets from DirectInput8Create; beyond COM identity, its only work is
// offering the devices that an action format can drive.
class DirectInput final : public ComObject<IDirectInput8A> {
public:
    // Joysticks are optional: without the subsystem the keyboard and mouse remain.
    DirectInput() : joysticksReady(SDL_InitSubSystem(kJoystickSubsystems) == 0) {}

    // Answers only IID_IDirectInput8A; the out pointer is cleared first, so every refusal after
    // the null check leaves it null.
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        REFUSE_IF(object == nullptr, E_POINTER, NoInterfaceOut);
        *object = nullptr;
        if (!IsEqualGUID(riid, IID_IDirectInput8A))
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IDirectInput8A*>(this);
        return S_OK;
    }

    // The user name is ignored. Checks run in order: callback, then flags, then format, and format
    // is only dereferenced after CheckActionFormat has passed.
    HRESULT EnumDevicesBySemantics(LPCSTR, LPDIACTIONFORMATA format, LPDIENUMDEVICESBYSEMANTICSCBA callback, LPVOID ref,
                                   DWORD flags) override
    {
        REFUSE_IF(callback == nullptr, DIERR_INVALIDPARAM, NoDeviceCallback);
        REFUSE_IF((flags & ~DIEDBSFL_VALID) != 0, DIERR_INVALIDPARAM, UnknownEnumerationFlags, flags);
        if (const HRESULT checked = CheckActionFormat(format); FAILED(checked))
            return checked;
        // No device here has force feedback.
        if ((flags & DIEDBSFL_FORCEFEEDBACK) != 0)
            return DI_OK;

        struct Offer {
            DeviceDescription device;
            DWORD flags;
        };
        std::vector<Offer> offers;
        // A device is offered only if previewing the format on it maps at least one action; its
        // priority flags travel with it to the callback.
        for (DeviceDescription& device : DiscoverDevices()) {
            const MappingOutcome outcome = PreviewMapping(device, *format);
            if (outcome.mappedCount > 0)
                offers.push_back({std::move(device), outcome.priorityFlags});
        }

        for (size_t i = 0; i < offers.size(); ++i) {
            const DIDEVICEINSTANCEA instance = DeviceInstanceOf(offers[i].device);
            // The callback keeps the device only by taking its own reference.
            auto* device = new InputDevice(offers[i].device);
            // The fourth argument counts the devices still to come: with three offers it is 2,
            // then 1, then 0.
            const BOOL next =
                callback(&instance, device, offers[i].flags, static_cast<DWORD>(offers.size() - i - 1), ref);
            // The reference from new is dropped before DIENUM_STOP is tested, so stopping early
            // leaves no device behind.
            device->Release();
            if (next == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }

private:
    // Only an object whose joystick start succeeded shuts those subsystems down, which keeps SDL's
    // per-subsystem counts balanced.
    ~DirectInput() override
    {
        if (!joysticksReady)
            return;
        SDL_QuitSubSystem(kJoystickSubsystems);
        // SDL keeps process-wide helpers (its D-Bus connection) until SDL_Quit;
        // when no other layer uses SDL any more they go too.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }

    bool joysticksReady;
};

}  // namespace

// Every refusal after the null check leaves *out null. The version must match DIRECTINPUT_VERSION
// exactly; older and newer values get distinct errors.
HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID riid, LPVOID* out, void* outer)
{
    REFUSE_IF(out == nullptr, DIERR_INVALIDPARAM, NoDirectInputOut);
    *out = nullptr;
    REFUSE_IF(outer != nullptr, DIERR_NOINTERFACE, DirectInputAggregated);
    REFUSE_IF(version < DIRECTINPUT_VERSION, DIERR_OLDDIRECTINPUTVERSION, DirectInputVersionOlder, version);
    REFUSE_IF(version > DIRECTINPUT_VERSION, DIERR_BETADIRECTINPUTVERSION, DirectInputVersionNewer, version);
    REFUSE_IF(!IsEqualGUID(riid, IID_IDirectInput8A), DIERR_NOINTERFACE, DirectInputInterfaceUnknown);
    return OutOfMemoryAs(DIERR_OUTOFMEMORY, [&] {
        *out = static_cast<IDirectInput8A*>(new DirectInput());
        return DI_OK;
    });
}

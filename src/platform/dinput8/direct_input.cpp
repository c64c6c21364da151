// The DirectInput object: enumerates the devices an action map can use.
#include <SDL.h>

#include "platform/dinput8/action_mapping.h"
#include "platform/dinput8/device_discovery.h"
#include "platform/dinput8/input_device.h"
#include "platform/win32/out_of_memory.h"

namespace {

constexpr Uint32 kJoystickSubsystems = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

class DirectInput final : public IDirectInput8A {
public:
    // Joysticks are optional: without the subsystem the keyboard and mouse remain.
    DirectInput() : joysticksReady(SDL_InitSubSystem(kJoystickSubsystems) == 0) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualGUID(riid, IID_IDirectInput8A))
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IDirectInput8A*>(this);
        return S_OK;
    }

    ULONG AddRef() override { return ++refCount; }

    ULONG Release() override
    {
        const ULONG left = --refCount;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT EnumDevicesBySemantics(LPCSTR, LPDIACTIONFORMATA format, LPDIENUMDEVICESBYSEMANTICSCBA callback, LPVOID ref,
                                   DWORD flags) override
    {
        if (callback == nullptr || (flags & ~DIEDBSFL_VALID) != 0)
            return DIERR_INVALIDPARAM;
        if (FAILED(CheckActionFormat(format)))
            return DIERR_INVALIDPARAM;
        // No device here has force feedback.
        if ((flags & DIEDBSFL_FORCEFEEDBACK) != 0)
            return DI_OK;

        struct Offer {
            DeviceDescription device;
            DWORD flags;
        };
        std::vector<Offer> offers;
        for (DeviceDescription& device : DiscoverDevices()) {
            const MappingOutcome outcome = PreviewMapping(device, *format);
            if (outcome.mappedCount > 0)
                offers.push_back({std::move(device), outcome.priorityFlags});
        }

        for (size_t i = 0; i < offers.size(); ++i) {
            const DIDEVICEINSTANCEA instance = DeviceInstanceOf(offers[i].device);
            // The callback keeps the device only by taking its own reference.
            auto* device = new InputDevice(offers[i].device);
            const BOOL next =
                callback(&instance, device, offers[i].flags, static_cast<DWORD>(offers.size() - i - 1), ref);
            device->Release();
            if (next == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }

private:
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
    ULONG refCount = 1;
};

}  // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID riid, LPVOID* out, void* outer)
{
    if (out == nullptr)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (outer != nullptr)
        return DIERR_NOINTERFACE;
    if (version < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION)
        return DIERR_BETADIRECTINPUTVERSION;
    if (!IsEqualGUID(riid, IID_IDirectInput8A))
        return DIERR_NOINTERFACE;
    return OutOfMemoryAs(DIERR_OUTOFMEMORY, [&] {
        *out = static_cast<IDirectInput8A*>(new DirectInput());
        return DI_OK;
    });
}

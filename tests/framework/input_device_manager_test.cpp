/*
 * Drives InputDeviceManager with scripted DirectInput devices that record the cooperative level,
 * dead zone and action map they are given. AddDevice keeps a device only when setting its action
 * map succeeds, and a kept device gains a COM reference that the manager drops when destroyed. The
 * tests check this through the devices' reference counts, and FreeRecords releases the entry state
 * that KeepRecord allocates.
 */
#include "framework/input_device_manager.h"
#include "platform/win32/com_object.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Stands for the game controllers this machine does not have.
class ScriptedInputDevice : public ComObject<IDirectInputDevice8A> {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    HRESULT GetProperty(REFGUID, LPDIPROPHEADER) override { return E_NOTIMPL; }
    HRESULT SetProperty(REFGUID, LPCDIPROPHEADER header) override
    {
        // Treats every property as a DWORD one and keeps its value.
        deadZone = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        return DI_OK;
    }
    HRESULT Unacquire() override { return DI_OK; }
    HRESULT SetCooperativeLevel(HWND, DWORD flags) override
    {
        cooperativeFlags = flags;
        return DI_OK;
    }
    HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA) override { return E_NOTIMPL; }
    HRESULT BuildActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return DI_OK; }
    HRESULT SetActionMap(LPDIACTIONFORMATA format, LPCSTR, DWORD) override
    {
        mapName = format->tszActionMap;
        // Tests set this result to make a device refuse the map.
        return setActionMapResult;
    }

    DWORD cooperativeFlags = 0;
    DWORD deadZone = 0;
    std::string mapName;
    HRESULT setActionMapResult = DI_OK;
};

HRESULT KeepRecord(InputDeviceEntry* entry, const DIDEVICEINSTANCEA*, void*)
{
    // Gives each entry a zeroed state block that FreeRecords later releases.
    entry->state = std::calloc(1, 24);
    return S_OK;
}

void FreeRecords(InputDeviceManager& manager)
{
    InputDeviceEntry* entries = nullptr;
    DWORD count = 0;
    manager.GetDevices(&entries, &count);
    for (DWORD i = 0; i < count; ++i)
        std::free(entries[i].state);
}

TEST(InputDeviceManagerTest, EleventhDeviceGrowsTheArrayByTen)
{
    // Created before the manager so they outlive it and can show the references it drops.
    std::vector<ScriptedInputDevice> devices(11);
    {
        InputDeviceManager manager;
        manager.deviceAdded = KeepRecord;
        // Ten slots at start; the eleventh device grows the array to twenty.
        EXPECT_EQ(manager.entryCapacity, 10u);
        for (ScriptedInputDevice& device : devices)
            ASSERT_EQ(manager.AddDevice(nullptr, &device), S_OK);
        EXPECT_EQ(manager.entryCount, 11u);
        EXPECT_EQ(manager.entryCapacity, 20u);
        for (ScriptedInputDevice& device : devices) {
            // One reference is the device's own, the other the manager's.
            EXPECT_EQ(device.RefCount(), 2u) << "the manager holds one reference";
            EXPECT_EQ(device.cooperativeFlags, static_cast<DWORD>(DISCL_NONEXCLUSIVE | DISCL_FOREGROUND));
        }
        FreeRecords(manager);
    }
    for (ScriptedInputDevice& device : devices)
        EXPECT_EQ(device.RefCount(), 1u) << "the manager releases what it kept";
}

TEST(InputDeviceManagerTest, DeviceRefusingTheMapIsNotKept)
{
    ScriptedInputDevice refusing;
    refusing.setActionMapResult = DIERR_INVALIDPARAM;
    InputDeviceManager manager;
    manager.deviceAdded = KeepRecord;
    // A refused action map comes back as AddDevice's result and leaves the reference count at one.
    EXPECT_EQ(manager.AddDevice(nullptr, &refusing), DIERR_INVALIDPARAM);
    EXPECT_EQ(manager.AddDevice(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(manager.entryCount, 0u);
    EXPECT_EQ(refusing.RefCount(), 1u);

    InputDeviceEntry* entries = nullptr;
    DWORD count = 0;
    EXPECT_EQ(manager.GetDevices(nullptr, &count), E_INVALIDARG);
    EXPECT_EQ(manager.GetDevices(&entries, nullptr), E_INVALIDARG);
}

}  // namespace

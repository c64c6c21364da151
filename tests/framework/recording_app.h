// An application whose hooks record their calls and fail on request, and a
// fixture that puts the framework's process-wide state back before each test
// and answers every message box itself.
#pragma once

#include "framework/app_shell.h"
#include "framework/frame_stats.h"
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

class RecordingApp : public AppShell {
public:
    HRESULT CheckDeviceCaps(D3DCAPS9* deviceCaps, DWORD flags, D3DFORMAT format) override
    {
        return acceptFlags.empty() || acceptFlags.count(flags) ? AppShell::CheckDeviceCaps(deviceCaps, flags, format)
                                                               : E_FAIL;
    }
    HRESULT InitSceneOnce() override { return Record("InitSceneOnce"); }
    HRESULT CreateDeviceObjects() override { return Record("CreateDeviceObjects"); }
    HRESULT AcquireVolatileObjects() override { return Record("AcquireVolatileObjects"); }
    HRESULT StepFrame() override { return Record("StepFrame"); }
    HRESULT DrawFrame() override { return Record("DrawFrame"); }
    HRESULT ReleaseVolatileObjects() override { return Record("ReleaseVolatileObjects"); }
    HRESULT DestroyDeviceObjects() override { return Record("DestroyDeviceObjects"); }
    HRESULT ShutdownScene() override { return Record("ShutdownScene"); }

    // Hook name -> result it gives; every hook succeeds unless listed.
    std::vector<std::pair<std::string, HRESULT>> failures;
    // Behaviour flags CheckDeviceCaps accepts; empty accepts all.
    std::set<DWORD> acceptFlags;
    std::vector<std::string> calls;

private:
    HRESULT Record(const char* hook)
    {
        calls.push_back(hook);
        for (const auto& [name, result] : failures) {
            if (name == hook)
                return result;
        }
        return S_OK;
    }
};

class FrameworkTest : public ::testing::Test {
protected:
    // Before the fixtures' applications are constructed.
    FrameworkTest() { pauseCount = 0; }

    void SetUp() override
    {
        fatalShown = false;
        rateTooHigh = 0;
        closeRequested = 0;
        frameRateWindows = FrameRateWindows{};
        SetMessageBoxObserver([this](const MessageBoxShown& box) {
            boxes.push_back(box);
            return true;
        });
    }
    void TearDown() override { SetMessageBoxObserver({}); }

    std::vector<MessageBoxShown> boxes;
};

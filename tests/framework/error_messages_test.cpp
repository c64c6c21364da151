#include "framework/error_messages.h"

#include "recording_app.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct CodeText {
    HRESULT code;
    const char* text;
};

TEST(ErrorTextTest, EveryCodeHasItsMessage)
{
    const CodeText cases[] = {
        {static_cast<HRESULT>(0x82000001u),
         "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
         "installed on your\nsystem.  Also make sure that this program\nwas compiled with header files that "
         "match\nthe installed DirectX DLLs."},
        {static_cast<HRESULT>(0x82000003u), "Could not find any compatible Direct3D\ndevices."},
        {static_cast<HRESULT>(0x82000004u),
         "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
         "desktop settings to a\n16- or 32-bit display mode and re-run this\nsample."},
        {static_cast<HRESULT>(0x82000005u), "No hardware-accelerated Direct3D devices\nwere found."},
        {static_cast<HRESULT>(0x82000006u),
         "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator."},
        {static_cast<HRESULT>(0x82000007u),
         "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running to "
         "see a\nlist of available devices and modes."},
        {static_cast<HRESULT>(0x82000008u),
         "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
         "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
        {static_cast<HRESULT>(0x82000009u),
         "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with "
         "the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of available "
         "devices and modes."},
        {static_cast<HRESULT>(0x8200000Au),
         "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
        {static_cast<HRESULT>(0x8200000Bu), "Could not load required media."},
        {static_cast<HRESULT>(0x8200000Cu), "Could not reset the Direct3D device."},
        {static_cast<HRESULT>(0x8200000Du),
         "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\ncomputer "
         "only has a reduced-functionality reference device\ninstalled.  Install the DirectX SDK to get the "
         "full\nreference device.\n"},
        {static_cast<HRESULT>(0x80070002u), "Could not load required media."},
        {static_cast<HRESULT>(0x8007000Eu), "Not enough memory."},
        {static_cast<HRESULT>(0x8876017Cu), "Not enough video memory."},
        {static_cast<HRESULT>(0x82000002u),
         "Generic application error. Enable\ndebug output for detailed information."},
        {static_cast<HRESULT>(0x8876086Cu),
         "Generic application error. Enable\ndebug output for detailed information."},
    };
    for (const CodeText& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        char text[errorTextSize];
        ComposeErrorText(c.code, ErrorKind::Warning, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(ErrorTextTest, KindsAddTheirEnding)
{
    char text[errorTextSize];
    ComposeErrorText(E_OUTOFMEMORY, ErrorKind::Fatal, text);
    EXPECT_STREQ(text, "Not enough memory.\n\nThis sample will now exit.");
    ComposeErrorText(E_OUTOFMEMORY, ErrorKind::SwitchedToReference, text);
    EXPECT_STREQ(text,
                 "Not enough memory.\n\nSwitching to the reference rasterizer,\na software device that implements "
                 "the entire\nDirect3D feature set, but runs very slowly.");
    ComposeErrorText(static_cast<HRESULT>(0x82000001u), ErrorKind::Fatal, text);
    EXPECT_LT(std::strlen(text), errorTextSize);
}

class ShowErrorTest : public FrameworkTest {
protected:
    static LRESULT CALLBACK ForwardToApp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return theApp->HandleMessage(hwnd, message, wParam, lParam);
    }
    void SetUp() override
    {
        FrameworkTest::SetUp();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ForwardToApp;
        windowClass.lpszClassName = "ShowErrorTestWindow";
        RegisterClassA(&windowClass);
        app.window = CreateWindowExA(0, "ShowErrorTestWindow", "test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(app.window, nullptr);
        app.title = "Quib";
    }
    void TearDown() override
    {
        if (app.window != nullptr)
            DestroyWindow(app.window);
        UnregisterClassA("ShowErrorTestWindow", nullptr);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        FrameworkTest::TearDown();
    }

    RecordingApp app;
};

TEST_F(ShowErrorTest, WarningShowsAndGoesOn)
{
    EXPECT_EQ(app.ShowError(D3DAPPERR_NULLREFDEVICE, ErrorKind::Warning), D3DAPPERR_NULLREFDEVICE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Quib");
    EXPECT_EQ(boxes[0].type, MB_ICONWARNING | MB_OK);
    EXPECT_NE(app.window, nullptr);
    EXPECT_TRUE(app.calls.empty());
}

TEST_F(ShowErrorTest, FatalClosesTheWindowAndSilencesEveryLaterMessage)
{
    HWND window = app.window;
    EXPECT_EQ(app.ShowError(D3DAPPERR_NOCOMPATIBLEDEVICES, ErrorKind::Fatal), D3DAPPERR_NOCOMPATIBLEDEVICES);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, MB_ICONERROR | MB_OK);
    EXPECT_EQ(boxes[0].text, "Could not find any compatible Direct3D\ndevices.\n\nThis sample will now exit.");
    // The close sequence ran before ShowError returned.
    EXPECT_EQ(app.window, nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app.calls, std::vector<std::string>{"ShutdownScene"});

    app.ShowError(E_OUTOFMEMORY, ErrorKind::Fatal);
    app.ShowError(E_OUTOFMEMORY, ErrorKind::Warning);
    app.ShowError(E_OUTOFMEMORY, ErrorKind::SwitchedToReference);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ShowErrorTest, CloseAfterTheGuardFiredShowsTheRateMessageOnceTheWindowIsGone)
{
    HWND window = app.window;
    bool windowGoneWhenShown = false;
    SetMessageBoxObserver([&](const MessageBoxShown& box) {
        boxes.push_back(box);
        windowGoneWhenShown = !IsWindow(window);
        return true;
    });
    rateTooHigh = 1;
    POINT before{};
    GetCursorPos(&before);
    savedCursorPos = POINT{17, 23};

    EXPECT_EQ(app.HandleMessage(window, WM_CLOSE, 0, 0), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(windowGoneWhenShown);
    EXPECT_EQ(boxes[0].caption, "Quib");
    EXPECT_EQ(boxes[0].text,
              "fpsが65以上で動作しました。\n\nこのスクリーンセーバーは60fpsでの動作を想定していますので終了し"
              "ます。\n\n画面のリフレッシュレートを60ヘルツに設定してから再度試行して下さい。");
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 17);
    EXPECT_EQ(cursor.y, 23);
    SetCursorPos(before.x, before.y);

    MSG msg{};
    bool quitQueued = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        quitQueued = quitQueued || msg.message == WM_QUIT;
    EXPECT_TRUE(quitQueued);
}

TEST_F(ShowErrorTest, RequestedCloseEndsTheLoopWithExitCodeZero)
{
    closeRequested = 1;
    EXPECT_EQ(app.RunLoop(), 0u);
    EXPECT_EQ(app.window, nullptr);
    EXPECT_EQ(app.calls, std::vector<std::string>{"ShutdownScene"});
}

}  // namespace

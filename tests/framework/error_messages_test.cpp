/*
 * Checks the text ComposeErrorText builds for each code and ending kind, and how ShowError and the
 * close path behave. ShowErrorTest makes a real window whose procedure forwards to theApp, so
 * WM_CLOSE and the fatal path go through the application's own message handling. The fixture's
 * observer records each message box instead of showing it.
 */
#include "framework/error_messages.h"

#include "recording_app.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// The warning kind adds no ending, so this yields the bare message for a code.
std::string MessageOf(HRESULT code)
{
    char text[errorTextSize];
    ComposeErrorText(code, ErrorKind::Warning, text);
    return text;
}

// Each code the framework reports has a message of its own, none falls back
// to the generic one, and the two "not found" codes share the media message.
TEST(ErrorTextTest, EveryCodeHasItsOwnMessage)
{
    const HRESULT codes[] = {
        D3DAPPERR_NODIRECT3D,
        D3DAPPERR_NOCOMPATIBLEDEVICES,
        D3DAPPERR_NOWINDOWABLEDEVICES,
        D3DAPPERR_NOHARDWAREDEVICE,
        D3DAPPERR_HALNOTCOMPATIBLE,
        D3DAPPERR_NOWINDOWEDHAL,
        D3DAPPERR_NODESKTOPHAL,
        D3DAPPERR_NOHALTHISMODE,
        D3DAPPERR_NONZEROREFCOUNT,
        D3DAPPERR_MEDIANOTFOUND,
        D3DAPPERR_RESETFAILED,
        D3DAPPERR_NULLREFDEVICE,
        E_OUTOFMEMORY,
        D3DERR_OUTOFVIDEOMEMORY,
    };
    // An unlisted code gives the generic message, which every listed code must differ from.
    const std::string generic = MessageOf(static_cast<HRESULT>(0x82000002u));
    EXPECT_EQ(generic, "Generic application error. Enable\ndebug output for detailed information.");
    std::set<std::string> seen;
    for (HRESULT code : codes) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        const std::string message = MessageOf(code);
        EXPECT_FALSE(message.empty());
        EXPECT_NE(message, generic);
        // insert reports false when the text is already in the set, that is when two codes share a
        // message.
        EXPECT_TRUE(seen.insert(message).second) << "shared with another code: " << message;
    }
    // The file-not-found code is the one allowed duplicate, mapped to the media message.
    EXPECT_EQ(MessageOf(HRESULT_FILE_NOT_FOUND), MessageOf(D3DAPPERR_MEDIANOTFOUND));
    EXPECT_EQ(MessageOf(D3DAPPERR_MEDIANOTFOUND), "Could not load required media.");
    // A code the framework does not know, and one of the device's own.
    EXPECT_EQ(MessageOf(D3DERR_INVALIDCALL), generic);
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
    // An unlisted code with the fatal ending must still fit the buffer with its terminator.
    ComposeErrorText(static_cast<HRESULT>(0x82000001u), ErrorKind::Fatal, text);
    EXPECT_LT(std::strlen(text), errorTextSize);
}

class ShowErrorTest : public FrameworkTest {
protected:
    // Sends every message through theApp, so the test window takes the framework's own message
    // path.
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
        // The caption the message boxes are expected to carry.
        app.title = "Quib";
    }
    void TearDown() override
    {
        // The fatal and close paths destroy the window and null it, so only a window still alive
        // is destroyed here.
        if (app.window != nullptr)
            DestroyWindow(app.window);
        UnregisterClassA("ShowErrorTestWindow", nullptr);
        MSG msg;
        // Drains leftover messages, such as a posted WM_QUIT, so none reach the next test.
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
    // A warning runs none of the application's hooks.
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

    // After the first fatal box, later calls of any kind show nothing.
    app.ShowError(E_OUTOFMEMORY, ErrorKind::Fatal);
    app.ShowError(E_OUTOFMEMORY, ErrorKind::Warning);
    app.ShowError(E_OUTOFMEMORY, ErrorKind::SwitchedToReference);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ShowErrorTest, CloseAfterTheGuardFiredShowsTheRateMessageOnceTheWindowIsGone)
{
    HWND window = app.window;
    bool windowGoneWhenShown = false;
    // Replaces the fixture's observer so it also notes whether the window was already destroyed
    // when the box appeared.
    SetMessageBoxObserver([&](const MessageBoxShown& box) {
        boxes.push_back(box);
        windowGoneWhenShown = !IsWindow(window);
        return true;
    });
    // Marks the rate guard as fired and sets the point the close path must move the cursor back
    // to; the real cursor is restored at the end.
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
    // The close path posts WM_QUIT; the whole queue is scanned for it.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        quitQueued = quitQueued || msg.message == WM_QUIT;
    EXPECT_TRUE(quitQueued);
}

TEST_F(ShowErrorTest, RequestedCloseEndsTheLoopWithExitCodeZero)
{
    // A close requested before the loop starts makes RunLoop close the window, run only
    // ShutdownScene and return 0.
    closeRequested = 1;
    EXPECT_EQ(app.RunLoop(), 0u);
    EXPECT_EQ(app.window, nullptr);
    EXPECT_EQ(app.calls, std::vector<std::string>{"ShutdownScene"});
}

}  // namespace

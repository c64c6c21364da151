/*
 * Checks the message queue on one hidden popup. Sent messages go straight to the procedure and may
 * nest, while posted ones wait in order until Peek or Get takes them. Filters select by window and
 * by range, and WM_QUIT comes after messages posted before it. GetMessage blocks until display
 * input arrives, and DefWindowProc destroys the window for Alt+F4, SC_CLOSE and WM_CLOSE. The
 * fixture empties seen after creating the window, so each test counts only what it causes itself.
 * Tests that destroy the window also clear windows themselves.
 */
#include "win32_test_support.h"

using namespace win32_test;

namespace {

class MessageQueue : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = Create(WS_POPUP);  // hidden: no paint to get in the way
        ASSERT_NE(window, nullptr);
        seen.clear();
    }
    HWND window = nullptr;
};

TEST_F(MessageQueue, SendIsSynchronousAndReentrant)
{
    // Each handler sends the next message before it returns.
    std::vector<int> depthOnEntry;
    int depth = 0;
    handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message != WM_USER)
            return false;
        depthOnEntry.push_back(depth);
        ++depth;
        *result = wParam < 3 ? SendMessageA(hwnd, WM_USER, wParam + 1, 0) + 1 : 100;
        --depth;
        return true;
    };
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 103);
    // Depths 0 to 3 on entry show that each send entered the handler before the previous one
    // returned.
    EXPECT_EQ(depthOnEntry, (std::vector<int>{0, 1, 2, 3}));
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "sent messages are not queued";
}

TEST_F(MessageQueue, PeekTakesPostedMessagesInOrderAndNoRemoveLeavesThem)
{
    PostMessageA(window, WM_USER + 1, 11, 12);
    // A null window makes this a thread message.
    PostMessageA(nullptr, WM_USER + 2, 21, 22);
    MSG message{};
    // PM_NOREMOVE shows the oldest message but leaves it in place for the next peek.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.message, WM_USER + 1u);
    EXPECT_EQ(message.wParam, 11u);
    EXPECT_EQ(message.lParam, 12);
    EXPECT_EQ(seen.size(), 0u) << "peeking does not dispatch";
    // A window filter skips the thread message; a range filter picks by kind.
    EXPECT_FALSE(PeekMessageA(&message, window, 0, 0, PM_NOREMOVE));
    // No posted message lies between WM_USER+3 and WM_USER+9.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_USER + 3, WM_USER + 9, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(message.hwnd, nullptr);
    // A thread message has no window to dispatch to, so dispatching it returns 0.
    EXPECT_EQ(DispatchMessageA(&message), 0);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    // A null MSG pointer is refused.
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, QuitComesAfterWhatWasPostedBeforeIt)
{
    PostMessageA(window, WM_USER, 0, 0);
    // WM_USER+1 is posted after the quit but is still delivered before it: the quit waits until
    // the queue is empty.
    PostQuitMessage(7);
    PostMessageA(window, WM_USER + 1, 0, 0);
    MSG message;
    std::vector<UINT> order;
    BOOL result = TRUE;
    while ((result = GetMessageA(&message, nullptr, 0, 0)) > 0)
        order.push_back(message.message);
    // GetMessage returns FALSE for WM_QUIT and puts the exit code 7 into wParam.
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 1}));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "the quit is taken once";
}

TEST_F(MessageQueue, GetMessageSleepsUntilTheDisplayHasInput)
{
    ShowWindow(window, SW_SHOW);
    Shell("xdotool search --sync --onlyvisible --name '^Win32 test$'");
    Focus(window);
    // The predicate is never true, so this pumps for the full 100 ms. It drains what showing and
    // focusing queued, leaving only the key to end the wait.
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    // The key arrives while GetMessage waits; nothing else would wake it.
    FILE* typist = popen("timeout 10 sh -c 'sleep 0.3; xdotool key q'", "r");
    ASSERT_NE(typist, nullptr);
    auto start = std::chrono::steady_clock::now();
    MSG message{};
    do {
        ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
        DispatchMessageA(&message);
    } while (message.message != WM_KEYDOWN);
    auto waited = std::chrono::steady_clock::now() - start;
    pclose(typist);
    EXPECT_EQ(message.wParam, static_cast<WPARAM>('Q'));
    // Expecting 250 ms instead of 300 leaves a margin for the time the helper took to start.
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    // A null MSG pointer gives -1, the error result.
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

TEST_F(MessageQueue, CloseDestroysThenDestroyPostsQuitInOrder)
{
    // Returning false lets default processing run as well; the handler only adds a quit on
    // WM_DESTROY.
    handler = [](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_DESTROY)
            PostQuitMessage(0);
        return false;
    };
    PostMessageA(window, WM_CLOSE, 0, 0);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    std::vector<UINT> order;
    for (const Seen& each : seen)
        order.push_back(each.message);
    // The default WM_CLOSE destroys the window, which delivers WM_DESTROY and then WM_NCDESTROY
    // before the quit ends the loop.
    EXPECT_EQ(order, (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(window));
    // Messages posted to a window that is gone are refused.
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    // The window no longer exists, so windows is emptied here.
    windows.clear();
}

TEST_F(MessageQueue, DestroyedWindowsQueuedMessagesAreDropped)
{
    PostMessageA(window, WM_USER, 0, 0);
    DestroyWindow(window);
    windows.clear();
    MSG message;
    // The message posted before the destroy went with the window.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, DefaultProcessing)
{
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        bool closes;
    };
    // Each case gets a new window; closes says whether default processing destroyed it.
    const Case cases[] = {
        {WM_NCHITTEST, 0, 0, HTCLIENT, false},
        {WM_NCCREATE, 0, 0, TRUE, false},
        {WM_SYSCOMMAND, SC_KEYMENU, 0, 0, false},
        {WM_SYSKEYDOWN, VK_F4, 0, 0, false},        // F4 without Alt
        {WM_SYSKEYDOWN, VK_F4, 1 << 29, 0, true},   // Alt+F4
        {WM_SYSCOMMAND, SC_CLOSE | 2, 0, 0, true},  // low bits are the system's
        {WM_CLOSE, 0, 0, 0, true},
    };
    for (const Case& each : cases) {
        HWND target = Create(WS_POPUP);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(DefWindowProcA(target, each.message, each.wParam, each.lParam), each.result) << each.message;
        EXPECT_EQ(!IsWindow(target), each.closes) << each.message << " " << each.wParam;
    }
}

}  // namespace

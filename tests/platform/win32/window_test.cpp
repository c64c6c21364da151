/*
 * Tests window behaviour against a live X display. It covers message order at creation and
 * destruction, refused creations, rectangles and size hints as xdotool and xprop see them,
 * size-move pairs around outside resizes, painting, closing by the window manager or by signals,
 * children of foreign X windows, and FindWindowA across processes. Tests that destroy a window
 * themselves clear the fixture's windows list so TearDown does not destroy it twice. Many tests
 * pump for a fixed time with a condition that never holds, so the display's replies to earlier
 * requests arrive before seen is cleared.
 */
#include "win32_test_support.h"

#include <csignal>
#include <unistd.h>

// After GoogleTest: Xlib defines None and Bool as macros.
#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include "platform/win32/native_window.h"
#include "platform/win32/window_registry.h"

using namespace win32_test;

namespace {

class Windows : public WindowTest {};

TEST_F(Windows, CreationSendsItsMessagesInOrderAndDestructionEndsTheHandle)
{
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    std::vector<UINT> order;
    for (const Seen& each : seen)
        order.push_back(each.message);
    // WM_GETMINMAXINFO comes first, even before WM_NCCREATE, and WM_SIZE comes last.
    std::vector<UINT> expected{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW, WM_SIZE};
    EXPECT_EQ(order, expected);
    // lParam packs the width in the low word and the height in the high word: 320 and 240 from
    // Create's defaults.
    EXPECT_EQ(LastSeen(WM_SIZE)->lParam, MAKELPARAM(320, 240));
    EXPECT_TRUE(IsWindow(window));

    seen.clear();
    EXPECT_TRUE(DestroyWindow(window));
    windows.clear();
    // Destruction sends exactly two messages, WM_DESTROY and then WM_NCDESTROY.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, WM_DESTROY);
    EXPECT_EQ(seen[1].message, WM_NCDESTROY);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    // A message to a destroyed handle returns 0.
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
}

TEST_F(Windows, RefusalsGiveNullHandles)
{
    EXPECT_EQ(CreateWindowExA(0, "No Such Class", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // WS_CHILD needs a parent that exists on the display.
    EXPECT_EQ(CreateWindowExA(0, testClass, "", WS_CHILD, 0, 0, 10, 10, reinterpret_cast<HWND>(uintptr_t{0x7ffffff0}),
                              nullptr, nullptr, nullptr),
              nullptr);
    // Answering WM_CREATE with -1 makes creation fail: Create returns nullptr, and the half-made
    // window still gets one WM_DESTROY.
    handler = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message != WM_CREATE)
            return false;
        *result = -1;
        return true;
    };
    EXPECT_EQ(Create(), nullptr);
    EXPECT_EQ(CountSeen(WM_DESTROY), 1);

    WNDCLASSA duplicate{};
    duplicate.lpfnWndProc = RecordingProc;
    duplicate.lpszClassName = testClass;
    // A second registration under the fixture's class name fails with ERROR_CLASS_ALREADY_EXISTS.
    EXPECT_EQ(RegisterClassA(&duplicate), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
}

TEST_F(Windows, RectanglesFollowSetWindowPosAndWmSizeReportsTheClientSize)
{
    HWND window = Create(WS_POPUP | WS_VISIBLE, 40, 30, 300, 200);
    ASSERT_NE(window, nullptr);
    RECT rect{};
    // At 40,30 with size 300x200, right is 340 and bottom is 230; a popup has no frame, so its
    // client rect is the same 300x200.
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right, 340);
    EXPECT_EQ(rect.bottom, 230);
    ASSERT_TRUE(GetClientRect(window, &rect));
    EXPECT_EQ(rect.right, 300);
    EXPECT_EQ(rect.bottom, 200);

    seen.clear();
    // WM_SIZE is sent during the call itself, but the new position is read only after pumping,
    // since it arrives later.
    ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 10, 20, 500, 400, SWP_SHOWWINDOW));
    ASSERT_NE(LastSeen(WM_SIZE), nullptr);
    EXPECT_EQ(LastSeen(WM_SIZE)->wParam, SIZE_RESTORED);
    EXPECT_EQ(LastSeen(WM_SIZE)->lParam, MAKELPARAM(500, 400));
    ASSERT_TRUE(PumpUntil([&] {
        GetWindowRect(window, &rect);
        return rect.left == 10 && rect.top == 20;
    }));
    // 10 + 500 = 510 and 20 + 400 = 420.
    EXPECT_EQ(rect.right, 510);
    EXPECT_EQ(rect.bottom, 420);

    // The display agrees.
    int x = 0, y = 0, width = 0, height = 0;
    std::string geometry = Shell("xdotool getwindowgeometry --shell " + std::to_string(XId(window)));
    // Parses xdotool's shell-style output; %*u skips the window id.
    sscanf(geometry.c_str(), "WINDOW=%*u X=%d Y=%d WIDTH=%d HEIGHT=%d", &x, &y, &width, &height);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 400);
}

TEST_F(Windows, MinimumTrackSizeFromWmGetMinMaxInfoIsEnforced)
{
    handler = [](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (message != WM_GETMINMAXINFO)
            return false;
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {100, 100};
        *result = 0;
        return true;
    };
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    SetWindowPos(window, nullptr, 0, 0, 40, 30, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 100);

    // Also against a resize from outside the program, once past the echo of its own.
    PumpUntil([] { return false; }, std::chrono::milliseconds(400));
    Shell("xdotool windowsize " + std::to_string(XId(window)) + " 50 50");
    EXPECT_TRUE(PumpUntil([&] {
        GetClientRect(window, &client);
        // The outside resize to 50x50 must be pushed back to 100x100 and count as exactly one
        // size-move.
        return client.right == 100 && client.bottom == 100 && CountSeen(WM_EXITSIZEMOVE) == 1;
    }));
}

TEST_F(Windows, StyleDecidesDecorationAndResizing)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // What a window manager reads: a fixed size is a minimum equal to the maximum.
    auto sizeHints = [&] { return Shell("xprop -id " + std::to_string(XId(window)) + " WM_NORMAL_HINTS"); };
    auto borderless = [&] { return (SDL_GetWindowFlags(SdlWindowOf(window)) & SDL_WINDOW_BORDERLESS) != 0; };
    EXPECT_EQ(sizeHints().find("maximum size"), std::string::npos);
    EXPECT_FALSE(borderless());

    // SetWindowLongA returns the old style. The popup style without WS_THICKFRAME makes the window
    // borderless and fixes it at its current 320x240.
    LONG previous = SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_SYSMENU | WS_VISIBLE));
    EXPECT_EQ(static_cast<DWORD>(previous), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_POPUP | WS_SYSMENU | WS_VISIBLE);
    EXPECT_NE(sizeHints().find("maximum size: 320 by 240"), std::string::npos);
    EXPECT_TRUE(borderless());

    ASSERT_TRUE(SetWindowTextA(window, "Renamed"));
    // xdotool prints the matching window's id followed by a newline.
    EXPECT_EQ(Shell("xdotool search --name '^Renamed$'"), std::to_string(XId(window)) + "\n");

    // Hiding through the style hides the window on the display.
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP));
    std::string visible = Shell("xdotool search --onlyvisible --name '^Win32 test$'");
    EXPECT_EQ(visible.find(std::to_string(XId(window))), std::string::npos);
    // An index other than GWL_STYLE, as used here, reads back 0.
    EXPECT_EQ(GetWindowLongA(window, 12345), 0);
}

TEST_F(Windows, ShowWindowReportsSizeStatesOnce)
{
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    seen.clear();
    // The second minimize while already minimized sends no WM_SIZE, which leaves three kinds in
    // total: minimized, restored, maximized.
    ShowWindow(window, SW_MINIMIZE);
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_EQ(FindWindowRecord(window)->sizeState, SizeState::Minimized);
    ShowWindow(window, SW_RESTORE);
    ShowWindow(window, SW_SHOWMAXIMIZED);
    EXPECT_EQ(FindWindowRecord(window)->sizeState, SizeState::Maximized);
    std::vector<WPARAM> kinds;
    for (const Seen& each : seen)
        if (each.message == WM_SIZE)
            kinds.push_back(each.wParam);
    std::vector<WPARAM> expected{SIZE_MINIMIZED, SIZE_RESTORED, SIZE_MAXIMIZED};
    EXPECT_EQ(kinds, expected);
}

TEST_F(Windows, ResizeFromOutsideIsOneSizeMove)
{
    HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
    ASSERT_NE(window, nullptr);
    // Past the echo of the program's own sizing at creation.
    PumpUntil([] { return false; }, std::chrono::milliseconds(400));
    seen.clear();
    // Four quick outside resizes, widths 320 to 380 at height 300, must merge into one ENTER/EXIT
    // pair.
    for (int size : {320, 340, 360, 380})
        Shell("xdotool windowsize " + std::to_string(XId(window)) + " " + std::to_string(size) + " 300");
    ASSERT_TRUE(PumpUntil([] { return CountSeen(WM_EXITSIZEMOVE) == 1; }));
    // Pumps on after the exit so that a second size-move pair, if any, would be counted.
    PumpUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_EQ(CountSeen(WM_ENTERSIZEMOVE), 1);
    EXPECT_EQ(CountSeen(WM_EXITSIZEMOVE), 1);
    size_t enter = 0, exit = 0, lastSize = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].message == WM_ENTERSIZEMOVE)
            enter = i;
        if (seen[i].message == WM_EXITSIZEMOVE)
            exit = i;
        if (seen[i].message == WM_SIZE)
            lastSize = i;
    }
    // The last WM_SIZE falls between enter and exit and carries the final 380x300.
    EXPECT_LT(enter, lastSize);
    EXPECT_LT(lastSize, exit);
    EXPECT_EQ(seen[lastSize].lParam, MAKELPARAM(380, 300));

    // The program's own sizing is no drag.
    seen.clear();
    // A resize from the program itself must not start a size-move.
    SetWindowPos(window, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    PumpUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_EQ(CountSeen(WM_ENTERSIZEMOVE), 0);
}

TEST_F(Windows, SizeMoveCutShortByMinimiseOrMaximiseStillEnds)
{
    // The framework pauses from the start of a size-move to its end; an end
    // never sent would leave the picture standing still for good.
    for (int showCommand : {SW_MINIMIZE, SW_SHOWMAXIMIZED}) {
        SCOPED_TRACE(showCommand);
        HWND window = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
        ASSERT_NE(window, nullptr);
        PumpUntil([] { return false; }, std::chrono::milliseconds(400));
        seen.clear();
        Shell("xdotool windowsize " + std::to_string(XId(window)) + " 420 300");
        // The outside resize has opened a size-move. Minimizing or maximizing before it ends must
        // still produce exactly one WM_EXITSIZEMOVE.
        ASSERT_TRUE(PumpUntil([] { return CountSeen(WM_ENTERSIZEMOVE) == 1; }));
        ShowWindow(window, showCommand);
        PumpUntil([] { return false; }, std::chrono::milliseconds(400));
        EXPECT_EQ(CountSeen(WM_EXITSIZEMOVE), 1);
    }
}

TEST_F(Windows, ExposeAsksForAPaintThatValidationEnds)
{
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    // The first expose of the shown window produces a WM_PAINT.
    ASSERT_TRUE(PumpUntil([] { return CountSeen(WM_PAINT) > 0; }));
    seen.clear();
    // The default processing validated it: no further paint.
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(CountSeen(WM_PAINT), 0);

    // A procedure that does not validate is asked again; UpdateWindow paints at once.
    InvalidateRect(window, nullptr, FALSE);
    // The handler answers WM_PAINT without default processing, so nothing validates the window and
    // the paint stays pending.
    handler = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        *result = 0;
        return message == WM_PAINT;
    };
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_PAINT);
    DispatchMessageA(&message);
    // After dispatch, the still-invalid window yields WM_PAINT again.
    ASSERT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_PAINT);
    seen.clear();
    // UpdateWindow sends the paint directly, so it is counted without pumping.
    UpdateWindow(window);
    EXPECT_EQ(CountSeen(WM_PAINT), 1);
    ValidateRect(window, nullptr);
    // ValidateRect with nullptr validates the whole window, leaving no WM_PAINT to retrieve.
    EXPECT_FALSE(PeekMessageA(&message, window, WM_PAINT, WM_PAINT, PM_REMOVE));
}

TEST_F(Windows, WindowManagerCloseArrivesAsWmCloseAndDestroys)
{
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    // Lets the window reach the display before the close request is sent.
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    // WM_DELETE_WINDOW arrives as WM_CLOSE, and default processing then destroys the window.
    AskToClose(XId(window));
    ASSERT_TRUE(PumpUntil([] { return CountSeen(WM_DESTROY) == 1; }));
    EXPECT_EQ(CountSeen(WM_CLOSE), 1);
    EXPECT_FALSE(IsWindow(window));
    windows.clear();
}

TEST_F(Windows, TermSignalArrivesAsWmCloseToEveryWindow)
{
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    // SIGTERM becomes WM_CLOSE to each window; the default processing destroys this one, so
    // exactly one WM_DESTROY follows.
    raise(SIGTERM);
    ASSERT_TRUE(PumpUntil([] { return CountSeen(WM_DESTROY) == 1; }));
    EXPECT_EQ(CountSeen(WM_CLOSE), 1);
    windows.clear();
}

TEST_F(Windows, SignalWithNoWindowToCloseEndsTheProgram)
{
    // A fresh process, so that this is the first signal it is sent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Creating and destroying one window leaves the program with no window at all.
    HWND window = Create();
    ASSERT_NE(window, nullptr);
    DestroyWindow(window);
    windows.clear();
    // Between windows (the next one still being made, or all gone) nothing
    // could take the request, so the signal ends the program as by default.
    EXPECT_EXIT(
        {
            raise(SIGHUP);
            PumpUntil([] { return false; }, std::chrono::milliseconds(200));
            std::exit(0);
        },
        testing::KilledBySignal(SIGHUP), "");
}

TEST_F(Windows, ChildOfAForeignWindowPaintsAndDiesWithItsParent)
{
    // Another X client stands for the host's window.
    Display* host = XOpenDisplay(nullptr);
    ASSERT_NE(host, nullptr);
    // A 152x112 window owned by a separate X connection, as another client's would be.
    Window parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 10, 10, 152, 112, 0, 0, 0);
    XMapWindow(host, parent);
    // Syncs so the server has created and mapped the parent before the handle is used.
    XSync(host, False);
    // The X id cast to HWND; XId reverses the cast, and GetWindowRect accepts such a foreign
    // window.
    HWND parentHandle = reinterpret_cast<HWND>(static_cast<uintptr_t>(parent));

    RECT parentRect{};
    ASSERT_TRUE(GetWindowRect(parentHandle, &parentRect));
    EXPECT_EQ(parentRect.right - parentRect.left, 152);
    EXPECT_EQ(parentRect.bottom - parentRect.top, 112);

    HWND child = CreateWindowExA(0, testClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 152,
                                 112, parentHandle, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    // FindWindowA matches only top-level windows, so the child is not found despite its matching
    // class.
    EXPECT_EQ(FindWindowA(testClass, nullptr), nullptr) << "a child window is no top-level window";
    ASSERT_TRUE(PumpUntil([] { return CountSeen(WM_PAINT) > 0; }));
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 152);

    // Destroying the parent from the other client must destroy the child, which is seen as one
    // WM_DESTROY.
    XDestroyWindow(host, parent);
    XSync(host, False);
    XCloseDisplay(host);
    ASSERT_TRUE(PumpUntil([] { return CountSeen(WM_DESTROY) == 1; }));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(Windows, EmbeddedDrawingWindowWhoseHostIsGoneIsDestroyedWithoutWaiting)
{
    // A drawing window (its own device context) inside another client's window
    // that vanishes just as the program closes, as a saver host does on exit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WNDCLASSA drawingClass{};
            drawingClass.style = CS_OWNDC;
            drawingClass.lpfnWndProc = DefWindowProcA;
            drawingClass.lpszClassName = "Win32 Test Drawing Window";
            RegisterClassA(&drawingClass);
            Display* host = XOpenDisplay(nullptr);
            alarm(20);  // a wait that never ends fails the test instead of hanging it
            // The driver may win the race now and then; a few rounds lose it.
            for (int round = 0; round < 3; ++round) {
                // Each round maps a fresh parent, embeds a drawing child, lets it draw for 300 ms,
                // then destroys the parent and at once the child.
                Window parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 10, 10, 152, 112, 0, 0, 0);
                XMapWindow(host, parent);
                XSync(host, False);
                HWND child =
                    CreateWindowExA(0, drawingClass.lpszClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 152, 112,
                                    reinterpret_cast<HWND>(static_cast<uintptr_t>(parent)), nullptr, nullptr, nullptr);
                // Exit codes 2 and 3 tell a failed creation apart from a child surviving
                // DestroyWindow; only 0 passes.
                if (child == nullptr)
                    std::exit(2);
                PumpUntil([] { return false; }, std::chrono::milliseconds(300));
                XDestroyWindow(host, parent);
                XSync(host, False);
                DestroyWindow(child);
                // IsWindow must be false right after DestroyWindow, even though the parent had
                // vanished first.
                if (IsWindow(child))
                    std::exit(3);
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(Windows, FindWindowSeesAnotherProcessesWindowByClass)
{
    EXPECT_EQ(FindWindowA("Window Owner Class", nullptr), nullptr);
    std::string helper = std::string(QUIB_BIN_DIR) + "/win32_helper";
    // The helper creates a window of this class and prints its X id on its first line; timeout
    // bounds its run to 20 seconds.
    FILE* owner = popen(("timeout 20 " + helper + " window 'Window Owner Class'").c_str(), "r");
    ASSERT_NE(owner, nullptr);
    char line[64] = {};
    ASSERT_NE(fgets(line, sizeof line, owner), nullptr);
    unsigned long ownerWindow = std::strtoul(line, nullptr, 10);
    HWND found = FindWindowA("Window Owner Class", nullptr);
    EXPECT_EQ(XId(found), ownerWindow);
    // The class name must match in full; a prefix finds nothing.
    EXPECT_EQ(FindWindowA("Window Owner Clas", nullptr), nullptr);

    // Our own windows are found the same way.
    HWND mine = Create();
    EXPECT_EQ(FindWindowA(testClass, nullptr), mine);
    // A null title matches any title; a given title must match exactly.
    EXPECT_EQ(FindWindowA(testClass, "Win32 test"), mine);
    EXPECT_EQ(FindWindowA(testClass, "another title"), nullptr);

    // Not ours: a message to it goes nowhere.
    EXPECT_EQ(SendMessageA(found, WM_CLOSE, 0, 0), 0);
    // The helper closes on WM_DELETE_WINDOW and must exit with status 0, after which its class is
    // no longer found.
    AskToClose(ownerWindow);
    EXPECT_EQ(pclose(owner), 0);
    EXPECT_EQ(FindWindowA("Window Owner Class", nullptr), nullptr);
}

TEST_F(Windows, ForegroundWindowIsTheFocusedTopLevelWindow)
{
    HWND window = CreateFocused();
    ASSERT_NE(window, nullptr);
    // CreateFocused gave the window focus through xdotool, so it is the foreground window.
    EXPECT_EQ(GetForegroundWindow(), window);
}

TEST_F(Windows, ScreenMetricsAreThePrimaryScreen)
{
    // These values hold only on a display whose primary screen is 1280x1024.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    // An index not handled here gives 0.
    EXPECT_EQ(GetSystemMetrics(77), 0);
}

}  // namespace

namespace win32_test {

// Sends WM_PROTOCOLS with WM_DELETE_WINDOW as a window manager would, over a connection of its
// own. Format 32 makes data.l hold the atom and the time. With NoEventMask, the event goes only to
// the window's owning client. XSync delivers it before the connection closes. If the display
// cannot be opened, nothing is sent.
void AskToClose(unsigned long xWindow)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xWindow;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, xWindow, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
}

}  // namespace win32_test

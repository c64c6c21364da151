/*
 * Turns a failure code into user-facing text and shows it. ComposeErrorText looks the code up in a
 * fixed table, falls back to a generic message, and adds an ending chosen by the error kind, all
 * bounded to errorTextSize bytes. AppShell::ShowError shows that text in a message box and, after
 * the first fatal error, shows nothing more because of the shared fatalShown flag. Each call
 * returns the code it was given, so a caller can pass a failure straight through.
 */
#include "framework/error_messages.h"

#include "framework/app_shell.h"

#include <cstring>

bool fatalShown = false;

namespace {

struct CodeMessage {
    HRESULT code;
    const char* message;
};

constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY_CODE = static_cast<HRESULT>(0x8876017Cu);

// Searched front to back, so the first matching code wins. D3DAPPERR_MEDIANOTFOUND and
// HRESULT_FILE_NOT_FOUND share one text, and any code not listed gets genericMessage.
const CodeMessage messages[] = {
    {D3DAPPERR_NODIRECT3D,
     "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
     "installed on your\nsystem.  Also make sure that this program\nwas compiled with header files that match\nthe "
     "installed DirectX DLLs."},
    {D3DAPPERR_NOCOMPATIBLEDEVICES, "Could not find any compatible Direct3D\ndevices."},
    {D3DAPPERR_NOWINDOWABLEDEVICES,
     "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your desktop "
     "settings to a\n16- or 32-bit display mode and re-run this\nsample."},
    {D3DAPPERR_NOHARDWAREDEVICE, "No hardware-accelerated Direct3D devices\nwere found."},
    {D3DAPPERR_HALNOTCOMPATIBLE,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator."},
    {D3DAPPERR_NOWINDOWEDHAL,
     "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running to see "
     "a\nlist of available devices and modes."},
    {D3DAPPERR_NODESKTOPHAL,
     "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
     "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
    {D3DAPPERR_NOHALTHISMODE,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with the "
     "current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of available devices "
     "and modes."},
    {D3DAPPERR_NONZEROREFCOUNT,
     "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
    {D3DAPPERR_MEDIANOTFOUND, "Could not load required media."},
    {D3DAPPERR_RESETFAILED, "Could not reset the Direct3D device."},
    {D3DAPPERR_NULLREFDEVICE,
     "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\ncomputer only "
     "has a reduced-functionality reference device\ninstalled.  Install the DirectX SDK to get the full\nreference "
     "device.\n"},
    {HRESULT_FILE_NOT_FOUND, "Could not load required media."},
    {E_OUTOFMEMORY, "Not enough memory."},
    {D3DERR_OUTOFVIDEOMEMORY_CODE, "Not enough video memory."},
};

const char genericMessage[] = "Generic application error. Enable\ndebug output for detailed information.";
// Endings appended after the message; only Fatal and SwitchedToReference add one, and a Warning
// shows the message alone.
const char fatalEnding[] = "\n\nThis sample will now exit.";
const char referenceEnding[] =
    "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\nDirect3D feature "
    "set, but runs very slowly.";

void Append(char (&text)[errorTextSize], const char* more)
{
    // strncat copies at most n characters and then a terminator, so n is the room left after
    // reserving the terminator. With 500 characters used, at most 11 more are copied, giving 511
    // plus the terminator in the 512-byte buffer; longer text is cut.
    size_t used = std::strlen(text);
    std::strncat(text, more, errorTextSize - 1 - used);
}

}  // namespace

void ComposeErrorText(HRESULT code, ErrorKind kind, char (&text)[errorTextSize])
{
    // Cleared first because Append measures the existing text with strlen.
    text[0] = '\0';
    const char* message = genericMessage;
    for (const CodeMessage& entry : messages) {
        if (entry.code == code) {
            message = entry.message;
            break;
        }
    }
    Append(text, message);
    if (kind == ErrorKind::Fatal)
        Append(text, fatalEnding);
    else if (kind == ErrorKind::SwitchedToReference)
        Append(text, referenceEnding);
}

HRESULT AppShell::ShowError(HRESULT code, ErrorKind kind)
{
    // After a fatal error nothing more is shown, but the code is still returned, so the caller's
    // error path is unchanged.
    if (fatalShown)
        return code;
    char text[errorTextSize];
    ComposeErrorText(code, kind, text);
    if (kind == ErrorKind::Fatal) {
        // Set before the box opens, because MessageBoxA runs its own modal message loop; an error
        // raised while the box is up then returns without a second box.
        fatalShown = true;
        MessageBoxA(nullptr, text, title, MB_ICONERROR | MB_OK);
        if (window != nullptr)
            SendMessageA(window, WM_CLOSE, 0, 0);
    } else {
        MessageBoxA(nullptr, text, title, MB_ICONWARNING | MB_OK);
    }
    return code;
}

/*
 * Builds the program's icon, menu, accelerator table and preview bitmap from the generated picture
 * arrays and the identifiers in resource_ids.h, and bundles them into the one ProgramResources
 * value that registration hands on. Each picture array is copied into a vector held by the
 * returned value.
 */
#include "resources/program_resources.h"

#include "platform/win32/win_keys.h"
#include "resources/generated_pictures.h"
#include "resources/resource_ids.h"

namespace {

IconResource MainIcon()
{
    // The icon is square, so kProgramIconSize serves as both its width and its height.
    return {IDI_MAIN_ICON, kProgramIconSize, kProgramIconSize,
            std::vector<uint32_t>(std::begin(kProgramIconPixels), std::end(kProgramIconPixels))};
}

MenuResource MainMenu()
{
    return {IDR_MENU,
            {{"&File",
              {{MF_STRING, IDM_CHANGEDEVICE, "Config &display...\tF2"},
               {MF_STRING, IDM_CHANGEINPUT, "Configure &input...\tF3"},
               {MF_SEPARATOR, 0, ""},
               {MF_STRING, IDM_EXIT, "E&xit\tESC"}}}}};
}

AcceleratorTableResource MainAccelerators()
{
    // Escape and Alt+X both send IDM_EXIT, and Alt+Enter sends IDM_TOGGLEFULLSCREEN.
    return {IDR_MAIN_ACCEL,
            {{FVIRTKEY | FNOINVERT, VK_ESCAPE, IDM_EXIT},
             {FVIRTKEY | FALT | FNOINVERT, VK_RETURN, IDM_TOGGLEFULLSCREEN},
             {FVIRTKEY | FALT | FNOINVERT, 'X', IDM_EXIT}}};
}

BitmapResource PreviewBitmap()
{
    return {IDB_SMALLWND, kPreviewBitmapWidth, kPreviewBitmapHeight,
            std::vector<BYTE>(std::begin(kPreviewBitmapPixels), std::end(kPreviewBitmapPixels)),
            std::vector<COLORREF>(std::begin(kPreviewBitmapPalette), std::end(kPreviewBitmapPalette))};
}

}  // namespace

ProgramResources BuiltInResources()
{
    return {{MainIcon()}, {MainMenu()}, {MainAccelerators()}, {PreviewBitmap()}};
}

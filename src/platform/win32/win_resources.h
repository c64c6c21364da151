// The program's resources, handed to this layer as data at process start.
// main registers the program's own; a test registers what it needs. Lookups
// by id (MAKEINTRESOURCE) or by name; the instance handle passed to the Load
// calls may be null or the program's module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/win_menu.h"

struct IconResource {
    WORD id;
    int width;
    int height;
    std::vector<uint32_t> argbPixels;  // 0xAARRGGBB, rows top to bottom
};

struct MenuItemResource {
    UINT flags;        // MF_STRING or MF_SEPARATOR
    WORD command;      // 0 for a separator
    std::string text;  // "&" marks the mnemonic, "\t" starts the shortcut text
};

struct MenuPopupResource {
    std::string text;
    std::vector<MenuItemResource> items;
};

struct MenuResource {
    WORD id;
    std::vector<MenuPopupResource> popups;
};

struct AcceleratorTableResource {
    WORD id;
    std::vector<ACCEL> entries;
};

struct BitmapResource {
    std::string name;
    int width;
    int height;
    std::vector<BYTE> pixels;       // one palette index per pixel, rows top to bottom
    std::vector<COLORREF> palette;  // RGB() values, at most 256
};

struct ProgramResources {
    std::vector<IconResource> icons;
    std::vector<MenuResource> menus;
    std::vector<AcceleratorTableResource> acceleratorTables;
    std::vector<BitmapResource> bitmaps;
};

// Replaces every resource registered before. Handles loaded earlier stay valid.
void RegisterProgramResources(ProgramResources resources);

// For the other stand-ins: the registered bitmap of that name (or integer id
// given through MAKEINTRESOURCE, matched against the decimal text "#<id>"), or
// null. The record lives until the next registration.
const BitmapResource* FindBitmapResource(HINSTANCE instance, LPCSTR name);

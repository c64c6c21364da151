// The objects behind the icon, cursor, menu and accelerator handles this layer
// hands out. Handles are checked against the live objects before use.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/windows.h"

struct IconObject {
    WORD id = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argbPixels;  // empty for a stock icon
};

struct MenuObject {
    struct Item {
        UINT flags = MF_STRING;
        WORD command = 0;
        std::string text;
        HMENU popup = nullptr;
    };
    std::vector<Item> items;
    HWND attachedTo = nullptr;
};

const IconObject* AsIconObject(HICON icon);
// Null for a handle that is not a live menu.
MenuObject* AsMenuObject(HMENU menu);

// An integer id given through MAKEINTRESOURCE or as the text "#<id>".
bool ResourceIdOf(LPCSTR name, WORD* id);
const ProgramResources& RegisteredResources();

/*
 * Validates DirectInput action formats and maps each action onto an object of one described
 * device. Place decides an action's fate in order: refused by DIA_APPNOMAP, taken as given under
 * DIA_APPMAPPED, kept under DIDBAM_PRESERVE, or else derived from its semantic by ObjectFor.
 * PreviewMapping and MapActions share Place, so a preview with default flags counts what a default
 * build would map; MapActions also writes the result into the format. MappingFitsDevice then
 * checks a written map against the device's objects.
 */
#include "platform/dinput8/action_mapping.h"
#include "platform/win32/debug_log.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The 32-bit Windows sizes of the two records; callers written against those
// numbers describe the same records.
constexpr DWORD kActionFormatSize32 = 328;
constexpr DWORD kActionSize32 = 40;

// Device-class genres in a semantic's top byte, as in DIKEYBOARD_UP = 0x810004C8.
constexpr DWORD kKeyboardClass = 0x81;
constexpr DWORD kMouseClass = 0x82;

enum class ObjectType { None, Axis, Button, Pov };

struct Semantic {
    DWORD genre;
    ObjectType type;
    DWORD index;
    DWORD priority;
};

// Bits 24 to 31 give the genre, bits 9 to 10 the object type, the low byte the index and bit 14
// the priority; DIKEYBOARD_UP decodes to genre 0x81, (0x04C8 >> 9) & 3 = 2 (Button), index 0xC8,
// priority 1.
Semantic Decode(DWORD semantic)
{
    static constexpr ObjectType types[] = {ObjectType::None, ObjectType::Axis, ObjectType::Button, ObjectType::Pov};
    return {semantic >> 24, types[(semantic >> 9) & 3], semantic & 0xFF, (semantic & 0x4000) != 0 ? 2u : 1u};
}

// The keys of a standard 104-key board, by their scan-code identifiers.
bool KeyboardHasKey(DWORD dik)
{
    static constexpr DWORD extendedKeys[] = {0x9C, 0x9D, 0xB5, 0xB7, 0xB8, 0xC5, 0xC7, 0xC8, 0xC9, 0xCB,
                                             0xCD, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xDB, 0xDC, 0xDD};
    // Two contiguous ranges cover most keys; the remaining identifiers are not contiguous and are
    // matched against the list.
    if ((dik >= 0x01 && dik <= 0x53) || (dik >= 0x56 && dik <= 0x58))
        return true;
    return std::find(std::begin(extendedKeys), std::end(extendedKeys), dik) != std::end(extendedKeys);
}

DWORD ObjectId(DWORD typeBits, DWORD instance)
{
    // Type bits stay in the low byte and the instance moves to bits 8 to 23, where
    // DIDFT_GETINSTANCE reads it back.
    return typeBits | DIDFT_MAKEINSTANCE(instance);
}

// The object a semantic names on this device, if it has one.
std::optional<DWORD> ObjectFor(const DeviceDescription& device, DWORD formatGenre, DWORD semantic)
{
    const Semantic s = Decode(semantic);
    // Index 0 names no object; for genre and mouse semantics the index counts from 1, so slot is
    // one less.
    if (s.index == 0)
        return std::nullopt;
    const DWORD slot = s.index - 1;
    const DWORD axisBits = device.kind == DeviceKind::Mouse ? DIDFT_RELAXIS : DIDFT_ABSAXIS;

    // A keyboard semantic's index is the key's scan code itself, so it becomes the instance
    // unchanged rather than as slot.
    if (s.genre == kKeyboardClass) {
        if (device.kind != DeviceKind::Keyboard || s.type != ObjectType::Button || !KeyboardHasKey(s.index))
            return std::nullopt;
        return ObjectId(DIDFT_PSHBUTTON, s.index);
    }
    // Mouse semantics map onto the mouse only.
    if (s.genre == kMouseClass && device.kind != DeviceKind::Mouse)
        return std::nullopt;
    // Any other semantic must share the format genre's top byte: a format of genre
    // DIVIRTUAL_CAD_2DCONTROL accepts DIAXIS_2DCONTROL_LATERAL, both 0x24.
    if (s.genre != kMouseClass && s.genre != (formatGenre >> 24))
        return std::nullopt;
    // A keyboard takes keyboard semantics only.
    if (device.kind == DeviceKind::Keyboard)
        return std::nullopt;

    switch (s.type) {
    case ObjectType::Axis:
        // DIAXIS_2DCONTROL_MOVE has index 2, so slot 1; the system mouse has 3 axes, giving
        // relative axis id 1 | (1 << 8) = 0x101.
        if (slot < static_cast<DWORD>(device.axisCount))
            return ObjectId(axisBits, slot);
        break;
    case ObjectType::Button:
        if (slot < static_cast<DWORD>(device.buttonCount))
            return ObjectId(DIDFT_PSHBUTTON, slot);
        break;
    case ObjectType::Pov:
        if (slot < static_cast<DWORD>(device.povCount))
            return ObjectId(DIDFT_POV, slot);
        break;
    case ObjectType::None:
        break;
    }
    return std::nullopt;
}

bool DeviceHasObject(const DeviceDescription& device, DWORD objectId)
{
    const DWORD instance = DIDFT_GETINSTANCE(objectId);
    const DWORD type = DIDFT_GETTYPE(objectId);
    switch (device.kind) {
    case DeviceKind::Keyboard:
        return type == DIDFT_PSHBUTTON && KeyboardHasKey(instance);
    case DeviceKind::Mouse:
    case DeviceKind::GameController:
        // The axis and button tests use type bits, so relative and absolute axes, and push and
        // toggle buttons, are each checked against one count.
        if ((type & DIDFT_AXIS) != 0)
            return instance < static_cast<DWORD>(device.axisCount);
        if ((type & DIDFT_BUTTON) != 0)
            return instance < static_cast<DWORD>(device.buttonCount);
        if (type == DIDFT_POV)
            return instance < static_cast<DWORD>(device.povCount);
        return false;
    }
    return false;
}

DWORD PriorityFlag(DWORD semantic)
{
    return Decode(semantic).priority == 1 ? DIEDBS_MAPPEDPRI1 : DIEDBS_MAPPEDPRI2;
}

// Where one action lands on this device: {object, how}, or unmapped.
std::optional<std::pair<DWORD, DWORD>> Place(const DeviceDescription& device, const DIACTIONFORMATA& format,
                                             const DIACTIONA& action, DWORD buildFlags)
{
    // DIA_APPNOMAP wins over every other flag.
    if ((action.dwFlags & DIA_APPNOMAP) != 0)
        return std::nullopt;
    const bool onThisDevice = IsEqualGUID(action.guidInstance, device.instanceGuid);
    // An app-mapped action is honoured only on its own device with an existing object, and is
    // never re-derived from its semantic.
    if ((action.dwFlags & DIA_APPMAPPED) != 0) {
        if (onThisDevice && DeviceHasObject(device, action.dwObjID))
            return std::pair{action.dwObjID, DIAH_APPREQUESTED};
        return std::nullopt;
    }
    // Under DIDBAM_PRESERVE an earlier mapping onto this device survives, with its dwHow, while
    // its object still exists.
    if ((buildFlags & DIDBAM_PRESERVE) != 0 && onThisDevice && action.dwHow != DIAH_UNMAPPED &&
        DeviceHasObject(device, action.dwObjID))
        return std::pair{action.dwObjID, action.dwHow};
    if (auto object = ObjectFor(device, format.dwGenre, action.dwSemantic))
        return std::pair{*object, DIAH_DEFAULT};
    return std::nullopt;
}

}  // namespace

HRESULT CheckActionFormat(const DIACTIONFORMATA* format)
{
    REFUSE_IF(format == nullptr, DIERR_INVALIDPARAM, NoActionFormat);
    // This build's record size and the 32-bit Windows size are both accepted.
    REFUSE_IF(format->dwSize != sizeof(DIACTIONFORMATA) && format->dwSize != kActionFormatSize32, DIERR_INVALIDPARAM,
              UnknownActionFormatSize, format->dwSize);
    REFUSE_IF(format->dwActionSize != sizeof(DIACTIONA) && format->dwActionSize != kActionSize32, DIERR_INVALIDPARAM,
              UnknownActionSize, format->dwActionSize);
    REFUSE_IF(format->dwNumActions == 0, DIERR_INVALIDPARAM, NoActions);
    REFUSE_IF(format->rgoAction == nullptr, DIERR_INVALIDPARAM, NoActionArray, format->dwNumActions);
    // One DWORD of device data per action.
    REFUSE_IF(format->dwDataSize != format->dwNumActions * sizeof(DWORD), DIERR_INVALIDPARAM, ActionDataSizeWrong,
              format->dwDataSize, format->dwNumActions);
    // The action map name must hold a terminator within its 260 characters.
    REFUSE_IF(std::memchr(format->tszActionMap, 0, sizeof(format->tszActionMap)) == nullptr, DIERR_INVALIDPARAM,
              ActionMapNameUnterminated);
    return DI_OK;
}

MappingOutcome PreviewMapping(const DeviceDescription& device, const DIACTIONFORMATA& format)
{
    MappingOutcome outcome{0, 0};
    for (DWORD i = 0; i < format.dwNumActions; ++i) {
        // Default flags skip the preserve step, so the preview ignores mappings already written in
        // the format.
        if (Place(device, format, format.rgoAction[i], DIDBAM_DEFAULT)) {
            ++outcome.mappedCount;
            outcome.priorityFlags |= PriorityFlag(format.rgoAction[i].dwSemantic);
        }
    }
    return outcome;
}

MappingOutcome MapActions(const DeviceDescription& device, DIACTIONFORMATA& format, DWORD buildFlags)
{
    MappingOutcome outcome{0, 0};
    for (DWORD i = 0; i < format.dwNumActions; ++i) {
        DIACTIONA& action = format.rgoAction[i];
        if (auto placed = Place(device, format, action, buildFlags)) {
            action.guidInstance = device.instanceGuid;
            action.dwObjID = placed->first;
            action.dwHow = placed->second;
            ++outcome.mappedCount;
            outcome.priorityFlags |= PriorityFlag(action.dwSemantic);
        } else if ((action.dwFlags & DIA_APPMAPPED) == 0) {
            // An action not placed here loses any earlier mapping, even one onto another device;
            // only app-mapped actions keep their fields as given.
            action.guidInstance = GUID{};
            action.dwObjID = 0;
            action.dwHow = DIAH_UNMAPPED;
        }
    }
    return outcome;
}

bool MappingFitsDevice(const DeviceDescription& device, const DIACTIONFORMATA& format)
{
    for (DWORD i = 0; i < format.dwNumActions; ++i) {
        const DIACTIONA& action = format.rgoAction[i];
        // Unmapped actions and those mapped onto other devices are not this device's concern.
        if (action.dwHow == DIAH_UNMAPPED || !IsEqualGUID(action.guidInstance, device.instanceGuid))
            continue;
        if (!DeviceHasObject(device, action.dwObjID))
            return false;
    }
    return true;
}

// DirectInput 8 with action maps, over SDL2's keyboard, mouse, joysticks and
// game controllers.
//
// Implements:
// - DirectInput8Create (version 0x0800, IID_IDirectInput8A only).
// - IDirectInput8A: QueryInterface, AddRef, Release, EnumDevicesBySemantics
//   (the system keyboard, the system mouse and every joystick or game
//   controller SDL2 finds, each offered when it can map at least one action of
//   the format; the callback gets the DIEDBS_* flags and the number of devices
//   still to come, and a device it wants to keep must be AddRef'd).
// - IDirectInputDevice8A: QueryInterface, AddRef, Release, GetDeviceInfo,
//   Unacquire, SetCooperativeLevel (foreground and exclusive levels need an
//   existing window, else E_HANDLE), SetProperty/GetProperty (DIPROP_DEADZONE,
//   DIPROP_SATURATION on DIPH_DEVICE), BuildActionMap (keyboard semantics onto
//   keys, mouse semantics onto the mouse, the format genre's axes, buttons and
//   hats onto mice and controllers), SetActionMap (checks the map against the
//   device's objects; nothing reads the device, so the map is not kept).
// Deliberately not implemented: Acquire, polling and reading device state or
// data (input reaches the program as window messages), force feedback,
// ConfigureDevices and the other interface methods (not declared here, so a
// call to them does not compile), the Unicode (W) variants.
//
// Record sizes: this build's sizeof(DIACTIONFORMATA) and sizeof(DIACTIONA),
// and the 32-bit Windows sizes 328 and 40, are both accepted in dwSize and
// dwActionSize; they describe the same record.
#pragma once

#include "platform/dinput8/objbase.h"
#include "platform/win32/win_types.h"

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// Results.
constexpr HRESULT DI_OK = S_OK;
constexpr HRESULT DI_NOEFFECT = S_FALSE;
constexpr HRESULT DI_PROPNOEFFECT = S_FALSE;
constexpr HRESULT DI_SETTINGSNOTSAVED = 0x0000000B;
constexpr HRESULT DIERR_GENERIC = E_FAIL;
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x80070481u);
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_NOTFOUND = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT DIERR_OBJECTNOTFOUND = DIERR_NOTFOUND;

// Enumeration.
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

constexpr DWORD DI8DEVCLASS_ALL = 0;
constexpr DWORD DI8DEVCLASS_DEVICE = 1;
constexpr DWORD DI8DEVCLASS_POINTER = 2;
constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;

// dwDevType: the type in the low byte, the subtype in the second.
constexpr DWORD DI8DEVTYPE_DEVICE = 0x11;
constexpr DWORD DI8DEVTYPE_MOUSE = 0x12;
constexpr DWORD DI8DEVTYPE_KEYBOARD = 0x13;
constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;
constexpr DWORD DI8DEVTYPE_GAMEPAD = 0x15;
constexpr DWORD DI8DEVTYPEMOUSE_UNKNOWN = 1;
constexpr DWORD DI8DEVTYPEKEYBOARD_PCENH = 4;
constexpr DWORD DI8DEVTYPEJOYSTICK_STANDARD = 2;
constexpr DWORD DI8DEVTYPEGAMEPAD_STANDARD = 2;
constexpr DWORD GET_DIDEVICE_TYPE(DWORD devType)
{
    return devType & 0xFF;
}
constexpr DWORD GET_DIDEVICE_SUBTYPE(DWORD devType)
{
    return (devType >> 8) & 0xFF;
}

// EnumDevicesBySemantics: flags in, and flags handed to the callback.
constexpr DWORD DIEDBSFL_ATTACHEDONLY = 0x00000000;
constexpr DWORD DIEDBSFL_THISUSER = 0x00000010;
constexpr DWORD DIEDBSFL_FORCEFEEDBACK = 0x00000100;
constexpr DWORD DIEDBSFL_AVAILABLEDEVICES = 0x00001000;
constexpr DWORD DIEDBSFL_MULTIMICEKEYBOARDS = 0x00002000;
constexpr DWORD DIEDBSFL_NONGAMINGDEVICES = 0x00004000;
constexpr DWORD DIEDBSFL_VALID = 0x00007110;
constexpr DWORD DIEDBS_MAPPEDPRI1 = 0x00000001;
constexpr DWORD DIEDBS_MAPPEDPRI2 = 0x00000002;
constexpr DWORD DIEDBS_RECENTDEVICE = 0x00000010;
constexpr DWORD DIEDBS_NEWDEVICE = 0x00000020;

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
constexpr DWORD DISCL_FOREGROUND = 0x00000004;
constexpr DWORD DISCL_BACKGROUND = 0x00000008;
constexpr DWORD DISCL_NOWINKEY = 0x00000010;

// Action maps.
constexpr DWORD DIA_FORCEFEEDBACK = 0x00000001;
constexpr DWORD DIA_APPMAPPED = 0x00000002;
constexpr DWORD DIA_APPNOMAP = 0x00000004;
constexpr DWORD DIA_NORANGE = 0x00000008;
constexpr DWORD DIA_APPFIXED = 0x00000010;

constexpr DWORD DIAH_UNMAPPED = 0x00000000;
constexpr DWORD DIAH_USERCONFIG = 0x00000001;
constexpr DWORD DIAH_APPREQUESTED = 0x00000002;
constexpr DWORD DIAH_HWAPP = 0x00000004;
constexpr DWORD DIAH_HWDEFAULT = 0x00000008;
constexpr DWORD DIAH_DEFAULT = 0x00000020;
constexpr DWORD DIAH_ERROR = 0x80000000;

constexpr DWORD DIDBAM_DEFAULT = 0x00000000;
constexpr DWORD DIDBAM_PRESERVE = 0x00000001;
constexpr DWORD DIDBAM_INITIALIZE = 0x00000002;
constexpr DWORD DIDBAM_HWDEFAULTS = 0x00000004;

constexpr DWORD DIDSAM_DEFAULT = 0x00000000;
constexpr DWORD DIDSAM_NOUSER = 0x00000001;
constexpr DWORD DIDSAM_FORCESAVE = 0x00000002;

// Semantics: the genre (or device class) in the top byte.
constexpr DWORD DIVIRTUAL_CAD_2DCONTROL = 0x24000000;
constexpr DWORD DIAXIS_2DCONTROL_LATERAL = 0x24008201;
constexpr DWORD DIAXIS_2DCONTROL_MOVE = 0x24010202;
constexpr DWORD DIKEYBOARD_F2 = 0x8100043C;
constexpr DWORD DIKEYBOARD_F3 = 0x8100043D;
constexpr DWORD DIKEYBOARD_UP = 0x810004C8;
constexpr DWORD DIKEYBOARD_LEFT = 0x810004CB;
constexpr DWORD DIKEYBOARD_RIGHT = 0x810004CD;
constexpr DWORD DIKEYBOARD_DOWN = 0x810004D0;

// Object identifiers that BuildActionMap writes into dwObjID.
constexpr DWORD DIDFT_RELAXIS = 0x00000001;
constexpr DWORD DIDFT_ABSAXIS = 0x00000002;
constexpr DWORD DIDFT_AXIS = 0x00000003;
constexpr DWORD DIDFT_PSHBUTTON = 0x00000004;
constexpr DWORD DIDFT_TGLBUTTON = 0x00000008;
constexpr DWORD DIDFT_BUTTON = 0x0000000C;
constexpr DWORD DIDFT_POV = 0x00000010;
constexpr DWORD DIDFT_MAKEINSTANCE(DWORD n)
{
    return (n & 0xFFFF) << 8;
}
constexpr DWORD DIDFT_GETINSTANCE(DWORD id)
{
    return (id >> 8) & 0xFFFF;
}
constexpr DWORD DIDFT_GETTYPE(DWORD id)
{
    return id & 0xFF;
}

#ifndef _FILETIME_
#define _FILETIME_
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
#endif

struct DIACTIONA {
    UINT_PTR uAppData;
    DWORD dwSemantic;
    DWORD dwFlags;
    union {
        LPCSTR lptszActionName;
        UINT uResIdString;
    };
    GUID guidInstance;
    DWORD dwObjID;
    DWORD dwHow;
};
typedef DIACTIONA* LPDIACTIONA;
typedef const DIACTIONA* LPCDIACTIONA;
typedef DIACTIONA DIACTION;
typedef LPDIACTIONA LPDIACTION;

struct DIACTIONFORMATA {
    DWORD dwSize;
    DWORD dwActionSize;
    DWORD dwDataSize;
    DWORD dwNumActions;
    LPDIACTIONA rgoAction;
    GUID guidActionMap;
    DWORD dwGenre;
    DWORD dwBufferSize;
    LONG lAxisMin;
    LONG lAxisMax;
    HINSTANCE hInstString;
    FILETIME ftTimeStamp;
    DWORD dwCRC;
    CHAR tszActionMap[260];
};
typedef DIACTIONFORMATA* LPDIACTIONFORMATA;
typedef const DIACTIONFORMATA* LPCDIACTIONFORMATA;
typedef DIACTIONFORMATA DIACTIONFORMAT;
typedef LPDIACTIONFORMATA LPDIACTIONFORMAT;

struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    CHAR tszInstanceName[260];
    CHAR tszProductName[260];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};
typedef DIDEVICEINSTANCEA* LPDIDEVICEINSTANCEA;
typedef const DIDEVICEINSTANCEA* LPCDIDEVICEINSTANCEA;
typedef DIDEVICEINSTANCEA DIDEVICEINSTANCE;
typedef LPCDIDEVICEINSTANCEA LPCDIDEVICEINSTANCE;

// Properties.
struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
typedef DIPROPHEADER* LPDIPROPHEADER;
typedef const DIPROPHEADER* LPCDIPROPHEADER;

struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};

constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;
constexpr DWORD DIPH_BYID = 2;

// Property identifiers are small numbers in Data1; they are real objects here
// so that the REFGUID parameters bind to valid addresses.
inline constexpr GUID DIPROP_DEADZONE = {5, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr GUID DIPROP_SATURATION = {6, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Identifiers.
extern const GUID IID_IDirectInput8A;
extern const GUID IID_IDirectInputDevice8A;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
#define IID_IDirectInput8 IID_IDirectInput8A
#define IID_IDirectInputDevice8 IID_IDirectInputDevice8A

class IDirectInputDevice8A {
public:
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetProperty(REFGUID property, LPDIPROPHEADER header) = 0;
    virtual HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA instance) = 0;
    virtual HRESULT BuildActionMap(LPDIACTIONFORMATA format, LPCSTR userName, DWORD flags) = 0;
    virtual HRESULT SetActionMap(LPDIACTIONFORMATA format, LPCSTR userName, DWORD flags) = 0;

protected:
    virtual ~IDirectInputDevice8A() = default;
};
typedef IDirectInputDevice8A* LPDIRECTINPUTDEVICE8A;
typedef IDirectInputDevice8A IDirectInputDevice8;
typedef LPDIRECTINPUTDEVICE8A LPDIRECTINPUTDEVICE8;

typedef BOOL (*LPDIENUMDEVICESBYSEMANTICSCBA)(LPCDIDEVICEINSTANCEA instance, LPDIRECTINPUTDEVICE8A device, DWORD flags,
                                              DWORD remaining, LPVOID ref);
typedef LPDIENUMDEVICESBYSEMANTICSCBA LPDIENUMDEVICESBYSEMANTICSCB;

class IDirectInput8A {
public:
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT EnumDevicesBySemantics(LPCSTR userName, LPDIACTIONFORMATA format,
                                           LPDIENUMDEVICESBYSEMANTICSCBA callback, LPVOID ref, DWORD flags) = 0;

protected:
    virtual ~IDirectInput8A() = default;
};
typedef IDirectInput8A* LPDIRECTINPUT8A;
typedef IDirectInput8A IDirectInput8;
typedef LPDIRECTINPUT8A LPDIRECTINPUT8;

// outer must be null: aggregation is not supported.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out, void* outer);

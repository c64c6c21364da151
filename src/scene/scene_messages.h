// The scene's message boxes: they have no owner window and only report an
// impossible geometric state. The framework installs the real message box;
// tests install a recorder. Until then messages go to stderr.
#pragma once

using SceneMessageHandler = void (*)(const char* text, const char* caption);

// Caption of the setup's "wid < 0" message, kept in code page 932 as the
// program stores it; the windowing layer converts it for display.
inline constexpr const char* kSetupMessageCaption = "\x83\x5e\x83\x43\x83\x67\x83\x8b";

// Passing nullptr restores the stderr handler.
void SetSceneMessageHandler(SceneMessageHandler handler);

void ShowSceneMessage(const char* text, const char* caption);

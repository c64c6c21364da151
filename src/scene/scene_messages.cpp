/*
 * Routes scene messages through one replaceable function pointer, which starts as a writer to
 * stderr.
 */
#include "scene/scene_messages.h"

#include <cstdio>

namespace {

void WriteToStderr(const char* text, const char* caption)
{
    // A null text or caption prints as empty.
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}

SceneMessageHandler messageHandler = WriteToStderr;

}  // namespace

void SetSceneMessageHandler(SceneMessageHandler handler)
{
    messageHandler = handler ? handler : WriteToStderr;
}

void ShowSceneMessage(const char* text, const char* caption)
{
    messageHandler(text, caption);
}

// Message boxes go to stderr first, so a headless run still shows what went wrong.
#include "platform/MessageBox.h"

#include <cstdio>

#include "platform/Backend.h"
#include "platform/process/StopSignals.h"

namespace platform {
namespace {
MessageBoxHook& hook() {
    static MessageBoxHook h;
    return h;
}
}  // namespace

void setMessageBoxHook(MessageBoxHook h) { hook() = std::move(h); }

bool messageBoxHooked() { return static_cast<bool>(hook()); }

}  // namespace platform

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    const char* t = text ? text : "";
    const char* c = caption ? caption : "";
    std::fprintf(stderr, "[%s] %s\n", c, t);
    std::fflush(stderr);
    if (auto& h = platform::hook()) return h(t, c, type);
    platform::Backend* b = platform::currentBackend();
    // A run asked to end does not wait for a click first: the box is only written.
    if (b && b->hasDisplay() && !platform::stopSignalled()) {
        int answer = b->messageBox(t, c, type);
        if (answer >= 0) return answer;
    }
    // Nobody to ask: answer as a player accepting the box would.
    if ((type & 0xF) == MB_YESNO) return IDYES;
    return IDOK;
}

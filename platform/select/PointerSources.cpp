// The pointer source table and the choice of one.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Backend.h"
#include "platform/Pointer.h"

namespace platform {
namespace {

// Matched by exact name; "headless" pairs with the headless backend, so a run without a display
// gets a pointer source that needs none.
const PointerSourceEntry kPointerSources[] = {
    {"sdl", &createSdlPointerSource},
    {"headless", &createHeadlessPointerSource},
};

}  // namespace

bool startPointerSource(const char* name) {
    // With no name given, the pointer source follows the running window backend's name, else
    // PELMO_BACKEND; unset or empty falls to "sdl". An unknown name prints a message and returns
    // false without calling setPointerSource.
    if (!name) name = currentBackend() ? currentBackend()->name() : std::getenv("PELMO_BACKEND");
    if (!name || !*name) name = "sdl";
    for (const PointerSourceEntry& e : kPointerSources) {
        if (std::strcmp(e.name, name) != 0) continue;
        setPointerSource(e.create());
        return true;
    }
    std::fprintf(stderr, "platform: no pointer source named '%s'\n", name);
    return false;
}

void stopPointerSource() { setPointerSource(nullptr); }

}  // namespace platform

// Choosing the platform backend once at start-up from a small table.
#pragma once

#include <memory>

#include "platform/Backend.h"

namespace platform {

struct BackendEntry {
    const char* name;
    std::unique_ptr<Backend> (*create)();
};

// Starts the named backend; null takes PELMO_BACKEND from the environment, else "sdl". The
// headless backend runs only when asked for. Answers false when none could start.
bool startBackend(const char* name);
void stopBackend();

std::unique_ptr<Backend> createSdlBackend();
std::unique_ptr<Backend> createHeadlessBackend();

}  // namespace platform

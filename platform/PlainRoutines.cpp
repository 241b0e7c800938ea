// The game's plain-routine switch, read from the environment.
#include "platform/PlainRoutines.h"

#include <cstdlib>
#include <cstring>

namespace platform {

bool plainRoutinesAsked() {
    const char* asked = std::getenv("PELMO_PLAIN_ROUTINES");
    return asked && std::strcmp(asked, "1") == 0;
}

}  // namespace platform

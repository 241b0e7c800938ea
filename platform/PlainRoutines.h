// Whether the environment asks for the plain pixel routines instead of the SIMD ones
// (PELMO_PLAIN_ROUTINES=1): one reading of the switch for every routine family of the game.
#pragma once

namespace platform {

bool plainRoutinesAsked();

}  // namespace platform

// The variables the program puts in its own environment for itself and the libraries it loads
// (SDL's window class, the name of its player folders): noted as they are set, so a program it
// starts gets the environment the program itself was started with.
#pragma once

namespace platform {

// Sets `name` to `value` in this process's environment and notes it as the program's own. With
// `keepGiven`, a variable already set (the player's own) is left as it is and stays theirs, handed
// on to what the program starts. False when the environment could not take it.
bool setOwnVariable(const char* name, const char* value, bool keepGiven);

// Whether the environment entry ("NAME=value") is a variable the program set for itself and that
// still holds the value the program gave it.
bool isOwnVariable(const char* entry);

}  // namespace platform

// The playing time of a Standard MIDI File, from its tracks' event times and its tempo changes.
#pragma once

#include <cstddef>
#include <cstdint>

// Answers false (seconds 0) when the file is not a readable Standard MIDI File.
bool midiLengthSeconds(const uint8_t* data, size_t size, double* seconds);

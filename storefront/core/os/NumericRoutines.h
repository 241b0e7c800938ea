// Small numeric routines shared by the object coder, the blitters and the toolkit, and the
// high-resolution performance counter.
#pragma once

#include <cstdint>

// The largest integer not above the value.
int32_t FloorToInt(float value);
// The smallest integer not below the value, as a float.
float CeilFloat(float value);
// Bits needed to write the value: 0 for 0, else the highest set bit's position plus one.
uint32_t BitLength(uint32_t value);

int64_t GetPerformanceCounter();
int64_t GetPerformanceFrequency();

// Fills lookup tables nothing reads; kept as the front end's start-up call.
void InitFastMathTables();

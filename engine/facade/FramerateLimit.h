// The highest framerate settings and commands may set: a shorter fixed step makes one update outrun the clock.
#pragma once

constexpr int kHighestFramerate = 1000;

// The largest side an image may be given: 16384 x 16384 is already a gigabyte of 32-bit pixels.
#pragma once

constexpr int kMaxImageSide = 16384;

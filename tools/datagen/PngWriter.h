// A PNG encoder for the generators' pictures: 8-bit RGBA, one deflate stream, no filters, so
// the same picture always gives the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "Canvas.h"

namespace datagen {

std::vector<uint8_t> encodePng(const Canvas& picture);

}  // namespace datagen

// Frames compared with reference pictures kept as TGA files; PELMO_UPDATE_GOLDEN=1 rewrites them.
#pragma once

#include <cstdint>
#include <string>

// Adds a failure naming the first differing pixels when the frame differs from the reference.
void expectFrameMatches(const uint32_t* pixels, int width, int height, const std::string& path,
                        const std::string& label);

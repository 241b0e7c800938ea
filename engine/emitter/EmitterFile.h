// The ".afx" emitter description: the fields read from its whitespace-separated text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct EmitterFile {
    std::string name;
    // posX, posY, depth, angle, scaleX, scaleY, visible
    float placement[7] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    std::string texture;
    std::string anim;  // "none" (any letter case) means no anim
    float rate = 0.1f;
    float lifetime = 0.0f;
    float lifetimeVariance = 0.0f;
    float posVariance[3] = {};
    float direction[3] = {};
    float dirVariance[3] = {};
    float accel[3] = {};
    // 16 for "drift"; 4 for "gravity", any other word or none
    uint32_t flags = 4;
};

// Reads as far as the text goes: fields after the first that is missing or malformed keep their
// defaults. True when every field up to the acceleration was read (the motion word is optional).
bool parseEmitterFile(const uint8_t* data, size_t size, EmitterFile& out);

// Engine facade: shape operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"

// The position setters keep no value, so shapeGetPosX and shapeGetPosY answer zero afterwards.
void Engine::shapeSetPosX(Shape* shape, float x) {
}

void Engine::shapeSetPosY(Shape* shape, float y) {
}

// Offsets are dropped the same way and read back as zero.
void Engine::shapeSetOffsetX(Shape* shape, float x) {
}

void Engine::shapeSetOffsetY(Shape* shape, float y) {
}

// Scale is dropped as well and reads back as zero, not one, so anything multiplied by the
// read-back scale comes out as zero.
void Engine::shapeSetScaleX(Shape* shape, float x) {
}

void Engine::shapeSetScaleY(Shape* shape, float y) {
}

// Takes degrees, but no conversion happens because the angle is never stored.
void Engine::shapeSetAngle(Shape* shape, float degrees) {
}

// Visibility travels as a float both in and out, so callers pass and compare numbers, not bools.
// shapeGetVisible reads zero.
void Engine::shapeSetVisible(Shape* shape, float visible) {
}

// Depth is not kept, so every shape reads depth zero and no order among shapes can be derived from
// it.
void Engine::shapeSetDepth(Shape* shape, float depth) {
}

float Engine::shapeGetPosX(Shape* shape) {
    return 0;
}

float Engine::shapeGetPosY(Shape* shape) {
    return 0;
}

float Engine::shapeGetOffsetX(Shape* shape) {
    return 0;
}

float Engine::shapeGetOffsetY(Shape* shape) {
    return 0;
}

// World coordinates are not derived from position, offset or parent. They read zero for any shape.
float Engine::shapeGetWorldX(Shape* shape) {
    return 0;
}

float Engine::shapeGetWorldY(Shape* shape) {
    return 0;
}

float Engine::shapeGetScaleX(Shape* shape) {
    return 0;
}

float Engine::shapeGetScaleY(Shape* shape) {
    return 0;
}

float Engine::shapeGetAngle(Shape* shape) {
    return 0;
}

float Engine::shapeGetVisible(Shape* shape) {
    return 0;
}

float Engine::shapeGetDepth(Shape* shape) {
    return 0;
}

// Attaches nothing, so shapeGetChildCount stays zero, and shapeGetChild and shapeGetChildByName
// give null for any index or name.
void Engine::shapeAddChild(Shape* shape, Shape* child) {
}

void Engine::shapeRemoveChild(Shape* shape, Shape* child) {
}

Shape* Engine::shapeGetChild(Shape* shape, int index) {
    return nullptr;
}

Shape* Engine::shapeGetChildByName(Shape* shape, const FixedString& name) {
    return nullptr;
}

int Engine::shapeGetChildCount(Shape* shape) {
    return 0;
}

// The blend mode is not kept, so shapeGetBlendFunc answers zero.
void Engine::shapeSetBlendFunc(Shape* shape, int blend) {
}

int Engine::shapeGetBlendFunc(Shape* shape) {
    return 0;
}

// The colour channels are dropped, so each shapeGetColor* getter reads zero, alpha included.
void Engine::shapeSetColor(Shape* shape, float r, float g, float b, float a) {
}

void Engine::shapeSetColorR(Shape* shape, float r) {
}

void Engine::shapeSetColorG(Shape* shape, float g) {
}

void Engine::shapeSetColorB(Shape* shape, float b) {
}

void Engine::shapeSetColorA(Shape* shape, float a) {
}

float Engine::shapeGetColorR(Shape* shape) {
    return 0;
}

float Engine::shapeGetColorG(Shape* shape) {
    return 0;
}

float Engine::shapeGetColorB(Shape* shape) {
    return 0;
}

float Engine::shapeGetColorA(Shape* shape) {
    return 0;
}

void Engine::shapeSetReserved(Shape* shape, int value) {
}

// Neither a refresh nor a forced draw changes anything for the shape.
void Engine::shapeRefresh(Shape* shape) {
}

void Engine::shapeForceDraw(Shape* shape, bool force) {
}

// Flags are not recorded for any shape.
void Engine::shapeSetFlag(Shape* shape, int flag, bool on) {
}

// Computes no transforms during the frame, so world positions stay at zero.
void Engine::transformScene() {}

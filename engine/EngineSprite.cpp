// Engine facade: sprite operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"

// Makes no frames for any count, zero or negative included, so spriteGetFrameCount stays zero.
void Engine::spriteCreateFrames(Sprite* sprite, int count) {
}

void Engine::spriteDeleteFrames(Sprite* sprite) {
}

// Adding or removing a frame leaves the frame list as it was.
void Engine::spriteAddFrame(Sprite* sprite, Image* image) {
}

void Engine::spriteRemoveFrame(Sprite* sprite, Image* image) {
}

// Copies nothing from the source, whether shareFrames asks for shared frames or separate ones.
void Engine::spriteCopy(Sprite* sprite, Sprite* source, bool shareFrames) {
}

void Engine::spriteRebuildFrames(Sprite* sprite) {
}

int Engine::spriteGetFrameCount(Sprite* sprite) {
    return 0;
}

void Engine::spriteSetFrame(Sprite* sprite, Image* image, int index) {
}

// Returns null for any index, so no frame image can be reached by index or through
// spriteGetFrameImage.
Image* Engine::spriteGetFrame(Sprite* sprite, int index) {
    return nullptr;
}

// The active frame is not recorded, so spriteGetActiveFrame answers zero.
void Engine::spriteSetActiveFrame(Sprite* sprite, int index) {
}

int Engine::spriteGetActiveFrame(Sprite* sprite) {
    return 0;
}

Image* Engine::spriteGetFrameImage(Sprite* sprite) {
    return nullptr;
}

// The mask is not kept, so spriteGetMask returns null.
void Engine::spriteSetMask(Sprite* sprite, Image* mask) {
}

Image* Engine::spriteGetMask(Sprite* sprite) {
    return nullptr;
}

// The colour setters drop their values and each spriteGetColor* getter reads zero, as with shapes.
void Engine::spriteSetColor(Sprite* sprite, float r, float g, float b, float a) {
}

void Engine::spriteSetColorR(Sprite* sprite, float r) {
}

void Engine::spriteSetColorG(Sprite* sprite, float g) {
}

void Engine::spriteSetColorB(Sprite* sprite, float b) {
}

void Engine::spriteSetColorA(Sprite* sprite, float a) {
}

float Engine::spriteGetColorR(Sprite* sprite) {
    return 0;
}

float Engine::spriteGetColorG(Sprite* sprite) {
    return 0;
}

float Engine::spriteGetColorB(Sprite* sprite) {
    return 0;
}

float Engine::spriteGetColorA(Sprite* sprite) {
    return 0;
}

// Neither centring call moves any offset.
void Engine::spriteCenterHoriz(Sprite* sprite) {
}

void Engine::spriteCenterVert(Sprite* sprite) {
}

// Width and height both read zero, so any size or centre worked out from them is zero.
int Engine::spriteGetWidth(Sprite* sprite) {
    return 0;
}

int Engine::spriteGetHeight(Sprite* sprite) {
    return 0;
}

// Reports a miss for every point, so no point counts as inside a sprite.
bool Engine::spriteHitTest(Sprite* sprite, int x, int y) {
    return false;
}

// Engine facade: image operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"

// Lock and unlock are meant to pair around pixel access, but neither does anything. No nesting
// count is kept, so unbalanced calls have no effect.
void Engine::imageLock(Image* image) {
}

void Engine::imageUnlock(Image* image) {
}

// Drops the colour at any coordinates, in range or not, so the per-channel getters keep returning
// zero.
void Engine::imageSetPixel(Image* image, int x, int y, float r, float g, float b, float a) {
}

void Engine::imageSetPixelR(Image* image, int x, int y, float r) {
}

void Engine::imageSetPixelG(Image* image, int x, int y, float g) {
}

void Engine::imageSetPixelB(Image* image, int x, int y, float b) {
}

void Engine::imageSetPixelA(Image* image, int x, int y, float a) {
}

float Engine::imageGetPixelR(Image* image, int x, int y) {
    return 0;
}

float Engine::imageGetPixelG(Image* image, int x, int y) {
    return 0;
}

float Engine::imageGetPixelB(Image* image, int x, int y) {
    return 0;
}

float Engine::imageGetPixelA(Image* image, int x, int y) {
    return 0;
}

// Null for any image, so a caller that indexes the pixel or palette memory has to test for null
// first.
uint8_t* Engine::imageGetPixels(Image* image) {
    return nullptr;
}

uint8_t* Engine::imageGetPalette(Image* image) {
    return nullptr;
}

// Leaves every pixel as it was, whatever the colour.
void Engine::imageClear(Image* image, float r, float g, float b, float a) {
}

// Width, height and bit depth all read as zero, so loops over rows and columns run no iterations.
int Engine::imageGetWidth(Image* image) {
    return 0;
}

int Engine::imageGetHeight(Image* image) {
    return 0;
}

int Engine::imageGetBitDepth(Image* image) {
    return 0;
}

void Engine::imageSetWidth(Image* image, int width) {
}

void Engine::imageSetHeight(Image* image, int height) {
}

// Neither dimension is stored, so imageGetWidth and imageGetHeight still answer zero afterwards.
void Engine::imageSetSize(Image* image, int width, int height) {
}

// Leaves the alpha channel unchanged.
void Engine::imageSoftenAlpha(Image* image) {
}

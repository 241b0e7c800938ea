// Engine facade: sprite operations. Null sprites are ignored and read as 0.
#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/scene/Image.h"
#include "engine/scene/Sprite.h"

// Every sprite operation here does nothing for a null sprite, and each getter returns 0, 0.0 or
// null.
void Engine::spriteCreateFrames(Sprite* sprite, int count) {
    if (sprite) sprite->createFrames(count);
}

void Engine::spriteDeleteFrames(Sprite* sprite) {
    if (sprite) sprite->deleteFrames();
}

void Engine::spriteAddFrame(Sprite* sprite, Image* image) {
    if (sprite) sprite->addFrame(image);
}

void Engine::spriteRemoveFrame(Sprite* sprite, Image* image) {
    if (sprite) sprite->removeFrame(image);
}

// This needs both sprites; the deep flag goes to copyFrom unchanged.
void Engine::spriteCopy(Sprite* source, Sprite* destination, bool deep) {
    if (source && destination) destination->copyFrom(*source, deep);
}

void Engine::spriteRebuildFrames(Sprite* source, Sprite* destination, float angle) {
    if (source && destination) destination->rebuildFrom(*source, angle);
}

int Engine::spriteGetFrameCount(Sprite* sprite) { return sprite ? sprite->frameCount() : 0; }

void Engine::spriteSetFrame(Sprite* sprite, Image* image, int index) {
    if (sprite) sprite->setFrame(image, index);
}

Image* Engine::spriteGetFrame(Sprite* sprite, int index) { return sprite ? sprite->frame(index) : nullptr; }

// The frame is stored as a float with no range check against the frame count.
void Engine::spriteSetActiveFrame(Sprite* sprite, float frame) {
    if (sprite) sprite->activeFrame_ = frame;
}

float Engine::spriteGetActiveFrame(Sprite* sprite) { return sprite ? sprite->activeFrame_ : 0.0f; }

Image* Engine::spriteGetFrameImage(Sprite* sprite) { return sprite ? sprite->currentFrame() : nullptr; }

void Engine::spriteSetMask(Sprite* sprite, float mask) {
    if (sprite) sprite->mask_ = mask;
}

float Engine::spriteGetMask(Sprite* sprite) { return sprite ? sprite->mask_ : 0.0f; }

// Unlike a plain shape's colour, a sprite's is stored as given.
void Engine::spriteSetColor(Sprite* sprite, float r, float g, float b, float a) {
    if (!sprite) return;
    // Channels are kept in blue, green, red, alpha order. For example, (r=1, g=0.5, b=0, a=1) is
    // stored as {0, 0.5, 1, 1}.
    sprite->color_[0] = b;
    sprite->color_[1] = g;
    sprite->color_[2] = r;
    sprite->color_[3] = a;
}

// The single-channel accessors use the same index mapping: 0 is blue, 1 green, 2 red and 3 alpha.
void Engine::spriteSetColorR(Sprite* sprite, float r) { if (sprite) sprite->color_[2] = r; }
void Engine::spriteSetColorG(Sprite* sprite, float g) { if (sprite) sprite->color_[1] = g; }
void Engine::spriteSetColorB(Sprite* sprite, float b) { if (sprite) sprite->color_[0] = b; }
void Engine::spriteSetColorA(Sprite* sprite, float a) { if (sprite) sprite->color_[3] = a; }
float Engine::spriteGetColorR(Sprite* sprite) { return sprite ? sprite->color_[2] : 0.0f; }
float Engine::spriteGetColorG(Sprite* sprite) { return sprite ? sprite->color_[1] : 0.0f; }
float Engine::spriteGetColorB(Sprite* sprite) { return sprite ? sprite->color_[0] : 0.0f; }
float Engine::spriteGetColorA(Sprite* sprite) { return sprite ? sprite->color_[3] : 0.0f; }

// This uses integer halves of the display and the frame. For example, on an 800-wide display a
// frame 101 wide gives 400 - 50 = 350. With no frame, or one that fails to load, the width counts
// as 0 and the sprite's left edge lands on the centre.
void Engine::spriteCenterHoriz(Sprite* sprite) {
    if (!sprite) return;
    Image* frame = sprite->currentFrame();
    const int w = frame && frame->ensureLoaded() ? frame->width() : 0;
    sprite->posX_ = static_cast<float>(state_->displayWidth_ / 2 - w / 2);
}

// This centres the same way on the vertical axis; the frame may be loaded here as a side effect.
void Engine::spriteCenterVert(Sprite* sprite) {
    if (!sprite) return;
    Image* frame = sprite->currentFrame();
    const int h = frame && frame->ensureLoaded() ? frame->height() : 0;
    sprite->posY_ = static_cast<float>(state_->displayHeight_ / 2 - h / 2);
}

// The size is that of the current frame, loaded on demand. It is 0 for a null sprite, no current
// frame or a failed load.
float Engine::spriteGetWidth(Sprite* sprite) {
    Image* frame = sprite ? sprite->currentFrame() : nullptr;
    return frame && frame->ensureLoaded() ? static_cast<float>(frame->width()) : 0.0f;
}

float Engine::spriteGetHeight(Sprite* sprite) {
    Image* frame = sprite ? sprite->currentFrame() : nullptr;
    return frame && frame->ensureLoaded() ? static_cast<float>(frame->height()) : 0.0f;
}

bool Engine::spriteHitTest(Sprite* sprite, int x, int y) { return false; }

// Engine facade: image operations. Coordinates outside the image are ignored (reads answer 0).
#include "engine/Engine.h"
#include "engine/base/Reports.h"
#include "engine/scene/Image.h"
#include "engine/scene/ImageLimits.h"
#include "engine/raster/Raster.h"

namespace {

// The 32-bit pixel at (x, y) after loading and converting, or null.
uint32_t* pixelFor(Image* image, int x, int y) {
    // The image is loaded on first use and converted to 32 bits before a pixel is addressed, so
    // even a read turns an 8-bit image into a 32-bit one.
    if (!image || !image->ensureLoaded()) return nullptr;
    image->convertTo32();
    return image->pixelAt(x, y);
}

void setChannel(Image* image, int x, int y, int channel, float value) {
    if (uint32_t* p = pixelFor(image, x, y)) {
        image->touch();
        // The pixel is laid out as B in bits 0-7, G in 8-15, R in 16-23 and A in 24-31. For red
        // (channel 2) the shift is 16, so only bits 16-23 are cleared and replaced.
        const int shift = 8 * channel;
        *p = (*p & ~(0xFFu << shift)) | (static_cast<uint32_t>(channelByte(value)) << shift);
    }
}

float getChannel(Image* image, int x, int y, int channel) {
    // The constant is about 1/255, so byte 255 reads as 1.0 and byte 128 reads as about 0.502.
    if (uint32_t* p = pixelFor(image, x, y)) return static_cast<float>((*p >> (8 * channel)) & 0xFFu) * 0.003921569f;
    return 0.0f;
}

}  // namespace

// Fails for a null image or one that cannot load. Unlike the per-pixel calls, it leaves the bit
// depth as it is.
bool Engine::imageLock(Image* image) {
    if (!image || !image->ensureLoaded()) return false;
    // A lock is taken to write: what was drawn of the image is stale from here on.
    image->touch();
    image->locked_ = true;
    return true;
}

void Engine::imageUnlock(Image* image) {
    if (!image) return;
    // Touching again on unlock makes writes done while locked count as changes. This also works on
    // an image that never loaded.
    image->touch();
    image->locked_ = false;
}

void Engine::imageSetPixel(Image* image, int x, int y, float r, float g, float b, float a) {
    if (uint32_t* p = pixelFor(image, x, y)) {
        // The channels are packed in the same order setChannel uses.
        image->touch();
        *p = static_cast<uint32_t>(channelByte(b)) | (static_cast<uint32_t>(channelByte(g)) << 8) |
             (static_cast<uint32_t>(channelByte(r)) << 16) | (static_cast<uint32_t>(channelByte(a)) << 24);
    }
}

void Engine::imageSetPixelR(Image* image, int x, int y, float r) { setChannel(image, x, y, 2, r); }
void Engine::imageSetPixelG(Image* image, int x, int y, float g) { setChannel(image, x, y, 1, g); }
void Engine::imageSetPixelB(Image* image, int x, int y, float b) { setChannel(image, x, y, 0, b); }
void Engine::imageSetPixelA(Image* image, int x, int y, float a) { setChannel(image, x, y, 3, a); }
float Engine::imageGetPixelR(Image* image, int x, int y) { return getChannel(image, x, y, 2); }
float Engine::imageGetPixelG(Image* image, int x, int y) { return getChannel(image, x, y, 1); }
float Engine::imageGetPixelB(Image* image, int x, int y) { return getChannel(image, x, y, 0); }
float Engine::imageGetPixelA(Image* image, int x, int y) { return getChannel(image, x, y, 3); }

uint8_t* Engine::imageGetPixels(Image* image) {
    if (!image || !image->ensureLoaded()) return nullptr;
    // The caller may write through the pointer at any time until the next draw.
    image->touch();
    // No conversion happens here, so an 8-bit image hands out its palette area rather than 32-bit
    // pixels.
    return reinterpret_cast<uint8_t*>(image->pixels());
}

uint8_t* Engine::imageGetPalette(Image* image) {
    if (!image || !image->ensureLoaded()) return nullptr;
    image->touch();
    // This loads and touches the image like imageGetPixels, but answers the image's indices
    // buffer.
    return image->indices();
}

void Engine::imageClear(Image* image, float r, float g, float b, float a) {
    if (!image || !image->ensureLoaded()) return;
    const uint32_t colour = static_cast<uint32_t>(channelByte(b)) | (static_cast<uint32_t>(channelByte(g)) << 8) |
                            (static_cast<uint32_t>(channelByte(r)) << 16) |
                            (static_cast<uint32_t>(channelByte(a)) << 24);
    uint32_t* p = image->pixels();
    // An image with no pixel buffer is left untouched and is not marked as changed.
    if (!p) return;
    image->touch();
    // A 32-bit image has width x height pixels; an 8-bit one has its 256 palette entries there.
    const size_t n = image->bitDepth() == 8 ? 256u : static_cast<size_t>(image->width()) * image->height();
    for (size_t i = 0; i < n; ++i) p[i] = colour;
}

// Each of these three getters loads the image first and answers 0 for a null image or a failed
// load.
int Engine::imageGetWidth(Image* image) { return image && image->ensureLoaded() ? image->width() : 0; }
int Engine::imageGetHeight(Image* image) { return image && image->ensureLoaded() ? image->height() : 0; }
int Engine::imageGetBitDepth(Image* image) { return image && image->ensureLoaded() ? image->bitDepth() : 0; }

void Engine::imageSetWidth(Image* image, int width) {
    // The other side is kept as image->height() reports it; the image is not loaded first.
    if (image) imageSetSize(image, width, image->height());
}

void Engine::imageSetHeight(Image* image, int height) {
    if (image) imageSetSize(image, image->width(), height);
}

void Engine::imageSetSize(Image* image, int width, int height) {
    if (!image) return;
    // A negative side is an empty one.
    width = width < 0 ? 0 : width;
    height = height < 0 ? 0 : height;
    // The size is checked against the limits before setSize is called, so an oversized request
    // never reaches the image and is only reported.
    if (!imageSizeAllowed(width, height)) {
        debugPrint("imageSetSize: %d x %d is larger than an image may be (%d a side, %lld pixels); the image is kept "
                   "as it was.",
                   width, height, kMaxImageSide, static_cast<long long>(kMaxImagePixels));
        return;
    }
    // When setSize fails, the failure is reported as a lack of memory and the image keeps its old
    // size.
    if (!image->setSize(width, height))
        debugPrint("imageSetSize: no memory for %d x %d pixels; the image is kept as it was.", width, height);
}

void Engine::imageSoftenAlpha(Image* image) {
    // Nothing happens for a null image or one that fails to load.
    if (image && image->ensureLoaded()) image->softenAlpha();
}

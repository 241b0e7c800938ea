// Image: lazy loading, sharing, pixel conversion, soften and rotated copies.
#include "engine/scene/Image.h"
#include "engine/scene/ImageLimits.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "engine/base/Reports.h"
#include "engine/files/ResourcePaths.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/SceneState.h"

// Stamps start at 1, because fetch_add answers the value before the addition, so no block ever has
// stamp 0, the value Image::stamp() gives for an image without pixels.
uint64_t PixelBlock::nextStamp() {
    // Blocks are made on the main thread and on loading workers alike.
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

Image::Image(SceneHost* host) : Resource(host) {}

Image::~Image() = default;

// This drops only this image's reference to the block, so other images sharing it keep their
// pixels. The file name stays, but with nothing pending ensureLoaded will not load it again.
void Image::clear() {
    block_.reset();
    width_ = 0;
    height_ = 0;
    bitDepth_ = 0;
    locked_ = false;
    owns_ = false;
    loaded_ = false;
    loadPending_ = false;
}

// Sizes are kept in 16 bits; setSize's limit of 16384 per side fits. Callers set owns_ and loaded_
// themselves.
void Image::adopt(std::shared_ptr<PixelBlock> block, int width, int height, int depth) {
    block_ = std::move(block);
    width_ = static_cast<uint16_t>(width);
    height_ = static_cast<uint16_t>(height);
    bitDepth_ = static_cast<uint8_t>(depth);
}

// A null name becomes empty and longer names are cut to 255 bytes. The old pixels remain until the
// next ensureLoaded loads the new file.
void Image::setFileName(const char* name) {
    std::snprintf(fileName_, sizeof fileName_, "%s", name ? name : "");
    loaded_ = false;
    loadPending_ = true;
}

// The load is tried at most once per setFileName, because load clears the pending flag first. A
// failed load then answers false until a new name is set.
bool Image::ensureLoaded() {
    if (!loaded_ && loadPending_) load();
    return loaded_ && block_ != nullptr;
}

void Image::load() {
    loadPending_ = false;
    if (host_) {
        // An image of the scene already loaded from an equal name lends its block, so the file is
        // read only once and both images share pixels.
        const PtrArray& images = host_->scene().images;
        for (int32_t i = 0; i < images.count(); ++i) {
            Image* other = images.get<Image>(i);
            if (other != this && other->loaded_ && namesEqual(other->fileName_, fileName_)) {
                copyFrom(*other, false);
                return;
            }
        }
    }
    std::string path;
    std::vector<uint8_t> bytes;
    // On a read failure the error names the resolved path, and the image stays unloaded.
    if (!readTyped(ResourceKind::Image, fileName_, bytes, path)) {
        showError("Unable to open image %s", path.c_str());
        return;
    }
    TgaImage tga;
    if (!readTga(bytes.data(), bytes.size(), fileName_, tga)) return;
    adopt(tga.block, tga.width, tga.height, tga.bitDepth);
    owns_ = true;
    loaded_ = true;
    // Palette images are widened at once, so a loaded image is 32-bit unless that allocation
    // fails.
    if (bitDepth_ == 8) convertTo32();
}

uint32_t* Image::pixelAt(int x, int y) {
    if (bitDepth_ != 32 || x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    if (!block_) return nullptr;
    // For a 4 x 3 image, (2, 1) is index 6; a block shorter than the size answers null instead.
    const size_t i = static_cast<size_t>(y) * width_ + static_cast<size_t>(x);
    return i < block_->pixels.size() ? &block_->pixels[i] : nullptr;
}

bool Image::setSize(int width, int height) {
    width = width < 0 ? 0 : width;
    height = height < 0 ? 0 : height;
    // A rejected size or allocation returns before adopt, so the old block and size stay.
    if (!imageSizeAllowed(width, height)) return false;
    auto block = std::make_shared<PixelBlock>();
    if (!block->pixels.allocate(static_cast<size_t>(width) * static_cast<size_t>(height))) return false;
    adopt(std::move(block), width, height, 32);
    owns_ = true;
    loaded_ = true;
    return true;
}

void Image::convertTo32() {
    if (bitDepth_ != 8 || !block_) return;
    // A new block: an image sharing the 8-bit one keeps what it has.
    auto block = std::make_shared<PixelBlock>();
    const size_t count = static_cast<size_t>(width_) * height_;
    // Left as it was when the memory cannot be had.
    if (!block->pixels.allocate(count)) return;
    const PixelArray<uint32_t>& palette = block_->pixels;
    const PixelArray<uint8_t>& idx = block_->indices;
    for (size_t i = 0; i < count && i < idx.size(); ++i) {
        // Indices past the palette give 0.
        const uint32_t c = idx[i] < palette.size() ? palette[idx[i]] : 0u;
        block->pixels[i] = c == kTransparentGreen ? 0u : c;
    }
    block_ = std::move(block);
    bitDepth_ = 32;
    owns_ = true;
}

void Image::copyFrom(Image& source, bool deep) {
    if (&source == this) return;
    source.ensureLoaded();
    // A deep copy gets its own block with a new stamp. A shallow copy shares the block, so writes
    // through either image show in both.
    if (deep) {
        adopt(source.block_ ? std::make_shared<PixelBlock>(*source.block_) : nullptr, source.width_,
              source.height_, source.bitDepth_);
        owns_ = true;
    } else {
        adopt(source.block_, source.width_, source.height_, source.bitDepth_);
        owns_ = false;
    }
    loaded_ = true;
    loadPending_ = false;
}

void Image::rotatedCopyFrom(Image& source, float degrees) {
    if (&source == this) return;
    source.ensureLoaded();
    // This changes the source too, when it was 8-bit.
    source.convertTo32();
    const int w = source.width_;
    const int h = source.height_;
    // The side is the truncated diagonal, e.g. 5 for a 4 x 3 source.
    int d = static_cast<int>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h));
    if (d > kMaxSquareSide) d = kMaxSquareSide;  // the largest square an image can be; the corners are cut
    // Keep a reference: the source's pixels stay alive while we read them.
    const std::shared_ptr<PixelBlock> src = source.block_;
    if (!setSize(d, d)) return;
    const float a = degrees * 0.017453292f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    uint32_t* out = pixels();
    const bool haveSource = src && src->pixels.size() >= static_cast<size_t>(w) * h;
    for (int j = 0; j < d; ++j) {
        const float Y = static_cast<float>(j) - static_cast<float>(d) / 2.0f;
        for (int i = 0; i < d; ++i) {
            const float X = static_cast<float>(i) - static_cast<float>(d) / 2.0f;
            // Each output pixel's offset from the square's centre is rotated into source space and
            // truncated to the nearest source pixel below. With 0 degrees, 4 x 3 into 5 x 5,
            // output (0, 0) maps to (-0.5, -1) and stays 0.
            const float sx = static_cast<float>(w) / 2.0f + X * c - Y * s;
            const float sy = static_cast<float>(h) / 2.0f + X * s + Y * c;
            uint32_t v = 0;
            if (haveSource && sx >= 0.0f && sx < static_cast<float>(w) && sy >= 0.0f && sy < static_cast<float>(h))
                v = src->pixels[static_cast<size_t>(static_cast<int>(sy)) * w + static_cast<size_t>(static_cast<int>(sx))];
            out[static_cast<size_t>(j) * d + static_cast<size_t>(i)] = v;
        }
    }
    owns_ = true;
}

void Image::softenAlpha() {
    convertTo32();
    // The stamp changes even when the image is too small to soften.
    touch();
    uint32_t* px = pixels();
    if (!px || width_ < 3 || height_ < 3) return;
    // Sums read the untouched copy, so softened pixels do not feed their neighbours. Border rows
    // and columns keep their alpha.
    const std::vector<uint32_t> before(px, px + static_cast<size_t>(width_) * height_);
    const int w = width_;
    for (int y = 1; y + 1 < height_; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            unsigned sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) sum += before[static_cast<size_t>(y + dy) * w + (x + dx)] >> 24;
            uint32_t& p = px[static_cast<size_t>(y) * w + x];
            // Colour bits are kept. For example, five neighbours at alpha 255 and four at 0 give
            // 1275 / 9 = 141.
            p = (p & 0x00FFFFFFu) | ((sum / 9) << 24);
        }
}

// The engine's pixel resource: 32-bit blue-green-red-alpha pixels, or 8-bit indices with a
// 256-entry palette, loaded lazily from a TGA file. Images of the same file share one
// reference-counted pixel block, so either may be released first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/PixelArray.h"
#include "engine/scene/Resource.h"

// One allocation of pixels: for a 32-bit image width x height pixels; for an 8-bit image the
// 256-entry palette in `pixels` and width x height bytes in `indices`. Its stamp is new with every
// block (a copy included) and every touch, and never given twice in a run: a frame that drew the
// same stamp drew the same pixels.
struct PixelBlock {
    PixelBlock() : stamp(nextStamp()) {}
    PixelBlock(const PixelBlock& other) : pixels(other.pixels), indices(other.indices), stamp(nextStamp()) {}
    PixelBlock& operator=(const PixelBlock&) = delete;
    // Whoever may have written the pixels says so.
    void touch() { stamp = nextStamp(); }
    static uint64_t nextStamp();

    PixelArray<uint32_t> pixels;
    PixelArray<uint8_t> indices;
    uint64_t stamp;
};

class Image : public Resource {
public:
    static constexpr int kFileNameBytes = 256;
    // Opaque pure green: the transparent palette entry.
    static constexpr uint32_t kTransparentGreen = 0xFF00FF00u;

    explicit Image(SceneHost* host);
    ~Image() override;

    int getType() override { return kTypeImage; }
    void clear() override;

    // Loads now when a file name is pending; false when the image has no usable pixels.
    bool ensureLoaded();
    void setFileName(const char* name);
    const char* fileName() const { return fileName_; }

    // Fresh 32-bit pixels of the new size, all 0. False, with the image kept as it was, when the
    // size is beyond the image limits or its memory cannot be had.
    [[nodiscard]] bool setSize(int width, int height);
    // 8-bit images become 32-bit, the transparent green turning into 0.
    void convertTo32();
    void copyFrom(Image& source, bool deep);
    // The source turned about its centre by `degrees`, into a square of its diagonal.
    void rotatedCopyFrom(Image& source, float degrees);
    void softenAlpha();

    // Null when the image has no pixels.
    uint32_t* pixels() const { return block_ && !block_->pixels.empty() ? block_->pixels.data() : nullptr; }
    uint8_t* indices() const { return block_ && !block_->indices.empty() ? block_->indices.data() : nullptr; }
    // The pixel at (x, y) of a 32-bit image, or null when outside or absent.
    uint32_t* pixelAt(int x, int y);

    int width() const { return width_; }
    int height() const { return height_; }
    int bitDepth() const { return bitDepth_; }
    bool isLoaded() const { return loaded_; }
    bool sharesPixelsWith(const Image& other) const { return block_ && block_ == other.block_; }
    // Stands for the pixels as they are now (see PixelBlock); 0 without pixels.
    uint64_t stamp() const { return block_ ? block_->stamp : 0; }
    // The pixels may have been written through pixels() or pixelAt(): the next frame draws them anew.
    void touch() {
        if (block_) block_->touch();
    }

    bool locked_ = false;

private:
    void load();
    void adopt(std::shared_ptr<PixelBlock> block, int width, int height, int depth);

    uint16_t width_ = 0;
    uint16_t height_ = 0;
    uint8_t bitDepth_ = 0;
    std::shared_ptr<PixelBlock> block_;
    bool owns_ = false;
    bool loaded_ = false;
    bool loadPending_ = false;
    char fileName_[kFileNameBytes] = {};
};

// The TGA reader: the header's width (offset 12), height (14) and bits per pixel (16); rows are
// stored bottom first and no identification field is expected. 32 and 24 bits give 32-bit pixels,
// 8 bits a palette of 256 blue-green-red entries and indices. Answers false, with a debug line,
// when the data is shorter than the header or than the pixels it announces.
struct TgaImage {
    int width = 0;
    int height = 0;
    int bitDepth = 0;  // 32, or 8 for palette and indices; 0 when the depth is not one we read
    std::shared_ptr<PixelBlock> block;
};
bool readTga(const uint8_t* data, size_t size, const char* name, TgaImage& out);

// The sprite: a shape that shows one image out of a list of frames, loaded from a ".spr"
// description or made of the single image of the same name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/Shape.h"

class Image;

// Frame images a sprite created. Shallow copies hold the same set, so the images live until the
// last sprite that shows them lets go.
struct FrameSet {
    FrameSet() = default;
    FrameSet(const FrameSet&) = delete;
    FrameSet& operator=(const FrameSet&) = delete;
    ~FrameSet();
    std::vector<Image*> images;
};

class Sprite : public Shape {
public:
    static constexpr int kFileNameBytes = 256;

    explicit Sprite(SceneHost* host);
    ~Sprite() override;

    int getType() override { return kTypeSprite; }
    void clear() override;
    void draw() override;

    // Stores the name and loads at once from "/sprites/<name>.spr" or the image of that name.
    void load(const char* name);
    // Reads a pending file; false when the sprite has nothing to read and is not loaded.
    bool ensureLoaded();

    void createFrames(int count);
    void deleteFrames();
    void addFrame(Image* image);
    void removeFrame(Image* image);
    void setFrame(Image* image, int index);
    Image* frame(int index);
    int frameCount();
    // frames[trunc(|activeFrame|) mod count], or null without frames.
    Image* currentFrame();

    void copyFrom(Sprite& source, bool deep);
    // A deep copy whose frames are the source's turned by `degrees`.
    void rebuildFrom(Sprite& source, float degrees);

    const char* fileName() const { return fileName_; }

    float activeFrame_ = 0.0f;
    float mask_ = 0.0f;
    int32_t extra_ = 0;
    bool ownsFrames_ = false;
    bool loaded_ = false;
    bool loadPending_ = false;

private:
    void loadFile();
    void copyFields(const Sprite& source);
    Image* ownImage();

    std::vector<Image*> frames_;
    std::shared_ptr<FrameSet> owned_;
    char fileName_[kFileNameBytes] = {};
};

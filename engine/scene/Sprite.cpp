// Sprite: frames, loading, copies and drawing.
#include "engine/scene/Sprite.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/files/ResourcePaths.h"
#include "engine/scene/Image.h"
#include "engine/scene/SceneHost.h"
#include "engine/raster/Raster.h"

// The set owns its images: each is cleared and deleted once the last sprite holding the set lets
// it go.
FrameSet::~FrameSet() {
    for (Image* image : images) {
        image->clear();
        delete image;
    }
}

Sprite::Sprite(SceneHost* host) : Shape(host) {
    addPlug(&activeFrame_, "activeFrame");
    addPlug(&mask_, "mask");
}

Sprite::~Sprite() = default;

Image* Sprite::ownImage() {
    // The set is made on first need; each image made here belongs to it and is deleted with it.
    if (!owned_) owned_ = std::make_shared<FrameSet>();
    Image* image = new Image(host_);
    owned_->images.push_back(image);
    ownsFrames_ = true;
    return image;
}

void Sprite::clear() {
    // Frames, colour, mask and extra are reset; position, angle, scale and name are left as they
    // were.
    deleteFrames();
    for (float& c : color_) c = 1.0f;
    mask_ = 0.0f;
    extra_ = 0;
    ownsFrames_ = false;
    loaded_ = false;
    loadPending_ = false;
}

void Sprite::load(const char* name) {
    // The name is cut to kFileNameBytes - 1 characters.
    std::snprintf(fileName_, sizeof fileName_, "%s", name ? name : "");
    loadPending_ = true;
    loaded_ = false;
    ensureLoaded();
}

bool Sprite::ensureLoaded() {
    // loadFile clears loadPending_ and always sets loaded_, so a file is read at most once per
    // load, even when the read fails.
    if (!loaded_ && loadPending_) loadFile();
    return loaded_;
}

namespace {

// Whitespace-separated words of a description file.
class Tokens {
public:
    explicit Tokens(const std::vector<uint8_t>& bytes) : text_(bytes.begin(), bytes.end()) {}
    bool next(std::string& out) {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ >= text_.size()) return false;
        const size_t start = pos_;
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        out.assign(text_, start, pos_ - start);
        return true;
    }
    void readFloat(float& field) {
        std::string word;
        // A missing word leaves the field as it was; a word that is not a number gives 0 through
        // strtof.
        if (next(word)) field = std::strtof(word.c_str(), nullptr);
    }

private:
    std::string text_;
    size_t pos_ = 0;
};

}  // namespace

void Sprite::loadFile() {
    loadPending_ = false;
    std::string path;
    std::vector<uint8_t> bytes;
    // Without a description file the sprite has one frame, an owned image given the sprite's own
    // file name.
    if (!readTyped(ResourceKind::Sprite, fileName_, bytes, path)) {
        Image* image = ownImage();
        image->setFileName(fileName_);
        frames_.push_back(image);
        setName(fileName_);
        loaded_ = true;
        return;
    }
    Tokens t(bytes);
    std::string word;
    t.next(word);  // the sprite's own name in the file is not used
    // The sprite takes its file name as its object name, with digits appended when another object
    // already holds it.
    setName(fileName_);
    // Channels are read red, green, blue, alpha and stored blue first; a file ending early leaves
    // the missing ones at their current values.
    float r = color_[2], g = color_[1], b = color_[0], a = color_[3];
    // The file's fields come in this order: x, y, depth, angle, scaleX, scaleY, visible, the four
    // channels, the blend word, then frame names; offsets are never read.
    t.readFloat(posX_);
    t.readFloat(posY_);
    t.readFloat(depth_);
    t.readFloat(angle_);
    t.readFloat(scaleX_);
    t.readFloat(scaleY_);
    t.readFloat(visible_);
    t.readFloat(r);
    t.readFloat(g);
    t.readFloat(b);
    t.readFloat(a);
    color_[0] = b;
    color_[1] = g;
    color_[2] = r;
    color_[3] = a;
    if (t.next(word)) blend_ = parseBlendMode(word.c_str());
    // Each word after the blend word becomes one owned frame, named by that word.
    while (t.next(word)) {
        Image* image = ownImage();
        image->setFileName(word.c_str());
        frames_.push_back(image);
    }
    // Set even when the file lists no frames.
    ownsFrames_ = true;
    loaded_ = true;
}

void Sprite::createFrames(int count) {
    // Only reserves room and adds no frame, yet marks the sprite loaded, so ensureLoaded reads no
    // pending file afterwards, even for a count of 0.
    if (count > 0 && static_cast<size_t>(count) > frames_.capacity()) frames_.reserve(static_cast<size_t>(count));
    loaded_ = true;
}

void Sprite::deleteFrames() {
    // Frames added through addFrame are forgotten, not deleted; owned_.reset deletes the set only
    // when no other sprite shares it.
    frames_.clear();
    frames_.shrink_to_fit();
    owned_.reset();
    ownsFrames_ = false;
    activeFrame_ = 0.0f;
}

void Sprite::addFrame(Image* image) {
    if (!image) return;
    frames_.push_back(image);
    loaded_ = true;
}

void Sprite::removeFrame(Image* image) {
    // Every entry of the image is erased; the image itself is not deleted.
    std::erase(frames_, image);
}

void Sprite::setFrame(Image* image, int index) {
    if (!image || frames_.empty()) return;
    if (index < 0) return;
    // A negative index changes nothing and one past the end clamps to the last: with 3 frames,
    // index 7 replaces frame 2.
    const size_t i = static_cast<size_t>(index) >= frames_.size() ? frames_.size() - 1 : static_cast<size_t>(index);
    frames_[i] = image;
}

Image* Sprite::frame(int index) {
    ensureLoaded();
    if (frames_.empty() || index < 0) return nullptr;
    // The same clamp as setFrame: with 3 frames, index 7 answers frame 2, and a negative index
    // answers null.
    const size_t i = static_cast<size_t>(index) >= frames_.size() ? frames_.size() - 1 : static_cast<size_t>(index);
    return frames_[i];
}

int Sprite::frameCount() {
    ensureLoaded();
    return static_cast<int>(frames_.size());
}

Image* Sprite::currentFrame() {
    ensureLoaded();
    if (frames_.empty()) return nullptr;
    // With 4 frames, activeFrame -5.7 gives |−5.7| = 5.7, truncated to 5, and 5 mod 4 = 1; an
    // infinite or NaN value gives frame 0.
    const double whole = std::trunc(std::fabs(static_cast<double>(activeFrame_)));
    const double index = std::isfinite(whole) ? std::fmod(whole, static_cast<double>(frames_.size())) : 0.0;
    return frames_[static_cast<size_t>(index)];
}

void Sprite::draw() {
    Image* image = currentFrame();
    if (!image || !host_) return;
    // The blend routines and the scene's global colour are set on the host before the blit and
    // stay changed for whatever draws next.
    host_->selectRoutines(blend_);
    for (int c = 0; c < 4; ++c) host_->scene().globalColor[c] = world_.color[c];
    drawImage(host_->rasterTarget(), image, world_.matrix);
}

void Sprite::copyFields(const Sprite& source) {
    // Scale, angle, name and file name are not copied here.
    activeFrame_ = source.activeFrame_;
    std::memcpy(color_, source.color_, sizeof color_);
    mask_ = source.mask_;
    extra_ = source.extra_;
    depth_ = source.depth_;
    posX_ = source.posX_;
    posY_ = source.posY_;
    offsetX_ = source.offsetX_;
    offsetY_ = source.offsetY_;
    visible_ = source.visible_;
    blend_ = source.blend_;
}

void Sprite::copyFrom(Sprite& source, bool deep) {
    // A copy onto itself, or from a source with nothing loaded, leaves this sprite untouched.
    if (&source == this || !source.ensureLoaded()) return;
    // Hold the source's frame set while our own is let go: they may be the same set.
    const std::shared_ptr<FrameSet> keep = source.owned_;
    const std::vector<Image*> frames = source.frames_;
    deleteFrames();
    copyFields(source);
    if (deep) {
        for (Image* f : frames) {
            Image* image = ownImage();
            // Each image is copied into a new image owned by this sprite's fresh set.
            image->copyFrom(*f, true);
            frames_.push_back(image);
        }
    } else {
        // A shallow copy shares the source's frame list and set; ownsFrames_ false marks them as
        // the source's, while owned_ keeps the set alive.
        frames_ = frames;
        owned_ = keep;
        ownsFrames_ = false;
    }
    std::memcpy(fileName_, source.fileName_, sizeof fileName_);
    loaded_ = true;
    // loaded_ being true keeps ensureLoaded from reading the copied file name.
    loadPending_ = true;
}

void Sprite::rebuildFrom(Sprite& source, float degrees) {
    if (&source == this || !source.ensureLoaded()) return;
    const std::shared_ptr<FrameSet> keep = source.owned_;
    const std::vector<Image*> frames = source.frames_;
    deleteFrames();
    copyFields(source);
    for (Image* f : frames) {
        Image* image = ownImage();
        // The rebuild always makes new owned images, each holding a source frame turned by
        // degrees.
        image->rotatedCopyFrom(*f, degrees);
        frames_.push_back(image);
    }
    std::memcpy(fileName_, source.fileName_, sizeof fileName_);
    loaded_ = true;
    loadPending_ = true;
}

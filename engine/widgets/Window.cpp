// Window node: hit rectangle, content drawing and the sprites a widget owns.
#include "engine/widgets/Window.h"

#include <string>
#include <vector>

#include "engine/files/ResourcePaths.h"
#include "engine/scene/Image.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/WidgetFile.h"

Window::Window(SceneHost* host) : Shape(host) {}

// Deletes only the sprites made through makeSprite; the content node and sprites handed in stay
// with their owners.
Window::~Window() { releaseMade(); }

// Made sprites and the enabled flag are left as they are.
void Window::clear() {
    width_ = 0;
    height_ = 0;
    content_ = nullptr;
}

void Window::forgetLink(Resource* gone) {
    if (content_ == gone) content_ = nullptr;
    // A made sprite may have been handed an engine image as a frame.
    if (gone && gone->getType() == kTypeImage)
        for (Sprite* s : made_) s->removeFrame(static_cast<Image*>(gone));
}

void Window::draw() {
    if (content_) content_->draw();
}

// The name is set before reading, so a missing file still leaves the requested name. The parse
// result is not checked: apply always runs, with defaults for any field the file lacked, and
// applyPlacement may rename the widget to the name in the file.
void Window::load(const char* name) {
    setName(name);
    std::vector<uint8_t> bytes;
    std::string path;
    if (!readTyped(ResourceKind::Ui, name, bytes, path)) return;
    WidgetFile file;
    parseWidgetFile(bytes.data(), bytes.size(), fileKind(), file);
    apply(file);
}

WidgetKind Window::fileKind() const { return WidgetKind::Button; }

// Runs only when all seven floats were read, in the order of WidgetFile::placement. The visibility
// flag is taken as a float.
void Window::applyPlacement(const WidgetFile& file) {
    if (!file.name.empty()) setName(file.name.c_str());
    if (!file.placed) return;
    float* fields[7] = {&posX_, &posY_, &depth_, &angle_, &scaleX_, &scaleY_, &visible_};
    for (int i = 0; i < 7; ++i) *fields[i] = file.placement[i];
}

// Example: a translation x of 100, width 50 and scaleX 2 give a right edge of 200. Points from x
// 101 to 199 are inside; 100 and 200 are not.
bool Window::contains(int x, int y) const {
    const int left = static_cast<int>(world_.matrix.m[12]);
    const int top = static_cast<int>(world_.matrix.m[13]);
    const int right = left + static_cast<int>(static_cast<float>(width_) * scaleX_);
    const int bottom = top + static_cast<int>(static_cast<float>(height_) * scaleY_);
    return left < x && x < right && top < y && y < bottom;
}

int Window::localX(int x) const { return x - static_cast<int>(world_.matrix.m[12]); }

int Window::localY(int y) const { return y - static_cast<int>(world_.matrix.m[13]); }

// Only loaded and recorded; the caller decides where it hangs in the tree.
Sprite* Window::makeSprite(const char* name) {
    Sprite* s = new Sprite(host_);
    s->load(name);
    made_.push_back(s);
    return s;
}

// The sprite is not deleted here: a made one waits for releaseMade.
void Window::dropSprite(Sprite*& sprite) {
    if (!sprite) return;
    removeChild(sprite);
    sprite = nullptr;
}

// Each made sprite is detached from its parent before deletion so no node keeps a pointer to freed
// memory.
void Window::releaseMade() {
    for (Sprite* s : made_) {
        if (s->parent_) s->parent_->removeChild(s);
        // The last walk may have listed it; the list is rebuilt at the next walk.
        if (host_) host_->drawList().remove(s);
        s->clear();
        delete s;
    }
    made_.clear();
}

// Null when the widget has no host.
ScreenListener* Window::listener() const { return host_ ? host_->listener() : nullptr; }

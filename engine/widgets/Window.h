// The window node: the base of every widget, a shape with a size, a content node and an enabled
// flag, and the mouse and key operations the engine hands to widgets active for input.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Shape.h"

class Sprite;
class ScreenListener;
struct WidgetFile;
enum class WidgetKind : int;

class Window : public Shape {
public:
    explicit Window(SceneHost* host);
    ~Window() override;

    int getType() override { return kTypeWindow; }
    void clear() override;
    // The content node, and frames of that image in the sprites this widget made.
    void forgetLink(Resource* gone) override;
    // Shows the content node (none by default).
    void draw() override;

    virtual void mouseMove(int x, int y) {}
    virtual void leftPress(int x, int y) {}
    virtual void leftRelease(int x, int y) {}
    virtual void rightPress(int x, int y) {}
    virtual void rightRelease(int x, int y) {}
    virtual void keyDown(int key) {}
    virtual void keyUp(int key) {}
    virtual void character(int code) {}

    // Reads "/ui/<name>.aui" as this widget's kind; a file that cannot be read leaves an empty
    // widget named after the request.
    void load(const char* name);

    // Strictly inside the rectangle at the world translation, sized by width and height times the
    // widget's own scale: a point on any edge is outside.
    bool contains(int x, int y) const;
    // The point relative to the widget's world translation.
    int localX(int x) const;
    int localY(int y) const;

    void setWidth(uint32_t w) { width_ = w; }
    void setHeight(uint32_t h) { height_ = h; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    void setContent(Shape* content) { content_ = content; }
    Shape* content() const { return content_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

protected:
    // The kind the file is read as, and what the widget takes from it.
    virtual WidgetKind fileKind() const;
    virtual void apply(const WidgetFile& file) {}
    void applyPlacement(const WidgetFile& file);
    // A sprite loaded by name, owned by this widget and destroyed by releaseMade.
    Sprite* makeSprite(const char* name);
    // Takes the sprite out of the children; destroys it when this widget made it.
    void dropSprite(Sprite*& sprite);
    void releaseMade();
    ScreenListener* listener() const;
    // Blend 13 ("intensity") gives a disabled widget its greyed look.
    int lookBlend() const { return enabled_ ? blend_ : kDisabledBlend; }

    static constexpr int kDisabledBlend = 13;

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    Shape* content_ = nullptr;
    bool enabled_ = true;

private:
    std::vector<Sprite*> made_;
};

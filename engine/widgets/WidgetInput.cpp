// Input for widgets: which are active, and the operation each receives.
#include "engine/widgets/WidgetInput.h"

#include <functional>
#include <vector>

#include "engine/Engine.h"
#include "engine/widgets/Window.h"

namespace {

void forEachActive(Engine& engine, const std::function<void(Window&)>& call) {
    Shape* root = engine.currentRoot_;
    if (!root) return;
    std::vector<Window*> active;
    for (int32_t i = 0; i < engine.scene_.widgets.count(); ++i) {
        Window* w = engine.scene_.widgets.get<Window>(i);
        if (w->world().inDrawList && root->isDescendant(w)) active.push_back(w);
    }
    for (Window* w : active)
        if (engine.scene_.widgets.contains(w)) call(*w);
}

}  // namespace

void widgetsMouseInput(Engine& engine, MouseKind kind, int x, int y) {
    forEachActive(engine, [kind, x, y](Window& w) {
        switch (kind) {
        case MouseKind::Move: w.mouseMove(x, y); break;
        case MouseKind::LeftPress: w.leftPress(x, y); break;
        case MouseKind::LeftRelease: w.leftRelease(x, y); break;
        case MouseKind::RightPress: w.rightPress(x, y); break;
        case MouseKind::RightRelease: w.rightRelease(x, y); break;
        }
    });
}

void widgetsKeyInput(Engine& engine, bool down, int key) {
    forEachActive(engine, [down, key](Window& w) {
        if (down)
            w.keyDown(key);
        else
            w.keyUp(key);
    });
}

void widgetsCharInput(Engine& engine, int code) {
    forEachActive(engine, [code](Window& w) { w.character(code); });
}

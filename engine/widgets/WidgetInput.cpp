// Input for widgets: which are active, and the operation each receives.
#include "engine/widgets/WidgetInput.h"

#include <functional>
#include <vector>

#include "engine/base/PtrArray.h"
#include "engine/scene/Shape.h"
#include "engine/widgets/Window.h"

namespace {

// The active widgets are collected before any call, because a call can release widgets from the
// list. Each one is checked again just before its call. A widget that becomes active during the
// pass is not called. A null root calls none.
void forEachActive(Shape* root, PtrArray& widgets, const std::function<void(Window&)>& call) {
    if (!root) return;
    std::vector<Window*> active;
    for (int32_t i = 0; i < widgets.count(); ++i) {
        Window* w = widgets.get<Window>(i);
        if (w->world().inDrawList && root->isDescendant(w)) active.push_back(w);
    }
    for (Window* w : active)
        if (widgets.contains(w)) call(*w);
}

}  // namespace

// A kind not listed in the switch reaches no widget.
void widgetsMouseInput(Shape* root, PtrArray& widgets, MouseKind kind, int x, int y) {
    forEachActive(root, widgets, [kind, x, y](Window& w) {
        switch (kind) {
        case MouseKind::Move: w.mouseMove(x, y); break;
        case MouseKind::LeftPress: w.leftPress(x, y); break;
        case MouseKind::LeftRelease: w.leftRelease(x, y); break;
        case MouseKind::RightPress: w.rightPress(x, y); break;
        case MouseKind::RightRelease: w.rightRelease(x, y); break;
        }
    });
}

// A key reaches every active widget, not only a focused one.
void widgetsKeyInput(Shape* root, PtrArray& widgets, bool down, int key) {
    forEachActive(root, widgets, [down, key](Window& w) {
        if (down)
            w.keyDown(key);
        else
            w.keyUp(key);
    });
}

void widgetsCharInput(Shape* root, PtrArray& widgets, int code) {
    forEachActive(root, widgets, [code](Window& w) { w.character(code); });
}

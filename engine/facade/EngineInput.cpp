// Engine facade: input switches, mouse position and capture, and the cursor sprite.
#include "engine/Engine.h"
#include "engine/base/Matrix.h"
#include "engine/raster/Raster.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "engine/widgets/WidgetInput.h"
#include "platform/Window.h"

void InputRoutes::textNodesChar(Engine& engine, int code) { ::textNodesChar(engine.scene_, code); }

void InputRoutes::widgetsMouse(Engine& engine, MouseKind kind, int x, int y) { widgetsMouseInput(engine.currentRoot_, engine.scene_.widgets, kind, x, y); }

void InputRoutes::widgetsKeyDown(Engine& engine, int key) { widgetsKeyInput(engine.currentRoot_, engine.scene_.widgets, true, key); }

void InputRoutes::widgetsKeyUp(Engine& engine, int key) { widgetsKeyInput(engine.currentRoot_, engine.scene_.widgets, false, key); }

void InputRoutes::widgetsChar(Engine& engine, int code) { widgetsCharInput(engine.currentRoot_, engine.scene_.widgets, code); }

InputRoutes* engineInputRoutes() {
    static InputRoutes routes;
    return &routes;
}

void Engine::setInputRoutes(InputRoutes* routes) { inputRoutes_ = routes; }

void Engine::enableInput() { inputEnabled_ = true; }

void Engine::disableInput() { inputEnabled_ = false; }

bool Engine::isInputEnabled() { return inputEnabled_; }

void Engine::setMouseX(int x) {
    POINT p;
    if (!GetMousePos(window_, &p)) return;
    SetMousePos(window_, x, p.y);
}

void Engine::setMouseY(int y) {
    POINT p;
    if (!GetMousePos(window_, &p)) return;
    SetMousePos(window_, p.x, y);
}

int Engine::getMouseX() {
    POINT p;
    return GetMousePos(window_, &p) ? p.x : 0;
}

int Engine::getMouseY() {
    POINT p;
    return GetMousePos(window_, &p) ? p.y : 0;
}

void Engine::setCursorHotX(int x) { input_.hotX = x; }

void Engine::setCursorHotY(int y) { input_.hotY = y; }

int Engine::getCursorX() { return static_cast<int>(input_.cursorX); }

int Engine::getCursorY() { return static_cast<int>(input_.cursorY); }

void Engine::setCursor(Sprite* sprite) { input_.cursor = sprite; }

Sprite* Engine::getCursor() { return input_.cursor; }

void Engine::showCursor() { input_.cursorShown = true; }

void Engine::hideCursor() { input_.cursorShown = false; }

void Engine::captureMouse() {
    input_.captured = true;
    input_.capturedX = getMouseX();
    input_.capturedY = getMouseY();
}

void Engine::releaseMouse() { input_.captured = false; }

void Engine::setMouseFlag(bool flag) { input_.mouseFlag = flag; }

bool Engine::isLeftButtonDown() { return input_.leftDown; }

bool Engine::isRightButtonDown() { return input_.rightDown; }

// Both run every frame: they move the count only as far as the state asks, so it never drifts.
void Engine::showSystemCursor() {
    while (CursorDisplayCount() < 1) ShowCursor(true);
}

void Engine::hideSystemCursor() {
    // The system shows its cursor while the count is 0 or more, so hiding goes below 0.
    while (CursorDisplayCount() >= 0) ShowCursor(false);
}

void Engine::placeCursor() {
    if (!input_.cursor) return;
    const int baseX = input_.captured ? input_.capturedX : getMouseX();
    const int baseY = input_.captured ? input_.capturedY : getMouseY();
    const Sprite& s = *input_.cursor;
    input_.cursorX = static_cast<float>(baseX) + s.offsetX_ + s.posX_ + static_cast<float>(input_.hotX);
    input_.cursorY = static_cast<float>(baseY) + s.offsetY_ + s.posY_ + static_cast<float>(input_.hotY);
}

void Engine::drawCursor() {
    if (!input_.cursor) {
        showSystemCursor();
        return;
    }
    const int x = getMouseX();
    const int y = getMouseY();
    if (GetFocus() == window_ && x >= 0 && x < displayWidth_ && y >= 0 && y < displayHeight_)
        hideSystemCursor();
    else
        showSystemCursor();
    if (!input_.cursorShown) return;
    setGlobalColor(1.0f, 1.0f, 1.0f, 1.0f);
    selectRasterRoutines(1);
    if (!inputEnabled_) return;
    if (Image* frame = input_.cursor->currentFrame())
        drawImage(rasterTarget(), frame, Matrix4::translation(input_.cursorX, input_.cursorY, 0.0f));
}

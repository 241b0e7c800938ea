// Engine facade: input switches, mouse position and capture, and the cursor sprite.
#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/base/Matrix.h"
#include "engine/raster/Raster.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "engine/widgets/WidgetInput.h"
#include "platform/Window.h"

void InputRoutes::textNodesChar(Engine& engine, int code) { ::textNodesChar(engine.state().scene_, code); }

void InputRoutes::widgetsMouse(Engine& engine, MouseKind kind, int x, int y) { widgetsMouseInput(engine.state().currentRoot_, engine.state().scene_.widgets, kind, x, y); }

void InputRoutes::widgetsKeyDown(Engine& engine, int key) { widgetsKeyInput(engine.state().currentRoot_, engine.state().scene_.widgets, true, key); }

void InputRoutes::widgetsKeyUp(Engine& engine, int key) { widgetsKeyInput(engine.state().currentRoot_, engine.state().scene_.widgets, false, key); }

void InputRoutes::widgetsChar(Engine& engine, int code) { widgetsCharInput(engine.state().currentRoot_, engine.state().scene_.widgets, code); }

InputRoutes* engineInputRoutes() {
    static InputRoutes routes;
    return &routes;
}

void Engine::setInputRoutes(InputRoutes* routes) { state_->inputRoutes_ = routes; }

// A screen turns its input off for a change (a fade, a panel, an effect) and on once it shows:
// each is a change of screen for the clicks.
void Engine::enableInput() {
    if (!state_->inputEnabled_) state_->clicks_.screenChanged(state_->framesShown_);
    state_->inputEnabled_ = true;
}

void Engine::disableInput() {
    if (state_->inputEnabled_) state_->clicks_.screenChanged(state_->framesShown_);
    state_->inputEnabled_ = false;
}

bool Engine::isInputEnabled() { return state_->inputEnabled_; }

void Engine::setMouseX(int x) {
    POINT p;
    if (!GetMousePos(state_->window_, &p)) return;
    SetMousePos(state_->window_, x, p.y);
}

void Engine::setMouseY(int y) {
    POINT p;
    if (!GetMousePos(state_->window_, &p)) return;
    SetMousePos(state_->window_, p.x, y);
}

int Engine::getMouseX() {
    POINT p;
    return GetMousePos(state_->window_, &p) ? p.x : 0;
}

int Engine::getMouseY() {
    POINT p;
    return GetMousePos(state_->window_, &p) ? p.y : 0;
}

void Engine::setCursorHotX(int x) { state_->input_.hotX = x; }

void Engine::setCursorHotY(int y) { state_->input_.hotY = y; }

int Engine::getCursorX() { return static_cast<int>(state_->input_.cursorX); }

int Engine::getCursorY() { return static_cast<int>(state_->input_.cursorY); }

void Engine::setCursor(Sprite* sprite) { state_->input_.cursor = sprite; }

Sprite* Engine::getCursor() { return state_->input_.cursor; }

void Engine::showCursor() { state_->input_.cursorShown = true; }

void Engine::hideCursor() { state_->input_.cursorShown = false; }

void Engine::captureMouse() {
    state_->input_.captured = true;
    state_->input_.capturedX = getMouseX();
    state_->input_.capturedY = getMouseY();
}

void Engine::releaseMouse() { state_->input_.captured = false; }

void Engine::setMouseFlag(bool flag) { state_->input_.mouseFlag = flag; }

bool Engine::isLeftButtonDown() { return state_->input_.leftDown; }

bool Engine::isRightButtonDown() { return state_->input_.rightDown; }

// Both run every frame: they move the count only as far as the state asks, so it never drifts.
void Engine::showSystemCursor() {
    while (CursorDisplayCount() < 1) ShowCursor(true);
}

void Engine::hideSystemCursor() {
    // The system shows its cursor while the count is 0 or more, so hiding goes below 0.
    while (CursorDisplayCount() >= 0) ShowCursor(false);
}

void Engine::placeCursor() {
    if (!state_->input_.cursor) return;
    const int baseX = state_->input_.captured ? state_->input_.capturedX : getMouseX();
    const int baseY = state_->input_.captured ? state_->input_.capturedY : getMouseY();
    const Sprite& s = *state_->input_.cursor;
    state_->input_.cursorX = static_cast<float>(baseX) + s.offsetX_ + s.posX_ + static_cast<float>(state_->input_.hotX);
    state_->input_.cursorY = static_cast<float>(baseY) + s.offsetY_ + s.posY_ + static_cast<float>(state_->input_.hotY);
}

void Engine::drawCursor() {
    if (!state_->input_.cursor) {
        showSystemCursor();
        return;
    }
    const int x = getMouseX();
    const int y = getMouseY();
    const bool onDisplay = x >= 0 && x < state_->displayWidth_ && y >= 0 && y < state_->displayHeight_;
    if (GetFocus() == state_->window_ && onDisplay)
        hideSystemCursor();
    else
        showSystemCursor();
    // Off the display area the system cursor stands for the game's: a window that shows the frame
    // scaled has bars beside it, where the sprite would show cut at the frame's edge beside it.
    if (!state_->input_.cursorShown || !onDisplay) return;
    setGlobalColor(1.0f, 1.0f, 1.0f, 1.0f);
    selectRasterRoutines(1);
    if (!state_->inputEnabled_) return;
    if (Image* frame = state_->input_.cursor->currentFrame())
        drawImage(rasterTarget(), frame, Matrix4::translation(state_->input_.cursorX, state_->input_.cursorY, 0.0f));
}

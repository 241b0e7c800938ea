// The engine's input state (buttons, mouse capture, cursor sprite) and the routes by which the
// window procedure reaches the console, the editable text nodes and the widgets.
#pragma once

class Engine;
class Sprite;

// The five mouse messages the window procedure hands on, in the widgets' operation order.
enum class MouseKind { Move, LeftPress, LeftRelease, RightPress, RightRelease };

struct InputState {
    bool leftDown = false;
    bool rightDown = false;
    bool captured = false;
    int capturedX = 0;  // client position stored by captureMouse
    int capturedY = 0;
    Sprite* cursor = nullptr;
    int hotX = 0;
    int hotY = 0;
    // Off until the game shows it, like every field the engine's construction leaves alone.
    bool cursorShown = false;
    // The cursor transform is always a pure translation, so its x and y say all of it.
    float cursorX = 0.0f;
    float cursorY = 0.0f;
    bool mouseFlag = false;
};

// Each receiver besides the listener. The engine's own routes reach what exists of the engine
// (the editable text nodes); a console or widget layer installs a subclass that adds itself.
class InputRoutes {
public:
    virtual ~InputRoutes() = default;

    // The console's grave and tilde toggle; characters while it is open go to its line editor.
    virtual void consoleToggle(Engine& engine);
    virtual bool consoleIsOpen(Engine& engine);
    virtual void consoleChar(Engine& engine, int code);
    // Every text node whose editing is on, whether or not it lies under the current root.
    virtual void textNodesChar(Engine& engine, int code);
    // Every widget active for input (under the current root and in the last draw list), in the
    // widget list's order.
    virtual void widgetsMouse(Engine& engine, MouseKind kind, int x, int y);
    virtual void widgetsKeyDown(Engine& engine, int key);
    virtual void widgetsKeyUp(Engine& engine, int key);
    virtual void widgetsChar(Engine& engine, int code);
};

// The engine's own routes, used while no others are installed.
InputRoutes* engineInputRoutes();

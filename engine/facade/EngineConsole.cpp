// Engine facade: console operations, forwarded to the console built at the end of start-up, the
// host through which the console reaches the engine's operations, and the console's input routes.
#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/console/Console.h"
#include "engine/console/ConsoleHost.h"
#include "engine/facade/EngineServices.h"

namespace {

// Every call goes through the facade, as the console's own panel is made of ordinary nodes.
class EngineConsoleHost final : public ConsoleHost {
public:
    // The engine creates this host in createConsole and passes it to the console that the engine
    // owns, so the reference never outlives the engine.
    explicit EngineConsoleHost(Engine& engine) : e_(engine) {}

    // The console's panel is built from these calls, so its shapes, sprites, texts and images are
    // ordinary engine nodes, made and changed through the same facade as any game node.
    Shape* createShape() override { return e_.createShape(); }
    Sprite* createSprite() override { return e_.createSprite(); }
    Text* createText() override { return e_.createText(); }
    Image* createImage() override { return e_.createImage(); }
    Font* loadFont(const FixedString& name) override { return e_.loadFont(name); }
    void sceneSetRoot(Shape* root) override { e_.sceneSetRoot(root); }
    void sceneRestoreRoot() override { e_.sceneRestoreRoot(); }

    int displayWidth() override { return e_.getDisplayWidth(); }
    int displayHeight() override { return e_.getDisplayHeight(); }
    int fontLineHeight(Font* font) override { return e_.fontGetLineHeight(font); }

    void shapeSetPosX(Shape* shape, float x) override { e_.shapeSetPosX(shape, x); }
    void shapeSetPosY(Shape* shape, float y) override { e_.shapeSetPosY(shape, y); }
    void shapeSetDepth(Shape* shape, float depth) override { e_.shapeSetDepth(shape, depth); }
    void shapeSetVisible(Shape* shape, float visible) override { e_.shapeSetVisible(shape, visible); }
    float shapeGetVisible(Shape* shape) override { return e_.shapeGetVisible(shape); }
    void shapeSetBlendFunc(Shape* shape, int blend) override { e_.shapeSetBlendFunc(shape, blend); }
    void shapeSetColor(Shape* shape, float r, float g, float b, float a) override { e_.shapeSetColor(shape, r, g, b, a); }
    void shapeForceDraw(Shape* shape, bool on) override { e_.shapeForceDraw(shape, on); }

    void textSetFont(Text* text, Font* font) override { e_.textSetFont(text, font); }
    void textSetJustify(Text* text, int justify) override { e_.textSetJustify(text, justify); }
    void textSetText(Text* text, const FixedString& value) override { e_.textSetText(text, value); }
    FixedString textGetText(Text* text) override { return e_.textGetText(text); }

    void imageSetSize(Image* image, int width, int height) override { e_.imageSetSize(image, width, height); }
    // Engine::imageLock answers false for a null image or one that fails to load, but this
    // override returns nothing, so the console never receives that answer.
    void imageLock(Image* image) override { e_.imageLock(image); }
    void imageUnlock(Image* image) override { e_.imageUnlock(image); }
    // Null for a null image or one that fails to load; otherwise the engine marks the image
    // touched before handing out the pointer.
    uint8_t* imageGetPixels(Image* image) override { return e_.imageGetPixels(image); }
    void spriteAddFrame(Sprite* sprite, Image* image) override { e_.spriteAddFrame(sprite, image); }

    // This goes back through Engine::consolePrint, so a line reaches the console only while the
    // console is enabled and built.
    void consolePrint(const FixedString& line) override { e_.consolePrint(line); }
    bool executeCommand(const FixedString& line) override { return e_.executeCommand(line); }
    float frameDelta() override { return e_.getFrameDelta(); }
    // Read from the Engine class itself rather than through e_, unlike every other member here.
    const char* title() override { return Engine::kTitle; }
    const char* shortName() override { return e_.shortName(); }

private:
    Engine& e_;
};

}  // namespace

void Engine::consolePrint(const FixedString& line) {
    // Lines printed before createConsole runs, or while the console is disabled, are dropped
    // without a report.
    if (state_->consoleEnabled_ && console_) console_->print(line);
}

void Engine::showConsole() {
    // Show, hide, toggle and save check only that the console exists, not consoleEnabled_.
    if (console_) console_->show();
}

void Engine::hideConsole() {
    if (console_) console_->hide();
}

// A disabled console always reads as closed, whatever the console itself reports.
bool Engine::isConsoleVisible() { return state_->consoleEnabled_ && console_ && console_->isVisible(); }

void Engine::toggleConsole() {
    if (console_) console_->toggle();
}

void Engine::consoleOnChar(int code) {
    // Typed characters are dropped while the console is disabled.
    if (state_->consoleEnabled_ && console_) console_->onChar(code);
}

void Engine::consoleSave(const FixedString& name) {
    if (console_) console_->save(name);
}

void EngineServices::createConsole(Engine& engine) {
    // The enabled flag is read once here, from the engine state as it stands at this point in
    // start-up.
    engine.console_ = std::make_unique<Console>(std::make_unique<EngineConsoleHost>(engine), engine.state().consoleEnabled_);
    // create runs only after console_ is assigned, so any print the console makes through the host
    // while it builds its panel finds console_ set.
    engine.console_->create();
}

void Engine::drawStatsOverlay() {
    // No stats are updated while the console is disabled.
    if (state_->consoleEnabled_ && console_) console_->updateStats();
}

// Each route goes through the facade, so consoleIsOpen and consoleChar follow the enabled flag,
// but consoleToggle does not.
void InputRoutes::consoleToggle(Engine& engine) { engine.toggleConsole(); }

bool InputRoutes::consoleIsOpen(Engine& engine) { return engine.isConsoleVisible(); }

void InputRoutes::consoleChar(Engine& engine, int code) { engine.consoleOnChar(code); }

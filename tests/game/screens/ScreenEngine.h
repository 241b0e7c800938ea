// The recording engine extended with what screens use: loading window, listener, widgets, settings.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/FakeEngine.h"

// Records what the screens ask of the engine. Plain actions append a line to calls, and widget
// state is kept per node so tests can read it back. Queries answer the public fields.
class ScreenEngine : public FakeEngine {
public:
    ScreenEngine();
    ~ScreenEngine() override;

    // --- test controls ---
    double now = 0.0;
    // Returned as they stand by soundIsAvailable and musicIsAvailable, so a test can turn either
    // device off before a screen is built.
    bool soundAvailable = true;
    bool musicAvailable = true;
    // Pixels per character answered by fontGetTextWidth.
    int glyphWidth = 10;
    // What the loop does while it runs (run() itself only records that it ran).
    std::function<void()> whileRunning;

    // --- records ---
    std::vector<float> progress;
    // Tests compare it with a screen after show() to see which screen now gets the engine's
    // events, and call its onTick to drive the loop.
    ScreenListener* listener = nullptr;
    // Handed back by sceneGetRoot. The start-up test reads it after each tick to check that the
    // title's root is still the one in force.
    Shape* root = nullptr;
    // Widget state read back by node address. label and node let a test find a button by name and
    // name the buttons a menu shows.
    std::string label(const void* node) const;
    std::string textOf(const void* node) const;
    float sliderValue(const void* slider) const;
    bool checked(const void* box) const;
    bool enabled(const void* widget) const;
    Shape* node(const std::string& name) const;
    // The anim last started on a node.
    Anim* playing(const void* node) const;
    // Ends the node's anim and tells the listener, as the engine's loop would.
    void finish(ScreenListener& screen, Resource* node, int playIndex = 0);

    // The loaders below hand out objects the screens then address as nodes; createImage gives
    // none.
    Shape* createShape() override;
    void nodePlayAnimAt(Resource* node, Anim* anim, float rate) override;
    // No image is ever made or locked, so code that draws into images has nothing to work on here.
    Image* createImage() override { return nullptr; }
    bool imageLock(Image*) override { return false; }
    void spriteAddFrame(Sprite*, Image*) override {}
    Image* spriteGetFrameImage(Sprite*) override { return nullptr; }
    Text* loadText(const FixedString& name) override;
    Button* loadButton(const FixedString& name) override;
    Slider* loadSlider(const FixedString& name) override;
    Checkbox* loadCheckbox(const FixedString& name) override;
    Music* loadMusic(const FixedString& name) override;
    Sprite* loadCursor(const FixedString& name) override;
    void nodeSetName(Resource* node, const FixedString& name) override;
    void sceneSetRoot(Shape* root) override;
    void sceneRestoreRoot() override {}
    Shape* sceneGetRoot() override { return root; }
    void setListener(ScreenListener* l) override;
    void textSetText(Text* text, const FixedString& value) override;
    int fontGetTextWidth(Font* font, const FixedString& text) override;
    Sprite* buttonGetSprite1(Button*) override { return nullptr; }
    // Every window reports a width of 100 pixels, whatever window is asked about.
    int windowGetWidth(Window*) override { return 100; }
    void windowSetEnable(Window* window, bool enable) override;
    void sliderSetValue(Slider* slider, float value) override;
    float sliderGetValue(Slider* slider) override;
    void checkboxSetChecked(Checkbox* box, bool value) override;
    bool checkboxGetChecked(Checkbox* box) override;
    bool soundIsAvailable() override { return soundAvailable; }
    bool musicIsAvailable() override { return musicAvailable; }
    void soundSetMasterVolume(float v) override;
    void musicSetMasterVolume(float v) override;
    void musicPlay(Music* music) override;
    void setDisplayQuality(int q) override;
    void setFullscreen(bool f) override;
    void stop() override { note("stop"); }
    // Records the run, then calls whileRunning before returning. A test can tick the listener from
    // inside the loop, as the start-up test does four times.
    void run() override {
        note("run");
        if (whileRunning) whileRunning();
    }
    void runCatalogueSession() override { note("catalogue"); }
    void enableInput() override { note("input on"); }
    void disableInput() override { note("input off"); }
    void showCursor() override { note("cursor on"); }
    void showLoadWindow() override { note("load window"); }
    void hideLoadWindow() override { note("load window off"); }
    void setLoadText(const FixedString& text) override;
    // Each value is appended in call order, so a test can compare the whole loading sequence, such
    // as {0, 0.1, 0.2, 0.3, 0.6, 1.0}.
    void setLoadProgress(float p) override { progress.push_back(p); }
    void showWindow() override { note("show window"); }
    void clearScreen(float, float, float) override {}
    void resetTime() override {}
    // Answers the now field as it stands; tests step it by hand, for example to 0.01, 0.3 and
    // 0.52, to cross blink times.
    double time() override { return now; }
    void createVar(const FixedString& name, const FixedString& value, bool saved) override;
    bool getVarBool(const FixedString& name) override;
    int getVarInt(const FixedString& name) override;
    float getVarFloat(const FixedString& name) override;
    FixedString getVarString(const FixedString& name) override;
    // Settings keys match without regard to case, as in the engine's store.
    void setVar(const std::string& key, const std::string& value);
    std::string var(const std::string& key) const;
    void setVarBool(const FixedString& name, bool value) override;
    void setVarInt(const FixedString& name, int value) override;
    void setVarFloat(const FixedString& name, float value) override;
    void setVarString(const FixedString& name, const FixedString& value) override;

private:
    template <class T>
    T* own(const std::string& name);
    // Each recorded action becomes one line of calls, such as "run" or "load window off", which
    // tests search in order.
    void note(const std::string& line) { calls.push_back(line); }

    // Whatever is placed here is freed when the engine is destroyed, through its unique_ptr.
    std::vector<std::unique_ptr<Shape>> owned_;
    // These maps are keyed by address as const void*, so a node of any type can be looked up with
    // the same key.
    std::map<const void*, std::string> names_;
    std::map<const void*, std::string> texts_;
    std::map<const void*, float> sliders_;
    std::map<const void*, bool> checks_;
    std::map<const void*, bool> disabled_;
    std::map<const void*, Anim*> playing_;
};

// The screens' recording engine.
#include "engine/widgets/Button.h"
#include "engine/widgets/Checkbox.h"
#include "engine/widgets/Slider.h"
#include "game/screens/ScreenEngine.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "engine/scene/Shape.h"
#include "engine/text/TextNode.h"

ScreenEngine::ScreenEngine() = default;
// The owned nodes are destroyed here, before any other member or the base class is torn down.
ScreenEngine::~ScreenEngine() { owned_.clear(); }

// own builds a node on sceneHost(), keeps it alive in owned_ until the engine is destroyed, and
// records its name under its address for label and node.
template <class T>
T* ScreenEngine::own(const std::string& name) {
    auto node = std::make_unique<T>(&sceneHost());
    T* raw = node.get();
    owned_.push_back(std::move(node));
    names_[raw] = name;
    return raw;
}

// A recorded name comes first. Otherwise nameOf decides the label.
std::string ScreenEngine::label(const void* node) const {
    auto it = names_.find(node);
    return it != names_.end() ? it->second : nameOf(node);
}

std::string ScreenEngine::textOf(const void* node) const {
    auto it = texts_.find(node);
    return it == texts_.end() ? std::string() : it->second;
}

float ScreenEngine::sliderValue(const void* slider) const {
    auto it = sliders_.find(slider);
    // A slider that was never set reads -1, which sets it apart from a value of 0.
    return it == sliders_.end() ? -1.0f : it->second;
}

bool ScreenEngine::checked(const void* box) const {
    auto it = checks_.find(box);
    return it != checks_.end() && it->second;
}

bool ScreenEngine::enabled(const void* widget) const {
    auto it = disabled_.find(widget);
    // A widget counts as enabled unless windowSetEnable turned it off.
    return it == disabled_.end() || !it->second;
}

// This is a linear scan. When several nodes share a name, for example every createShape node is
// "shape", the first one in names_'s iteration order wins.
Shape* ScreenEngine::node(const std::string& name) const {
    for (const auto& [p, n] : names_)
        if (n == name) return static_cast<Shape*>(const_cast<void*>(p));
    return nullptr;
}

Anim* ScreenEngine::playing(const void* node) const {
    auto it = playing_.find(node);
    return it == playing_.end() ? nullptr : it->second;
}

void ScreenEngine::finish(ScreenListener& screen, Resource* node, int playIndex) {
    // If nothing was played on the node, anim is null, and the screen is still told that an anim
    // ended.
    Anim* anim = playing(node);
    finishAnim(node);
    screen.onAnimFinished(node, anim, playIndex);
}

void ScreenEngine::nodePlayAnimAt(Resource* node, Anim* anim, float rate) {
    // A later play on the same node replaces the earlier one, so playing reports the latest anim.
    if (node && anim) playing_[node] = anim;
    FakeEngine::nodePlayAnimAt(node, anim, rate);
}

Shape* ScreenEngine::createShape() { return own<Shape>("shape"); }
Text* ScreenEngine::loadText(const FixedString& name) { return own<Text>(narrowText(name)); }
Button* ScreenEngine::loadButton(const FixedString& name) {
    return own<Button>(narrowText(name));
}
Slider* ScreenEngine::loadSlider(const FixedString& name) {
    return own<Slider>(narrowText(name));
}
Checkbox* ScreenEngine::loadCheckbox(const FixedString& name) {
    return own<Checkbox>(narrowText(name));
}
Music* ScreenEngine::loadMusic(const FixedString& name) {
    // Each song is an owned node with its own address and name, so musicPlay can label it and
    // screens can compare song pointers.
    return reinterpret_cast<Music*>(own<Shape>(narrowText(name)));
}
Sprite* ScreenEngine::loadCursor(const FixedString& name) {
    // The cursor is only noted, and null is returned.
    note("cursor " + narrowText(name));
    return nullptr;
}

void ScreenEngine::nodeSetName(Resource* node, const FixedString& name) {
    // A new name replaces the one the node was loaded under.
    if (node) names_[node] = narrowText(name);
}

void ScreenEngine::sceneSetRoot(Shape* r) {
    // A null root is ignored and the previous root is kept.
    if (r) root = r;
}

void ScreenEngine::setListener(ScreenListener* l) {
    // The listener is copied into a public field so the tests can compare it.
    listener = l;
    Engine::setListener(l);
}

void ScreenEngine::textSetText(Text* text, const FixedString& value) {
    if (text) texts_[text] = narrowText(value);
    FakeEngine::textSetText(text, value);
}

// Every character is glyphWidth wide, so a 5-character string measures 5 * glyphWidth.
int ScreenEngine::fontGetTextWidth(Font*, const FixedString& text) { return text.length() * glyphWidth; }

void ScreenEngine::windowSetEnable(Window* window, bool enable) {
    // The map stores the opposite of enable, so a missing entry means enabled.
    if (window) disabled_[window] = !enable;
}

void ScreenEngine::sliderSetValue(Slider* slider, float value) {
    if (slider) sliders_[slider] = value;
}

// A null slider reads 0, while a non-null slider that was never set reads -1.
float ScreenEngine::sliderGetValue(Slider* slider) { return slider ? sliderValue(slider) : 0.0f; }

void ScreenEngine::checkboxSetChecked(Checkbox* box, bool value) {
    if (box) checks_[box] = value;
}

bool ScreenEngine::checkboxGetChecked(Checkbox* box) { return checked(box); }
void ScreenEngine::soundSetMasterVolume(float v) { note("sound master " + numberText(v)); }
void ScreenEngine::musicSetMasterVolume(float v) { note("music master " + numberText(v)); }
void ScreenEngine::musicPlay(Music* music) { note("music " + label(music)); }
void ScreenEngine::setDisplayQuality(int q) { note("quality " + std::to_string(q)); }
void ScreenEngine::setFullscreen(bool f) { note(std::string("fullscreen ") + (f ? "1" : "0")); }
void ScreenEngine::setLoadText(const FixedString& text) { note("load text " + narrowText(text)); }

namespace {
// Keys are lowercased, so "tutorialPlayed" and "TUTORIALPLAYED" name the same variable.
std::string folded(std::string key) {
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}
}  // namespace

void ScreenEngine::setVar(const std::string& key, const std::string& value) { vars[folded(key)] = value; }

std::string ScreenEngine::var(const std::string& key) const {
    auto it = vars.find(folded(key));
    // A missing variable reads as an empty string.
    return it == vars.end() ? std::string() : it->second;
}

void ScreenEngine::createVar(const FixedString& name, const FixedString& value, bool) {
    // emplace does not overwrite, so a value a test set before build survives the build's
    // createVar. The third parameter is ignored.
    vars.emplace(folded(narrowText(name)), narrowText(value));
}

// atoi turns "" and non-numbers into 0, so a missing variable reads as false or 0.
bool ScreenEngine::getVarBool(const FixedString& name) { return std::atoi(var(narrowText(name)).c_str()) != 0; }
int ScreenEngine::getVarInt(const FixedString& name) { return std::atoi(var(narrowText(name)).c_str()); }
// strtof parses "nan" as NaN and overflows "1e39" to infinity. An empty value reads as 0.
float ScreenEngine::getVarFloat(const FixedString& name) { return std::strtof(var(narrowText(name)).c_str(), nullptr); }
FixedString ScreenEngine::getVarString(const FixedString& name) { return FixedString(var(narrowText(name)).c_str()); }
// Booleans are stored as "1" or "0", so getVarBool reads them back.
void ScreenEngine::setVarBool(const FixedString& name, bool value) { setVar(narrowText(name), value ? "1" : "0"); }
void ScreenEngine::setVarInt(const FixedString& name, int value) { setVar(narrowText(name), std::to_string(value)); }
void ScreenEngine::setVarFloat(const FixedString& name, float value) { setVar(narrowText(name), numberText(value)); }
void ScreenEngine::setVarString(const FixedString& name, const FixedString& value) { setVar(narrowText(name), narrowText(value)); }

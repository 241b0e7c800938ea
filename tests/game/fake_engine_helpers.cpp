// The recording engine behind the game's unit tests.
#include "game/FakeEngine.h"

#include <cstdio>
#include <cstdlib>

#include "engine/anim/Anim.h"
#include "engine/emitter/Emitter.h"
#include "engine/text/Font.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"

FakeEngine::FakeEngine() = default;

// Records are emptied before the owned nodes are freed, so no record outlives the node whose
// address keys it.
FakeEngine::~FakeEngine() {
    records_.clear();
    nodes_.clear();
}

// Uses the map's operator[], so a node never seen before gets a default Record on its first write.
// The const queries below use find instead, and answer a fixed value for an unknown node without
// adding one.
FakeEngine::Record& FakeEngine::record(const void* node) { return records_[node]; }

// Builds a T on the scene host and keeps ownership in nodes_, so the pointer stays valid for the
// engine's life. A record is filed under that pointer with the given name. A size listed in
// spriteSizes under the same name is copied in: a test can set "ball" to {32, 16} before the game
// loads it, and spriteGetWidth then answers 32.
template <class T>
T* FakeEngine::make(const std::string& name) {
    auto node = std::make_unique<T>(&sceneHost());
    T* raw = node.get();
    nodes_.push_back(std::move(node));
    Record& r = record(raw);
    r.name = name;
    auto size = spriteSizes.find(name);
    if (size != spriteSizes.end()) r.size = size->second;
    return raw;
}

std::string FakeEngine::nameOf(const void* node) const {
    auto it = records_.find(node);
    // "?" marks a node the engine never made or named, so note lines stay readable for null or
    // foreign pointers.
    return it == records_.end() ? std::string("?") : it->second.name;
}

std::string FakeEngine::animOn(const void* node) const {
    auto it = records_.find(node);
    return it == records_.end() ? std::string() : it->second.anim;
}

float FakeEngine::animRateOn(const void* node) const {
    auto it = records_.find(node);
    return it == records_.end() ? 0.0f : it->second.rate;
}

// Stands for an animation running to its end: afterwards the node counts as not animated, and no
// "stop" line is noted.
void FakeEngine::finishAnim(const void* node) { record(node).anim.clear(); }

std::string FakeEngine::framesOf(const void* sprite) const {
    auto it = records_.find(sprite);
    return it == records_.end() ? std::string() : it->second.frames;
}

bool FakeEngine::isReleased(const void* node) const {
    auto it = records_.find(node);
    return it != records_.end() && it->second.released;
}

const void* FakeEngine::parentOf(const void* node) const {
    auto it = records_.find(node);
    return it == records_.end() ? nullptr : it->second.parent;
}

int FakeEngine::emitted(const void* emitter) const {
    auto it = records_.find(emitter);
    return it == records_.end() ? 0 : it->second.emitted;
}

std::vector<std::string> FakeEngine::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

Sprite* FakeEngine::createSprite() { return make<Sprite>("sprite"); }
Text* FakeEngine::createText() { return make<Text>("text"); }

Sprite* FakeEngine::loadSprite(const FixedString& name) {
    Sprite* s = make<Sprite>(narrowText(name));
    // A loaded sprite's frames are its name, and spriteCopy passes them on, so a test can tell
    // which file a copied sprite came from.
    record(s).frames = narrowText(name);
    return s;
}

Font* FakeEngine::loadFont(const FixedString& name) { return make<Font>(narrowText(name)); }
Anim* FakeEngine::loadAnim(const FixedString& name) { return make<Anim>(narrowText(name)); }

// Emitters are real shapes: the game moves them with the shape operations before it emits.
Emitter* FakeEngine::loadEmitter(const FixedString& name) { return make<Emitter>(narrowText(name)); }

// Sounds get no node object. Each load allocates a fresh Token only to give the sound a distinct
// address for its record, and this file never dereferences the pointer.
Sound* FakeEngine::loadSound(const FixedString& name) {
    tokens_.push_back(std::make_unique<Token>());
    Sound* s = reinterpret_cast<Sound*>(tokens_.back().get());
    record(s).name = narrowText(name);
    return s;
}

void FakeEngine::releaseSprite(Sprite* sprite) {
    if (!sprite) return;
    record(sprite).released = true;
    // Releases of sprites, anims and emitters are noted in calls; releases of fonts, texts and
    // sounds only set the flag.
    note("release " + nameOf(sprite));
}

void FakeEngine::releaseFont(Font* font) {
    if (font) record(font).released = true;
}

void FakeEngine::releaseAnim(Anim* anim) {
    if (!anim) return;
    record(anim).released = true;
    note("release " + nameOf(anim));
}

void FakeEngine::releaseText(Text* text) {
    if (text) record(text).released = true;
}

void FakeEngine::releaseEmitter(Emitter* emitter) {
    if (!emitter) return;
    record(emitter).released = true;
    note("release " + nameOf(emitter));
}

void FakeEngine::releaseSound(Sound* sound) {
    if (sound) record(sound).released = true;
}

// Both pointers are needed; if either is null, nothing is recorded or noted.
void FakeEngine::nodePlayAnimAt(Resource* node, Anim* anim, float rate) {
    if (!node || !anim) return;
    Record& r = record(node);
    r.anim = nameOf(anim);
    r.rate = rate;
    note("play " + r.anim + " on " + r.name + " at " + numberText(rate));
}

void FakeEngine::nodePlayAnim(Resource* node, Anim* anim) { nodePlayAnimAt(node, anim, 1.0f); }

void FakeEngine::nodeStopAnim(Resource* node) {
    if (!node) return;
    record(node).anim.clear();
    note("stop " + nameOf(node));
}

// Not const: asking about an unknown node creates an empty record for it, which then reads as not
// animated.
bool FakeEngine::nodeIsAnimated(Resource* node) { return node && !record(node).anim.empty(); }

void FakeEngine::shapeAddChild(Shape* shape, Shape* child) {
    // Only the child's parent is stored; the parent keeps no child list, so parentOf is the only
    // way to read the link.
    if (shape && child) record(child).parent = shape;
}

// deep is ignored: frames and size are copied the same way either way.
void FakeEngine::spriteCopy(Sprite* source, Sprite* destination, bool deep) {
    if (!source || !destination) return;
    Record& d = record(destination);
    const Record& s = record(source);
    d.frames = s.frames;
    d.size = s.size;
}

float FakeEngine::spriteGetWidth(Sprite* sprite) { return sprite ? record(sprite).size.first : 0.0f; }
float FakeEngine::spriteGetHeight(Sprite* sprite) { return sprite ? record(sprite).size.second : 0.0f; }

void FakeEngine::textSetFont(Text* text, Font* font) {
    // A null font still gives a line, with "?" as its name.
    if (text) note("font " + nameOf(font) + " on " + nameOf(text));
}

void FakeEngine::textSetText(Text* text, const FixedString& value) {
    if (text) note("text " + narrowText(value));
}

void FakeEngine::textSetJustify(Text* text, int justify) {
    if (text) note("justify " + std::to_string(justify));
}

void FakeEngine::emitterEmit(Emitter* emitter, int count) {
    if (!emitter) return;
    // Counts add up over calls, so emitted() gives the total asked of the emitter.
    record(emitter).emitted += count;
    note("emit " + nameOf(emitter) + " " + std::to_string(count));
}

void FakeEngine::soundPlay(Sound* sound) {
    if (sound) note("sound play " + nameOf(sound));
}

void FakeEngine::soundSetVolume(Sound* sound, float volume) {
    if (sound) note("sound volume " + numberText(volume));
}

void FakeEngine::soundSetFrequency(Sound* sound, float frequency) {
    if (sound) note("sound frequency " + numberText(frequency));
}

void FakeEngine::sendMessage(int id, int param) {
    // sent keeps id and param pairs in call order; postMessage only notes, so delayed messages
    // never appear in sent.
    sent.emplace_back(id, param);
    note("send " + std::to_string(id) + " " + std::to_string(param));
}

void FakeEngine::postMessage(int id, int param, float delay) {
    note("post " + std::to_string(id) + " " + std::to_string(param) + " " + numberText(delay));
}

int FakeEngine::getVarInt(const FixedString& name) {
    auto it = vars.find(narrowText(name));
    // atoi gives 0 for text that starts with no number, the same as a missing name.
    return it == vars.end() ? 0 : std::atoi(it->second.c_str());
}

float FakeEngine::getVarFloat(const FixedString& name) {
    auto it = vars.find(narrowText(name));
    // strtof reads the leading number; text with none gives 0.
    return it == vars.end() ? 0.0f : std::strtof(it->second.c_str(), nullptr);
}

FixedString FakeEngine::getVarString(const FixedString& name) {
    auto it = vars.find(narrowText(name));
    return FixedString(it == vars.end() ? "" : it->second.c_str());
}

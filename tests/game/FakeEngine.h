// An engine for the game's unit tests: resources are made by name without files, and the calls
// the board makes (anims, messages, sounds, particles, releases) are recorded in order. Shape
// properties (position, offset, depth, visibility, colour, blend) keep the engine's own handling.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cstdio>

#include "engine/Engine.h"
#include "engine/base/FixedString.h"

// Texts the recording engines write into their call logs.
inline std::string narrowText(const FixedString& text) {
    FixedString copy = text;
    return copy.toNarrow();
}
inline std::string numberText(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

class FakeEngine : public Engine {
public:
    FakeEngine();
    ~FakeEngine() override;

    // --- test controls ---
    float frameDelta = 0.04f;
    float stepTime = 0.04f;
    std::map<std::string, std::string> vars;
    // Width and height answered for sprites of a name (loaded ones, and copies of them).
    std::map<std::string, std::pair<float, float>> spriteSizes;

    // --- records ---
    std::vector<std::string> calls;
    std::vector<std::pair<int, int>> sent;
    std::string nameOf(const void* node) const;
    // The anim a node runs now ("" when none), and its rate.
    std::string animOn(const void* node) const;
    float animRateOn(const void* node) const;
    // Ends whatever anim the node runs (as its last frame would).
    void finishAnim(const void* node);
    // The node whose frames this sprite took last ("" when none).
    std::string framesOf(const void* sprite) const;
    bool isReleased(const void* node) const;
    const void* parentOf(const void* node) const;
    int emitted(const void* emitter) const;
    // Calls whose text starts with the prefix.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

    // --- overridden operations ---
    Sprite* createSprite() override;
    Text* createText() override;
    Sprite* loadSprite(const FixedString& name) override;
    Font* loadFont(const FixedString& name) override;
    Anim* loadAnim(const FixedString& name) override;
    Emitter* loadEmitter(const FixedString& name) override;
    Sound* loadSound(const FixedString& name) override;
    void releaseSprite(Sprite* sprite) override;
    void releaseFont(Font* font) override;
    void releaseAnim(Anim* anim) override;
    void releaseText(Text* text) override;
    void releaseEmitter(Emitter* emitter) override;
    void releaseSound(Sound* sound) override;
    void nodePlayAnimAt(Resource* node, Anim* anim, float rate) override;
    void nodePlayAnim(Resource* node, Anim* anim) override;
    void nodeStopAnim(Resource* node) override;
    bool nodeIsAnimated(Resource* node) override;
    void shapeAddChild(Shape* shape, Shape* child) override;
    void spriteCopy(Sprite* source, Sprite* destination, bool deep) override;
    float spriteGetWidth(Sprite* sprite) override;
    float spriteGetHeight(Sprite* sprite) override;
    void textSetFont(Text* text, Font* font) override;
    void textSetText(Text* text, const FixedString& value) override;
    void textSetJustify(Text* text, int justify) override;
    void emitterEmit(Emitter* emitter, int count) override;
    void soundPlay(Sound* sound) override;
    void soundSetVolume(Sound* sound, float volume) override;
    void soundSetFrequency(Sound* sound, float frequency) override;
    void sendMessage(int id, int param) override;
    void postMessage(int id, int param, float delay) override;
    float getFrameDelta() override { return frameDelta; }
    float getStepTime() override { return stepTime; }
    int getVarInt(const FixedString& name) override;
    float getVarFloat(const FixedString& name) override;
    FixedString getVarString(const FixedString& name) override;

private:
    struct Record {
        std::string name;
        std::string anim;
        float rate = 0.0f;
        std::string frames;
        std::pair<float, float> size{0.0f, 0.0f};
        bool released = false;
        const void* parent = nullptr;
        int emitted = 0;
    };
    // Emitters and sounds are opaque to the game: a token stands for each.
    struct Token {
        int id = 0;
    };
    Record& record(const void* node);
    void note(const std::string& line) { calls.push_back(line); }
    template <class T>
    T* make(const std::string& name);

    std::vector<std::unique_ptr<Resource>> nodes_;
    std::vector<std::unique_ptr<Token>> tokens_;
    std::map<const void*, Record> records_;
};

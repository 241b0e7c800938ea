// Afterimages behind a moving sprite: a ring of copies that take over its past positions and fade
// with age.
#pragma once

#include <cstddef>
#include <vector>

class Engine;
class Sprite;

class SpriteTrail {
public:
    explicit SpriteTrail(Engine& engine) : engine_(engine) {}
    ~SpriteTrail() = default;
    SpriteTrail(const SpriteTrail&) = delete;
    SpriteTrail& operator=(const SpriteTrail&) = delete;

    // Releases what the trail held, then makes count copies of the source's frames.
    void create(Sprite* source, int count);
    // Follows another sprite; every copy takes its frames.
    void setSource(Sprite* source);
    void enable() { enabled_ = true; }
    // Hides every copy at once.
    void disable();
    bool isEnabled() const { return enabled_; }
    // Once per fixed step: the oldest copy moves to the source's position, and every copy's alpha
    // and depth follow its age.
    void update();
    void release();

    int getCount() const { return static_cast<int>(copies_.size()); }
    Sprite* getCopy(int i) const { return copies_[static_cast<size_t>(i)]; }
    int getHead() const { return head_; }

private:
    void hideAll();

    Engine& engine_;
    Sprite* source_ = nullptr;
    std::vector<Sprite*> copies_;
    int head_ = 0;  // the copy written next
    bool enabled_ = false;
};

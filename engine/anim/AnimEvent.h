// A finished or looped report queued by the anims during an update and delivered to the screen
// listener after every anim has been updated.
#pragma once

#include <cstdint>

class Resource;
class Anim;

struct AnimEvent {
    Resource* node;
    Anim* anim;
    int32_t playIndex;  // the play's place in its anim's list when the event was queued
    uint8_t finished;   // 1 finished, 0 looped
};

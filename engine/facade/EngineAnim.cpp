// Engine facade: playing anims on nodes, the anim settings, and the loop's anim update and reports.
#include "engine/anim/Anim.h"
#include "engine/Engine.h"
#include "engine/facade/EngineState.h"

void Engine::nodePlayAnimAt(Resource* node, Anim* anim, float rate) {
    if (!node || !anim) return;
    // One node runs one anim at a time: whatever it played stops first, without a report.
    nodeStopAnim(node);
    anim->start(node, rate, 0.0f, rate < 0.0f);
}

void Engine::nodePlayAnim(Resource* node, Anim* anim) { nodePlayAnimAt(node, anim, 1.0f); }

void Engine::nodePlayAnimAlt(Resource* node, Anim* anim, float time) {
    if (!node || !anim) return;
    nodeStopAnim(node);
    anim->start(node, 1.0f, time, false);
}

void Engine::nodeStopAnim(Resource* node) {
    for (int32_t i = 0; i < state_->scene_.anims.count(); ++i) state_->scene_.anims.get<Anim>(i)->stopNode(node);
}

void Engine::nodeStopAnimAlt(Resource* node) {
    for (int32_t i = 0; i < state_->scene_.anims.count(); ++i) state_->scene_.anims.get<Anim>(i)->rewindNode(node);
}

bool Engine::nodeIsAnimated(Resource* node) {
    for (int32_t i = 0; i < state_->scene_.anims.count(); ++i)
        if (state_->scene_.anims.get<Anim>(i)->drives(node)) return true;
    return false;
}

void Engine::animSetLooping(Anim* anim, bool looping) {
    if (anim) anim->looping_ = looping;
}

bool Engine::animGetLooping(Anim* anim) { return anim && anim->looping_; }

void Engine::animSetScale(Anim* anim, float scale) {
    if (anim) anim->scale_ = scale;
}

float Engine::animGetScale(Anim* anim) { return anim ? anim->scale_ : 0.0f; }

void Engine::animStopAll() {
    for (int32_t i = 0; i < state_->scene_.anims.count(); ++i) state_->scene_.anims.get<Anim>(i)->stopAll();
}

void Engine::advanceAnimations() {
    state_->animEvents_.clear();
    state_->animsPlayed_ = false;
    for (int32_t i = 0; i < state_->scene_.anims.count(); ++i) {
        Anim* anim = state_->scene_.anims.get<Anim>(i);
        // Anims move by the display's time: a pass in which one plays is paced by the display.
        if (!anim->plays().empty()) state_->animsPlayed_ = true;
        anim->update(state_->frameDelta_, state_->animEvents_);
    }
}

void Engine::reportAnimEvents() {
    // A listener may release nodes or anims: their queued reports are blanked, never removed, so
    // the positions here stay valid.
    for (size_t i = 0; i < state_->animEvents_.size(); ++i) {
        const AnimEvent ev = state_->animEvents_[i];
        if (!ev.node || !ev.anim) continue;
        if (ev.finished)
            state_->listener_->onAnimFinished(ev.node, ev.anim, ev.playIndex);
        else
            state_->listener_->onAnimLooped(ev.node, ev.anim, ev.playIndex);
    }
    state_->animEvents_.clear();
}

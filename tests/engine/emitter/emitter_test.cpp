// Emitters: emission timing, particle motion, fade, reuse and the ".afx" reader.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/emitter/Emitter.h"
#include "engine/facade/EngineState.h"
#include "engine/emitter/EmitterFile.h"
#include "engine/scene/Sprite.h"
#include "engine/anim_support.h"
#include "engine/scene_support.h"

namespace {

class EmitterTest : public SceneTest {
protected:
    // An emitter of the test image with no variances, so every particle is predictable.
    Emitter* plainEmitter(float lifetime = 2.0f) {
        Emitter* em = e.loadEmitter("plain");
        em->setRate(0.0f, 0.0);
        *em->findPlug("lifetime") = lifetime;
        return em;
    }
};

// Both steps and expectedNext are offsets from the time given to setRate, so each case reads the
// same whatever that time is.
struct TimingCase {
    const char* name;
    float rate;
    bool active;
    std::vector<double> steps;  // seconds after the rate was set
    size_t expectedParticles;
    double expectedNext;  // seconds after the rate was set
};

// With rate 0.1 set at 10.0, a step to 10.35 makes the emissions due at 10.1, 10.2 and 10.3, which
// is 3 particles, and the next one is due at 10.4; when the rate is zero or negative, nextEmission
// stays at t + rate, which is 10.0 or 9.0.
TEST_F(EmitterTest, EmissionsFollowTheRate) {
    const TimingCase cases[] = {
        {"three due at once", 0.1f, true, {0.35}, 3, 0.4},
        {"none before the first interval", 0.1f, true, {0.05}, 0, 0.1},
        {"one per interval over steps", 0.1f, true, {0.15, 0.25, 0.35}, 3, 0.4},
        {"inactive keeps time without bursting", 0.1f, false, {0.35}, 0, 0.4},
        {"rate zero never emits", 0.0f, true, {5.0}, 0, 0.0},
        {"negative rate never emits", -1.0f, true, {5.0}, 0, -1.0},
    };
    for (const TimingCase& c : cases) {
        // A lifetime of 100 seconds keeps every particle alive through the steps, so the count
        // equals the emissions made.
        Emitter* em = plainEmitter(100.0f);
        em->setActive(c.active);
        const double t = 10.0;
        em->setRate(c.rate, t);
        for (double s : c.steps) em->stepAt(t + s);
        EXPECT_EQ(em->particles().size(), c.expectedParticles) << c.name;
        EXPECT_NEAR(em->nextEmission(), t + c.expectedNext, 1e-6) << c.name;
        e.releaseEmitter(em);
    }
}

// A rate of 1e-12 set at 1000.0 would make about 1e12 emissions due by 1001.0; each step is held
// to kMaxEmissionsPerStep, and the second step doubles the count.
TEST_F(EmitterTest, ATinyRateIsCappedPerStep) {
    for (float rate : {1e-12f, 1e-6f}) {
        Emitter* em = e.loadEmitter("tiny");
        em->setRate(rate, 1000.0);
        em->stepAt(1001.0);
        EXPECT_EQ(em->particles().size(), static_cast<size_t>(Emitter::kMaxEmissionsPerStep)) << rate;
        em->stepAt(1002.0);
        // Dead ones are reused first, so the pool grows only while particles live.
        EXPECT_EQ(em->particles().size(), static_cast<size_t>(2 * Emitter::kMaxEmissionsPerStep)) << rate;
        e.releaseEmitter(em);
    }
}

// An emitter made without a file has no texture, so neither emitterEmit nor a timed step gives it
// particles; on a textured one, emitterEmit also needs the emitter to be active.
TEST_F(EmitterTest, EmittingNeedsATextureAndAnActiveEmitter) {
    Emitter* none = e.createEmitter();
    e.emitterEmit(none, 5);
    EXPECT_TRUE(none->particles().empty());
    none->setRate(0.1f, 0.0);
    none->stepAt(1.0);
    EXPECT_TRUE(none->particles().empty());

    Emitter* em = plainEmitter();
    e.emitterSetActive(em, false);
    e.emitterEmit(em, 5);
    EXPECT_TRUE(em->particles().empty());
    e.emitterSetActive(em, true);
    e.emitterEmit(em, 5);
    EXPECT_EQ(em->particles().size(), 5u);
}

// With lifetime 2 and emission at 0.0, deathTime is 2.0: the particle is still shown at 1.99 and
// hidden at exactly 2.0; the emission at 2.0 takes the same slot and sprite back, showing it
// again, with deathTime 2.0 + 2.0 = 4.0.
TEST_F(EmitterTest, DeadParticlesAreHiddenAndReusedFirst) {
    Emitter* em = plainEmitter(2.0f);
    em->emit(2, 0.0);
    em->stepAt(1.99);
    EXPECT_EQ(em->particles()[0].sprite->visible_, 1.0f);
    em->stepAt(2.0);
    EXPECT_EQ(em->particles()[0].sprite->visible_, 0.0f);
    Sprite* first = em->particles()[0].sprite;
    em->emit(1, 2.0);
    ASSERT_EQ(em->particles().size(), 2u);
    EXPECT_EQ(em->particles()[0].sprite, first);
    EXPECT_EQ(first->visible_, 1.0f);
    EXPECT_DOUBLE_EQ(em->particles()[0].deathTime, 4.0);
}

// A rate emitter's steps reuse dead slots from the first one on, in order, and add a slot only when
// every one is alive: one emission per step, each particle living 2.5 intervals.
TEST_F(EmitterTest, RateEmissionsReuseDeadSlotsInOrderFromTheFirst) {
    // The death times show that a particle's life counts from the step that emits it, not from the
    // emission's due time: the emission due at 0.1 and made at the 0.15 step dies at 0.4, so the
    // 0.45 step finds slot 0 dead and reuses it.
    Emitter* em = plainEmitter(0.25f);
    em->setRate(0.1f, 0.0);
    const struct {
        double step;
        size_t slot;  // the slot the step's one emission fills
        size_t count;
    } cases[] = {
        {0.15, 0, 1}, {0.25, 1, 2}, {0.35, 2, 3},  // none dead yet: each adds a slot
        {0.45, 0, 3}, {0.55, 1, 3}, {0.65, 2, 3},  // the oldest has just died each time
        {0.75, 0, 3},
    };
    // Each slot's sprite is recorded when the slot first appears, so later steps can check that a
    // slot keeps its sprite when it is reused.
    std::vector<Sprite*> sprites;
    for (const auto& c : cases) {
        em->stepAt(c.step);
        ASSERT_EQ(em->particles().size(), c.count) << "step " << c.step;
        if (sprites.size() < c.count) sprites.push_back(em->particles().back().sprite);
        for (size_t i = 0; i < em->particles().size(); ++i) {
            const Particle& p = em->particles()[i];
            EXPECT_EQ(p.sprite, sprites[i]) << "step " << c.step << " slot " << i;
            // Only the slot this step filled has deathTime step + 0.25; the other slots keep their
            // older death times.
            EXPECT_EQ(p.deathTime == c.step + 0.25, i == c.slot) << "step " << c.step << " slot " << i;
        }
        EXPECT_EQ(em->particles()[c.slot].sprite->visible_, 1.0f) << "step " << c.step;
    }
}

// Each emission goes on where the last search for a dead particle stopped: emitting n particles
// into an emitter of m looks at no more than m + n slots, never m for each particle.
TEST_F(EmitterTest, EmittingLooksAtEachSlotOnce) {
    // All 6000 particles are emitted at 0.0 and live until 2.0, so none is reused and the scan
    // stays within 6000 slots.
    Emitter* em = plainEmitter(2.0f);
    em->emit(6000, 0.0);
    EXPECT_EQ(em->particles().size(), 6000u);
    EXPECT_LE(em->lastEmitScan(), 6000u);
    // Every other particle dead at 1.5: the dead ones are reused in order, then new ones added.
    for (size_t i = 0; i < em->particles().size(); i += 2)
        const_cast<Particle&>(em->particles()[i]).deathTime = 1.0;
    // At 1.5 the 3000 even slots are dead, with deathTime 1.0: the first 3000 emissions fill them
    // and the last 10 are appended, giving 6010 particles within a scan of 6000 + 3010 slots.
    em->emit(3010, 1.5);
    EXPECT_EQ(em->particles().size(), 6010u);
    EXPECT_LE(em->lastEmitScan(), 6000u + 3010u);
    // Every reused slot dies at 1.5 + 2.0 = 3.5.
    for (size_t i = 0; i < 6000; i += 2) ASSERT_DOUBLE_EQ(em->particles()[i].deathTime, 3.5) << i;
}

// A count of 2147483647 through the facade is refused with a debug line, and emit returns false
// for kMaxParticles + 1 without adding any; exactly kMaxParticles is accepted, and since all of
// them live until 2.0 one more emission leaves the size at the maximum.
TEST_F(EmitterTest, CountsNoMachineCanHoldAreRefusedWithALine) {
    Emitter* em = plainEmitter(2.0f);
    DebugLines debug;
    e.emitterEmit(em, 2147483647);
    EXPECT_TRUE(debug.contains("more than an emitter holds"));
    EXPECT_TRUE(em->particles().empty());
    EXPECT_FALSE(em->emit(Emitter::kMaxParticles + 1, 0.0));
    EXPECT_TRUE(em->particles().empty());
    // A full emitter takes no more: what it holds is what every frame steps and draws.
    EXPECT_TRUE(em->emit(Emitter::kMaxParticles, 0.0));
    em->emit(1, 0.0);
    EXPECT_EQ(em->particles().size(), static_cast<size_t>(Emitter::kMaxParticles));
}

struct FadeCase {
    const char* name;
    double at;
    float expectedAlpha;
};

// The expected alphas come from remaining life over half a second, capped at 1: at 1.75 a quarter
// second is left, giving 0.5, and at 1.9 a tenth is left, giving 0.2.
TEST_F(EmitterTest, ParticlesFadeOverTheirLastHalfSecond) {
    const FadeCase cases[] = {
        {"new", 0.0, 1.0f}, {"one and a half seconds", 1.5, 1.0f}, {"a quarter left", 1.75, 0.5f},
        {"a tenth left", 1.9, 0.2f}, {"at death", 2.0, 0.0f},
    };
    Emitter* em = plainEmitter(2.0f);
    em->emit(1, 0.0);
    for (const FadeCase& c : cases) {
        // The -1 sentinel shows that drawAt itself wrote the alpha into the scene's global colour.
        e.state().scene_.globalColor[3] = -1.0f;
        em->drawAt(c.at);
        EXPECT_NEAR(e.state().scene_.globalColor[3], c.expectedAlpha, 1e-5) << c.name;
    }
}

struct MotionCase {
    const char* name;
    uint32_t flags;
    float startY, velocityY, accelY, spread;
    float expectedY, expectedVelocityY;
};

// One step at 0.04 moves by the velocity once: 390 + 5 = 395, and then flag 4 adds the
// acceleration, giving 6; with 4 | 8, 398 + 5 = 403 passes the spread value 400, so the particle
// is set to 400 and its velocity becomes -5 / 2.
TEST_F(EmitterTest, ParticlesMoveFallAndBounce) {
    const MotionCase cases[] = {
        {"gravity adds the acceleration after moving", 4, 390, 5, 1, 400, 395, 6},
        {"bounce puts it back on the line, reversed and halved", 4 | 8, 398, 5, 0, 400, 400, -2.5f},
        {"no bounce below the line", 4 | 8, 380, 5, 0, 400, 385, 5},
        {"neither flag keeps the speed", 0, 100, 3, 7, 0, 103, 3},
    };
    for (const MotionCase& c : cases) {
        Emitter* em = plainEmitter(10.0f);
        // Clearing every flag first keeps the loaded file's flags out of each case.
        em->clearFlags(0xffffffffu);
        em->setFlags(c.flags);
        em->setSpread(c.spread);
        em->setDirection(1, c.velocityY);
        *em->findPlug("accelY") = c.accelY;
        em->posY_ = c.startY;
        em->emit(1, 0.0);
        em->stepAt(0.04);
        EXPECT_FLOAT_EQ(em->particles()[0].sprite->posY_, c.expectedY) << c.name;
        EXPECT_FLOAT_EQ(em->particles()[0].velocity[1], c.expectedVelocityY) << c.name;
        e.releaseEmitter(em);
    }
}

// An 8x8 display cleared to 0, with the emitter at (4, 4): every covered pixel must fall in x 3 to
// 5 and y 3 to 4.
TEST_F(EmitterTest, ParticlesDrawCentredOnTheirPosition) {
    setDisplay(8, 8);
    fill(0);
    Emitter* em = plainEmitter(2.0f);
    em->posX_ = 4;
    em->posY_ = 4;
    em->emit(1, 0.0);
    em->drawAt(0.0);
    // The 3x2 test image lands with its top left at (4 - 1, 4 - 1).
    int covered = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (px(x, y) != 0) {
                ++covered;
                EXPECT_TRUE(x >= 3 && x < 6 && y >= 3 && y < 5) << x << "," << y;
            }
    EXPECT_GT(covered, 0);
}

struct FileCase {
    const char* name;
    const char* text;
    bool complete;
    uint32_t flags;
    float rate;
};

// The word after the last number sets the flags: "DRIFT" in capitals gives 16, while "gravity",
// any other word or no word gives 4; text cut short makes the parse return false, and the rate
// stays 0.1 even though 0.5 appears in the text.
TEST_F(EmitterTest, TheReaderTakesWhatTheTextHolds) {
    const FileCase cases[] = {
        {"gravity", "a 0 0 0 0 1 1 1 t none 0.5 1 0 0 0 0 0 0 0 0 0 0 0 0 0 gravity", true, 4, 0.5f},
        {"drift in capitals", "a 0 0 0 0 1 1 1 t none 0.5 1 0 0 0 0 0 0 0 0 0 0 0 0 0 DRIFT", true, 16, 0.5f},
        {"another word", "a 0 0 0 0 1 1 1 t none 0.5 1 0 0 0 0 0 0 0 0 0 0 0 0 0 swirl", true, 4, 0.5f},
        {"no word", "a 0 0 0 0 1 1 1 t none 0.5 1 0 0 0 0 0 0 0 0 0 0 0 0 0", true, 4, 0.5f},
        {"cut in the numbers", "a 0 0 0 0 1 1 1 t none 0.5 1", false, 4, 0.1f},
        {"empty", "", false, 4, 0.1f},
    };
    for (const FileCase& c : cases) {
        EmitterFile f;
        EXPECT_EQ(parseEmitterFile(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text), f), c.complete)
            << c.name;
        EXPECT_EQ(f.flags, c.flags) << c.name;
        EXPECT_FLOAT_EQ(f.rate, c.rate) << c.name;
    }
}

// Loading at engine time 3.0 with a rate of 0.1 puts the first emission at 3.1; a missing file
// still returns an emitter, but it has no texture and emits nothing.
TEST_F(EmitterTest, LoadingSetsEveryField) {
    e.state().engineTime_ = 3.0;
    Emitter* em = e.loadEmitter("spark");
    EXPECT_STREQ(em->getName(), "spark");
    EXPECT_FLOAT_EQ(em->posX_, 10.0f);
    EXPECT_FLOAT_EQ(em->depth_, -5.0f);
    ASSERT_NE(em->texture(), nullptr);
    EXPECT_EQ(em->texture()->frameCount(), 1);
    EXPECT_FLOAT_EQ(e.emitterGetRate(em), 0.1f);
    EXPECT_NEAR(em->nextEmission(), 3.1, 1e-6);
    EXPECT_FLOAT_EQ(e.emitterGetDirY(em), 2.0f);
    EXPECT_FLOAT_EQ(*em->findPlug("accelY"), 0.5f);
    EXPECT_EQ(e.emitterGetFlags(em), 4);
    Emitter* drift = e.loadEmitter("drifty");
    EXPECT_EQ(e.emitterGetFlags(drift), 16);
    // setFlags adds 8 to the 16 read from the file, and clearFlags then takes the 16 away, leaving
    // 8.
    e.emitterSetFlags(drift, 8);
    e.emitterClearFlags(drift, 16);
    EXPECT_EQ(e.emitterGetFlags(drift), 8);
    Emitter* missing = e.loadEmitter("absent");
    EXPECT_EQ(missing->texture(), nullptr);
    e.emitterEmit(missing, 3);
    EXPECT_TRUE(missing->particles().empty());
}

// Each .afx file in the built data's fx folder is loaded with only that folder mounted; the test
// skips when there is none, and each emitter must have a texture with frames and hold 4 particles
// after emitting 4.
TEST_F(EmitterTest, TheGamesEmittersLoad) {
    namespace fs = std::filesystem;
    const fs::path data = fs::path(PELMO_BINARY_DIR) / "generated" / "Pelmo";
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data / "fx", ec))
        if (entry.path().extension() == ".afx") names.push_back(entry.path().stem().string());
    if (names.empty()) GTEST_SKIP() << "the game's data is not built";
    e.state().files_.packs.unmountAll();
    e.state().files_.packs.mount(data.string().c_str());
    for (const std::string& name : names) {
        Emitter* em = e.loadEmitter(FixedString(name.c_str()));
        EXPECT_STREQ(em->getName(), name.c_str());
        ASSERT_NE(em->texture(), nullptr) << name;
        EXPECT_GT(em->texture()->frameCount(), 0) << name;
        em->emit(4, 0.0);
        EXPECT_EQ(em->particles().size(), 4u) << name;
        e.releaseEmitter(em);
    }
}

}  // namespace

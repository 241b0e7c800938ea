// The effects on the real engine with the game's own data, the headless backend and a manual
// clock: each effect's messages and states logged with their engine times and checked against the
// effect's timings, and frames of each effect at display qualities 0, 1 and 2 kept for review
// (build folder, effects-review/).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DataEngine.h"
#include "EffectsRig.h"
#include "engine/emitter/Emitter.h"
#include "engine/scene/Sprite.h"
#include "game/board/BoardProjection.h"
#include "game/effects/EffectsManager.h"

namespace {

// Runs each effect on a started engine with the game's built data. EffectsScreen becomes the
// engine's listener and advances the manual clock by kFrame per frame. It starts the effect on the
// first frame, places the board before every effects update, forwards posted messages other than
// 515, and logs messages and state changes stamped with the time since the start. After each drawn
// frame it writes the requested captures as TGA files, keeps copies of their pixels, and stops the
// engine once the run's length has passed. The fixture skips when the data is missing; the tests
// check message times against each effect's schedule and compare captured frames.
constexpr double kFrame = 0.04;  // drawing time per pass: 25 frames a second, one fixed step each

// One message as the screen received it, with its time in seconds since the effect started.
struct Delivered {
    double time;
    int id;
    int param;
};

// Plays the play screen's part around the effects: places the board each frame, forwards the
// messages, and logs what happens with the engine's time.
class EffectsScreen : public ScreenListener {
public:
    // Holds only references; the fixture declares the screen last, so it is destroyed before the
    // engine, host and manager it points at.
    EffectsScreen(DataEngine& data, EffectsTestHost& host, EffectsManager& effects)
        : data_(data), e_(data.engine()), host_(host), effects_(effects) {}

    // Runs the loop for `seconds` after `start` ran at the first frame; frames are written at the
    // times (seconds after the start) in `captures`, named `<label>_<time>.tga`.
    void run(const std::string& label, const std::function<void()>& start, double seconds,
             const std::vector<double>& captures) {
        // All per-run state is reset, so one screen can run several labels in turn; next_ going
        // back to 0 restarts the capture list.
        label_ = label;
        start_ = start;
        seconds_ = seconds;
        captures_ = captures;
        started_ = false;
        next_ = 0;
        // The listener is set only for this run and cleared once run returns, which happens after
        // onFrameDrawn calls stop.
        e_.setListener(this);
        e_.run();
        e_.setListener(nullptr);
    }

    void onFrame() override {
        // The clock moves before the time is read, so each frame's time is one kFrame later than
        // the last.
        data_.clock().advanceSeconds(kFrame);
        const double now = e_.time();
        // The start callback runs inside the first frame, so t0_ is that frame's time and every
        // stamp and capture time is relative to it.
        if (!started_) {
            started_ = true;
            t0_ = now;
            note("start " + label_);
            start_();
            noteState();
        }
        // The board is placed before update so the effect works from the creatures' and food's
        // current cells, as on the play screen.
        placeBoard();
        // Live particle counts of both emitters before and after the update; a rise of 50 or more
        // in one frame is logged, e.g. 0 live before and 50 after gives "closing burst 50".
        const int burstBefore = particles(effects_.getStarEmitter()) + particles(effects_.getIceEmitter());
        effects_.update();
        const int burstAfter = particles(effects_.getStarEmitter()) + particles(effects_.getIceEmitter());
        if (burstAfter - burstBefore >= 50) note("closing burst " + std::to_string(burstAfter - burstBefore));
        noteState();
    }

    void onFrameDrawn() override {
        const double t = e_.time() - t0_;
        // A loop, not an if: when one frame passes two capture times, both are written from that
        // frame, each advancing next_.
        while (next_ < captures_.size() && t >= captures_[next_]) {
            char name[64];
            // The name uses the capture time, not the frame time, e.g. label speedy_shoes and
            // capture 1.5 give speedy_shoes_01.5s.tga.
            std::snprintf(name, sizeof name, "%s_%04.1fs.tga", label_.c_str(), captures_[next_]);
            const bool ok = writeFrameTga(reviewFolder() + "/" + name, e_.getFrameBuffer(), e_.getDisplayWidth(),
                                          e_.getDisplayHeight());
            EXPECT_TRUE(ok) << name;
            // The pixels are copied so the tests can compare captures after the run has ended.
            frames.push_back(std::vector<uint32_t>(e_.getFrameBuffer(),
                                                   e_.getFrameBuffer() + e_.getDisplayWidth() * e_.getDisplayHeight()));
            ++next_;
        }
        // The shade is noted about twice a second: floor(2t) and floor(2(t - kFrame)) differ only
        // on the frame that crosses a multiple of 0.5, e.g. t = 0.52 gives 1 against floor(0.96) =
        // 0.
        if (std::floor(t * 2.0) != std::floor((t - kFrame) * 2.0)) note(shadeText());
        // Stopping is checked after the captures, so a capture due at the run's last time is still
        // written.
        if (t >= seconds_) e_.stop();
    }

    // Trails step on the engine's fixed tick, which at kFrame is one tick per frame.
    void onTick() override { effects_.tickTrails(); }

    // The shade's visibility and alpha, for the log's review lines.
    std::string shadeText() {
        char text[48];
        Sprite* shade = effects_.getShade();
        std::snprintf(text, sizeof text, "shade visible=%g alpha=%.2f", e_.shapeGetVisible(shade), e_.shapeGetColorA(shade));
        return text;
    }

    // Every message is logged, but 515 is not passed back to the manager; the tests read it only
    // from delivered.
    void onMessage(int id, int param) override {
        const double t = e_.time() - t0_;
        delivered.push_back({t, id, param});
        note("message " + std::to_string(id) + " " + std::to_string(param));
        if (id != 515) effects_.onMessage(id, param);
    }

    double sinceStart() const { return e_.time() - t0_; }
    std::vector<std::string> log;
    std::vector<Delivered> delivered;
    std::vector<std::vector<uint32_t>> frames;

private:
    // Live particles: a burst reuses the slots of dead ones.
    int particles(Emitter* emitter) {
        // A null emitter counts as none, so the sum over the star and ice emitters still works.
        if (!emitter) return 0;
        int live = 0;
        for (const Particle& p : emitter->particles()) live += p.deathTime > e_.time();
        return live;
    }

    void note(const std::string& what) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%7.3f  ", sinceStart());
        log.push_back(stamp + what);
    }

    void noteState() {
        char state[160];
        // The time left is reduced to 0, >0 or <=0, so the line changes only when its sign does,
        // not on every frame of the countdown.
        std::snprintf(state, sizeof state, "state effect=%d running=%d timeLeft=%s input=%d paused=%d",
                      effects_.getEffect(), effects_.isRunning() ? 1 : 0,
                      effects_.getTimeLeft() == 0.0f ? "0" : (effects_.getTimeLeft() > 0.0f ? ">0" : "<=0"),
                      e_.isInputEnabled() ? 1 : 0, host_.paused ? 1 : 0);
        // Only changed states are logged, so the log holds transitions rather than one line per
        // frame.
        if (state != lastState_) {
            lastState_ = state;
            note(state);
        }
    }

    // What the play screen does before the effects each frame: creatures, tiles and food on their
    // cells at their cell depths.
    void placeBoard() {
        // Each creature's sprite goes to its cell point plus its walking offset, at 2 less than
        // the cell depth; a warping creature is left where it is.
        for (Creature* c : {static_cast<Creature*>(&host_.male), static_cast<Creature*>(&host_.chomper)}) {
            if (c->isWarping()) continue;
            const SpritePlacement at = placeSprite(e_, c->getCell(), c->getSprite());
            const ScreenPoint walk = c->getWalkOffset();
            e_.shapeSetPosX(c->getSprite(), at.x + walk.x);
            e_.shapeSetPosY(c->getSprite(), at.y + walk.y);
            e_.shapeSetDepth(c->getSprite(), at.depth - 2.0f);
            if (Sprite* shadow = c->getShadow()) moveSpriteToCell(e_, c->getCell(), shadow, walk.x, walk.y, 0.0f);
        }
        host_.male.animate();
        for (Entity* tile : host_.tiles) moveSpriteToCell(e_, tile->getCell(), tile->getSprite(), 0.0f, 0.0f, -1.0f);
        // During the level-complete effect the food is not placed, because the finale places it;
        // tiles and creatures are still placed.
        if (host_.levelCompleteRunning(effects_)) return;  // the finale moves the food itself
        for (FoodItem* item : host_.food) {
            if (!item->isVisible()) continue;
            moveSpriteToCell(e_, item->getCell(), item->getSprite(), 0.0f, 0.0f, -1.0f);
            if (Sprite* shadow = item->getShadow()) moveSpriteToCell(e_, item->getCell(), shadow, 0.0f, 0.0f, 0.0f);
        }
    }

    DataEngine& data_;
    Engine& e_;
    EffectsTestHost& host_;
    EffectsManager& effects_;
    std::string label_;
    std::function<void()> start_;
    double seconds_ = 0.0;
    std::vector<double> captures_;
    size_t next_ = 0;
    bool started_ = false;
    double t0_ = 0.0;
    std::string lastState_;
};

// One board: the player, the chomper, six foods and five tiles.
class EffectsOnData : public ::testing::Test {
protected:
    // Skips every test when DataEngine found no built data. Otherwise it builds the board: the
    // background forced to draw, the host loaded from the game's own settings, the male at (2,3),
    // the chomper at (6,5), six foods and five tiles. The effects manager is loaded after the
    // board exists.
    void SetUp() override {
        if (!data.ready()) GTEST_SKIP() << "the run folder with the game's data is not built";
        Engine& e = data.engine();
        Sprite* background = e.loadSprite("background");
        e.shapeForceDraw(background, true);
        host = std::make_unique<EffectsTestHost>(e);
        // Zero kinds and no setter: load writes no settings, and the kinds and bonuses come from
        // the game's configuration.
        host->load(0, nullptr);
        // levelFoodCount reports 6, matching the six food cells below; the food bonus checks
        // expect six turn messages.
        host->foodCount = 6;
        host->male.setCell(2, 3);
        host->male.show();
        host->chomper.setCell(6, 5);
        host->chomper.show();
        host->male.hideTrail();
        host->chomper.hideTrail();
        host->addFood({{1, 1}, {4, 2}, {7, 1}, {3, 6}, {5, 7}, {0, 8}});
        host->addTiles({{3, 3}, {4, 4}, {6, 2}, {1, 6}, {8, 6}});
        effects = std::make_unique<EffectsManager>(e, *host, host->random);
        effects->load();
        screen = std::make_unique<EffectsScreen>(data, *host, *effects);
    }

    // One log file per label in the review folder; mode "w" replaces a log from an earlier run.
    void writeLog(const std::string& label) {
        std::FILE* f = std::fopen((reviewFolder() + "/" + label + ".log").c_str(), "w");
        ASSERT_NE(f, nullptr);
        for (const std::string& line : screen->log) std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }

    // Keeps the order of arrival, so index i is the i-th delivery of that id.
    std::vector<Delivered> messages(int id) const {
        std::vector<Delivered> out;
        for (const Delivered& d : screen->delivered)
            if (d.id == id) out.push_back(d);
        return out;
    }

    DataEngine data;
    std::unique_ptr<EffectsTestHost> host;
    std::unique_ptr<EffectsManager> effects;
    std::unique_ptr<EffectsScreen> screen;
};

// A posted message arrives in the first update at or after its due time: within one frame.
void expectDeliveredNear(const Delivered& d, double due, const std::string& what) {
    // The 1e-6 margin absorbs rounding in the summed 0.04 steps; the upper bound allows up to one
    // frame of lateness.
    EXPECT_GE(d.time, due - 1e-6) << what;
    EXPECT_LE(d.time, due + kFrame + 1e-6) << what;
}

}  // namespace

// Runs all seven bonus effects at quality 2 for 4.5 s each, capturing at 0.5, 1.5 and 2.5 s. Each
// must send one 515 with its number between 3 s and two frames later, give back input and play,
// and log a closing burst. Water walls must deliver 509 and 510 five times; the food bonuses send
// six turns and leave every item of kind 11, 13 or 14; the others send only 515.
TEST_F(EffectsOnData, BonusEffectsLogTheirMessagesAtTheirTimes) {
    using Start = void (EffectsManager::*)(Creature*);
    const struct {
        const char* label;
        Start start;
        int effect;
        int message;  // 0 when the effect posts none of its own
    } cases[] = {
        {"speedy_shoes", &EffectsManager::startSpeedyShoes, 0, 0},
        {"water_walls", &EffectsManager::startWaterWalls, 1, 509},
        {"frozen_foe", &EffectsManager::startFrozenFoe, 2, 0},
        {"pizza_party", &EffectsManager::startPizzaParty, 3, 511},
        {"burger_blast", &EffectsManager::startBurgerBlast, 4, 512},
        {"turkey_time", &EffectsManager::startTurkeyTime, 5, 513},
        {"feeding_frenzy", &EffectsManager::startFeedingFrenzy, 6, 0},
    };
    data.engine().setDisplayQuality(2);
    for (const auto& c : cases) {
        screen->log.clear();
        screen->delivered.clear();
        Creature* actor = &host->male;
        // The lambda captures c and actor by reference; both live until run returns.
        screen->run(c.label, [&] { (effects.get()->*c.start)(actor); }, 4.5, {0.5, 1.5, 2.5});
        writeLog(c.label);
        const std::string name = c.label;
        // The end: 3 s of frame time, then message 515 with the effect's number on the next frame.
        const std::vector<Delivered> done = messages(515);
        ASSERT_EQ(done.size(), 1u) << name;
        EXPECT_EQ(done[0].param, c.effect) << name;
        EXPECT_GE(done[0].time, 3.0 - 1e-6) << name;
        // The bound allows the end to be sent and delivered up to two frames after the 3 s of
        // countdown.
        EXPECT_LE(done[0].time, 3.0 + 2 * kFrame + 1e-6) << name;
        EXPECT_FALSE(effects->isRunning()) << name;
        EXPECT_TRUE(data.engine().isInputEnabled()) << name;
        EXPECT_FALSE(host->paused) << name;
        bool burst = false;
        for (const std::string& line : screen->log) burst = burst || line.find("closing burst") != std::string::npos;
        EXPECT_TRUE(burst) << name;

        if (c.message == 509) {
            // Five drops spread over 2 s: drop i is due at 0.4*i s and its water 1 s later, e.g.
            // drop 3 at 1.2 s and its water at 2.2 s.
            const double gap = 2.0 / 5.0;
            const std::vector<Delivered> drops = messages(509);
            const std::vector<Delivered> water = messages(510);
            ASSERT_EQ(drops.size(), 5u) << name;
            ASSERT_EQ(water.size(), 5u) << name;
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(drops[i].param, i) << name;
                EXPECT_EQ(water[i].param, i) << name;
                expectDeliveredNear(drops[i], i * gap, name + " drop " + std::to_string(i));
                expectDeliveredNear(water[i], i * gap + 1.0, name + " water " + std::to_string(i));
                // Tile i, in the order added, must end with blend function 20.
                EXPECT_EQ(data.engine().shapeGetBlendFunc(host->tiles[i]->getSprite()), 20) << name << i;
            }
        } else if (c.message != 0) {
            // Six turns over 3 s: item i is due at 0.5*i s, the last at 2.5 s.
            const double gap = 3.0 / 6.0;
            const std::vector<Delivered> turns = messages(c.message);
            ASSERT_EQ(turns.size(), 6u) << name;
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(turns[i].param, i) << name;
                expectDeliveredNear(turns[i], i * gap, name + " food " + std::to_string(i));
            }
            // 511 maps to kind 11, 512 to 13 and 513 to 14, which are pizza, burger and turkey in
            // the rig's dish list.
            const int kind = c.message == 511 ? 11 : (c.message == 512 ? 13 : 14);
            for (FoodItem* item : host->food) EXPECT_EQ(item->getKind(), kind) << name;
        } else {
            // Effects without messages of their own must deliver nothing but the end.
            for (const Delivered& d : screen->delivered) EXPECT_EQ(d.id, 515) << name;
        }
        // All three capture times fall inside 4.5 s, so three frames are kept; clearing them gives
        // the next case an empty list.
        EXPECT_EQ(screen->frames.size(), 3u) << name;
        screen->frames.clear();
    }
}

// Starts the level exit and runs 10 s with ten captures. The single 514 must arrive near 1.1 s,
// and the single 515, with parameter 8, 8 s after it within two frames. Afterwards the manager
// holds: running with no effect, the male hidden at cell (7,7) and all food hidden, until reset
// clears running.
TEST_F(EffectsOnData, TheFinaleLeapsThenRunsEightSecondsAndHolds) {
    data.engine().setDisplayQuality(2);
    screen->run("level_complete", [&] { effects->startLevelExit(); }, 10.0,
                {0.5, 1.2, 2.0, 2.8, 3.5, 4.3, 5.0, 6.0, 7.5, 8.5});
    writeLog("level_complete");
    const std::vector<Delivered> finale = messages(514);
    ASSERT_EQ(finale.size(), 1u);
    expectDeliveredNear(finale[0], 1.1, "514");
    const std::vector<Delivered> done = messages(515);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].param, 8);
    EXPECT_GE(done[0].time, finale[0].time + 8.0 - 1e-6);
    EXPECT_LE(done[0].time, finale[0].time + 8.0 + 2 * kFrame + 1e-6);
    // Holding: play stays stopped until the next level is set up.
    EXPECT_TRUE(effects->isRunning());
    EXPECT_EQ(effects->getEffect(), kEffectNone);
    EXPECT_FALSE(host->male.isVisible());
    for (FoodItem* item : host->food) EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(host->male.getCell(), (Cell{7, 7}));
    effects->reset();
    EXPECT_FALSE(effects->isRunning());
}

// At qualities 0, 1 and 2, each of five effects runs 3.5 s with captures at 0 and 1.5 s. Over 5000
// pixels must differ between the two captures. The red byte at row 450, column 600 must stay
// unchanged at quality 0 and drop below 85% of its first value at the higher qualities.
TEST_F(EffectsOnData, EveryEffectDrawsAtEachQuality) {
    using Start = std::function<void()>;
    Creature* actor = &host->male;
    const struct {
        const char* label;
        Start start;
        double at;
    } cases[] = {
        {"speedy_shoes", [&] { effects->startSpeedyShoes(actor); }, 1.5},
        {"water_walls", [&] { effects->startWaterWalls(actor); }, 1.5},
        {"frozen_foe", [&] { effects->startFrozenFoe(actor); }, 1.5},
        {"pizza_party", [&] { effects->startPizzaParty(actor); }, 1.5},
        {"feeding_frenzy", [&] { effects->startFeedingFrenzy(actor); }, 1.5},
    };
    for (int quality : {0, 1, 2}) {
        data.engine().setDisplayQuality(quality);
        for (const auto& c : cases) {
            const std::string label = std::string(c.label) + "_q" + std::to_string(quality);
            screen->frames.clear();
            screen->run(label, c.start, 3.5, {0.0, c.at});
            ASSERT_EQ(screen->frames.size(), 2u) << label;
            // The effect's own sprites changed the picture around the actor.
            size_t changed = 0;
            // Counts whole 32-bit pixels that differ between the capture at 0 s and the one at 1.5
            // s.
            for (size_t i = 0; i < screen->frames[0].size(); ++i) changed += screen->frames[0][i] != screen->frames[1][i];
            EXPECT_GT(changed, 5000u) << label;
            // Far from the action, the shade darkens the board where its blend draws half cover:
            // the plain and full sets do; the lowest quality draws only opaque pixels.
            const size_t corner = static_cast<size_t>(450 * data.engine().getDisplayWidth() + 600);
            const int before = static_cast<int>((screen->frames[0][corner] >> 16) & 0xFF);
            const int during = static_cast<int>((screen->frames[1][corner] >> 16) & 0xFF);
            // Integer arithmetic, e.g. a red byte of 200 before must be under 200*85/100 = 170
            // during.
            if (quality == 0) EXPECT_EQ(during, before) << label;
            else EXPECT_LT(during, before * 85 / 100) << label;
        }
    }
}

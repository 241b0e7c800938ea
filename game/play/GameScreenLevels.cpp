// The play screen's level starts: the fixed map or the random board, the bonuses in force and
// the songs.
#include <cstring>
#include <string>

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameShared.h"
#include "game/play/GameScreen.h"

namespace {

FixedString keyOf(const char* format, int n) {
    FixedString key;
    key.format(format, n);
    return key;
}

const char* const kBanners[kBonusSlots] = {"SPEEDY SHOES!", "WATER WALLS!",     "FROZEN FOE!", "PIZZA PARTY!",
                                           "BURGER BLAST!", "TURKEY TIME!",     "FEEDING FRENZY!", ""};
constexpr int kBonusSounds[kBonusSlots] = {kSndSpeedyShoes, kSndWaterWalls, kSndFrozenFoe, kSndPizzaParty,
                                           kSndBurgerBlast, kSndTurkeyTime, kSndFeedingFrenzy, -1};
constexpr int kWaterCost = 2;
// Where the retry's text names the points it asks.
constexpr const char* kAskMark = "{ask}";

}  // namespace

// --- level starts ---

void GameScreen::startGame(bool tutorial, bool randomMode, int level) {
    totalScore_ = 0;
    tutorialLevel_ = tutorial;
    level_.setChallengeCount(0);
    level_.setRandomMode(randomMode);
    buildBoard(level);
    startLevel();
}

void GameScreen::chooseLevel() {
    startGame(tutorialLevel_, engine_.getVarInt(FixedString("gameMode")) != 0, engine_.getVarInt(FixedString("level")));
}

void GameScreen::startTutorial() { startGame(true, false, 1); }

// The first map after the tutorial maps; its number is the level number from here on, so the saved
// level always names the map to continue from.
void GameScreen::startAfterTutorial() { startGame(false, false, engine_.getVarInt(FixedString("tutorialEnd")) + 1); }

void GameScreen::startRandomMode() { startGame(false, true, 1); }

void GameScreen::retryLevel() {
    // The ask of the attempt that ended: a retry that asks less says so.
    const int before = level_.getWinScore();
    totalScore_ = 0;
    level_.setChallengeCount(level_.getChallengeCount() + 1);
    buildBoard(levelNumber_);
    startLevel();
    if (level_.getWinScore() < before) sayRetryAsk();
}

void GameScreen::sayRetryAsk() {
    FixedString said = engine_.getVarString(FixedString("retryAskText"));
    std::string text = said.toNarrow();
    if (text.empty()) return;
    // The text names the ask where it says "{ask}".
    const size_t at = text.find(kAskMark);
    if (at != std::string::npos) text.replace(at, std::strlen(kAskMark), std::to_string(level_.getWinScore()));
    // On a tutorial map the map's own text follows.
    if (talker_.isShown()) {
        FixedString mapText = talker_.getText();
        text += " ";
        text += mapText.toNarrow();
    }
    talker_.setText(FixedString(text.c_str()));
    talker_.show();
    pause();
}

void GameScreen::nextLevel() {
    level_.setChallengeCount(0);
    buildBoard(levelNumber_ + 1);
    startLevel();
}

void GameScreen::buildBoard(int level) {
    levelNumber_ = level;
    levelSetUp_ = true;
    // The player is chosen first so the board puts the chosen glorper on its start cell.
    choosePlayer();
    if (level_.isRandomMode()) {
        level_.generateRandomLevel(level);
        loadTileSet();
    } else {
        loadMap(level);
    }
}

void GameScreen::startLevel() {
    levelRunning_ = true;
    // A level without a clock shows no clock: a full bar would say there is time to run out.
    timeMeter_.setShown(level_.isTimed());
    applyBackground();
    showTotalScore();
    playRandomSong(-1);
}

void GameScreen::loadMap(int n) {
    resetLevel();
    level_.loadLevelConfig(n, tutorialLevel_);
    const Cell start{level_.getGlorperStartX(), level_.getGlorperStartY()};
    player_->setCell(start);
    player_->setTarget(start);
    chomper_->setCell(level_.getChomperStartX(), level_.getChomperStartY());
    chomper_->resetTarget();
    tileBoard_.placeMapTiles(level_);
    for (int i = 0; i < level_.getFoodCount(); ++i) board_.spawnFood();
    board_.refreshPathCosts();
    chomper_->setPrey(player_);
    level_.setRandomMode(false);
    // The reset hid both creatures; the player shows again with the chomper.
    player_->show();
    chomper_->show();
    if (tutorialLevel_) {
        talker_.setText(engine_.getVarString(keyOf("tutorial%d", n)));
        talker_.show();
        pause();
    } else {
        talker_.hide();
    }
}

void GameScreen::loadTileSet() {
    resetLevel();
    const int tileCount = engine_.getVarInt(FixedString("tileCount"));
    const int k = tileCount > 0 ? random_->next() % tileCount : 0;
    const FixedString tileName = engine_.getVarString(keyOf("tile%d", k));
    player_->hide();
    chomper_->hide();
    resetLevel();
    tileBoard_.placeRandomWalls(level_.getWallCount(), tileName);
    for (Creature* creature : {static_cast<Creature*>(player_), static_cast<Creature*>(chomper_.get())}) {
        Cell cell;
        if (board_.randomFreeCell(cell)) creature->setCell(cell);
        creature->resetTarget();
        creature->show();
    }
    for (int i = 0; i < level_.getFoodCount(); ++i) board_.spawnFood();
    board_.refreshPathCosts();
    for (const auto& tile : tileBoard_.getTiles()) engine_.nodePlayAnim(tile->getSprite(), shared_.fadeIn());
    level_.setRandomMode(true);
    talker_.hide();
}

// --- bonuses ---

void GameScreen::loadBonuses() {
    for (int i = 0; i < kBonusSlots; ++i) {
        FixedString name;
        name.format("bonuses/%s", engine_.getVarString(keyOf("bonus%d", i)).toNarrow());
        auto bonus = std::make_unique<BonusItem>(engine_, *random_);
        bonus->load(name);
        board_.addBonusItem(bonus.get());
        bonuses_[static_cast<size_t>(i)] = std::move(bonus);
    }
}

void GameScreen::activateBonus(int index, Creature& taker) {
    if (index == kGoalBonus) {
        takeGoal(taker);
        return;
    }
    if (index < 0 || index >= kBonusSlots) return;
    BonusItem& item = *bonuses_[static_cast<size_t>(index)];
    Creature* effectOn = &taker;
    switch (index) {
        case 0: taker.setHurried(true); break;
        case 1:
            for (const auto& tile : tileBoard_.getTiles()) tile->setPathCost(kWaterCost);
            board_.refreshPathCosts();
            break;
        case 2: {
            Creature* target = opponentOf(taker);
            if (!target) break;
            target->setFrozen(true);
            if (target == player_) scoreBite();
            engine_.shapeSetVisible(goalMarker_, 0.0f);
            effectOn = opponentOf(*target);
            break;
        }
        case 6:
            taker.setAutoFeed(true);
            break;
        default: break;
    }
    playSound(kBonusSounds[index]);
    if (index == 1) {
        Sound* loop = sounds_[kSndWaterLoop];
        engine_.soundSetLooping(loop, true);
        engine_.soundPlay(loop);
    }
    showBanner(FixedString(kBanners[index]));
    if (index == 6) engine_.shapeSetVisible(goalMarker_, 0.0f);
    item.startEffect();
    if (effectOn) startBonusEffect(index, *effectOn);
}

void GameScreen::expireBonuses() {
    auto over = [&](int i) { return !bonuses_[static_cast<size_t>(i)]->isBusy(); };
    Creature* both[2] = {player_, chomper_.get()};
    if (over(0))
        for (Creature* c : both) c->setHurried(false);
    if (over(2))
        for (Creature* c : both)
            if (c->isFrozen()) c->setFrozen(false);
    if (over(6)) {
        if (player_->isAutoFeed()) playBoardSound(kSndBelch);
        for (Creature* c : both)
            if (c->isAutoFeed()) c->setAutoFeed(false);
    }
    if (over(1)) endWaterWalls();
    board_.refreshPathCosts();
}

void GameScreen::clearCreatureFlags() {
    for (Creature* c : {static_cast<Creature*>(player_), static_cast<Creature*>(chomper_.get())}) {
        c->setHurried(false);
        if (c->isFrozen()) c->setFrozen(false);
        if (c->isAutoFeed()) c->setAutoFeed(false);
    }
    endWaterWalls();
    board_.refreshPathCosts();
}

void GameScreen::endWaterWalls() {
    Cell cell;
    if (board_.tileAt(player_->getCell()) && !player_->isWarping() && board_.randomFreeCell(cell)) {
        player_->setResumeAfterWarp(true);
        player_->startWarp(cell);
    }
    if (board_.tileAt(chomper_->getCell()) && !chomper_->isWarping() && board_.randomFreeCell(cell))
        chomper_->startWarp(cell);
    for (const auto& tile : tileBoard_.getTiles()) {
        Sprite* sprite = tile->getSprite();
        if (engine_.shapeGetBlendFunc(sprite) != 1) {
            engine_.shapeSetColor(sprite, 1.0f, 1.0f, 1.0f, 1.0f);
            engine_.shapeSetBlendFunc(sprite, 1);
        }
        tile->setPathCost(-1);
    }
    engine_.soundStop(sounds_[kSndWaterLoop]);
}

// --- songs ---

void GameScreen::loadSongs() {
    // The count is a hand-editable setting: a number without a name (a gap left by an edit) is
    // passed over and the songs named after it still load. A wild count is held to what any
    // settings file could name, and a stop signal leaves the rest unloaded.
    constexpr int kMostSongs = 4096;
    const int count = engine_.getVarInt(FixedString("songCount"));
    const int n = count > kMostSongs ? kMostSongs : count;
    for (int i = 0; i < n && !Engine::stopSignalled(); ++i) {
        const FixedString name = engine_.getVarString(keyOf("song%d", i));
        if (name.empty()) continue;
        songs_.push_back(engine_.loadMusic(name));
    }
    frantic_ = engine_.loadMusic(FixedString("frantic"));
}

void GameScreen::playRandomSong(int except) {
    if (songs_.empty()) return;
    const int count = static_cast<int>(songs_.size());
    // With one song there is no other to choose: it plays again.
    int k = 0;
    if (count > 1) {
        do {
            k = random_->next() % count;
        } while (k == except);
    }
    engine_.musicPlay(songs_[static_cast<size_t>(k)]);
}

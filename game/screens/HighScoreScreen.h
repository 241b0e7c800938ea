// The table of the five best scores, with the name entry of a player who just entered it.
#pragma once

#include <array>
#include <string>

#include "engine/base/FixedString.h"
#include "engine/listener/ScreenListener.h"

class Anim;
class Button;
class Engine;
class Font;
class GameShared;
class Shape;
class Sound;
class Text;

struct HighScoreRecord {
    FixedString name;
    int value = 0;
};

// Decimal digits with a "," before every third digit from the right (300000 -> "300,000").
std::string withThousands(int value);
// Whether a typed character may become part of a stored name: printable, and never a character that
// would split or end a settings line.
bool isNameCharacter(int code);

class HighScoreScreen : public ScreenListener {
public:
    static constexpr int kRows = 5;
    // A name never grows past this many characters, whatever the font measures.
    static constexpr int kMaxNameLength = 24;

    HighScoreScreen(Engine& engine, GameShared& shared) : engine_(engine), shared_(shared) {}

    void build();
    void show();
    void insertScore(int score);
    void save();

    const HighScoreRecord& record(int row) const { return records_[row]; }
    bool isEnteringName() const { return enteringName_; }
    int entryRow() const { return entryRow_; }
    Shape* root() const { return root_; }
    Button* continueButton() const { return continueButton_; }

    void onTick() override;
    void onChar(int code) override;
    void onButtonDown(Button* button) override;
    void onButtonUp(Button* button) override;
    void onAnimFinished(Resource* node, Anim* anim, int param) override;
    // The menu's song, when it ends here, starts again (loopMenuSong).
    void onMusicFinished(Music* music) override;

private:
    // A name read from the settings, held to what the name entry lets a player type: its
    // characters, its length and its width on the table, so it never runs over its score.
    FixedString heldName(const FixedString& read);
    void finishEntry();
    void sortRecords();

    Engine& engine_;
    GameShared& shared_;
    Shape* root_ = nullptr;
    Font* font_ = nullptr;
    std::array<Text*, kRows> nameTexts_{};
    std::array<Text*, kRows> valueTexts_{};
    Button* continueButton_ = nullptr;
    Anim* fadeIn_ = nullptr;
    Anim* fadeOut_ = nullptr;
    Text* title_ = nullptr;
    std::array<HighScoreRecord, kRows> records_{};
    int entryRow_ = -1;
    bool enteringName_ = false;
    double nextBlinkTime_ = 0.0;
    bool cursorShown_ = false;
    Sound* buttonDown_ = nullptr;
    Sound* buttonUp_ = nullptr;
};

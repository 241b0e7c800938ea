// Sizes and places shared by the interface pictures and the widget, text and emitter files.
#pragma once

#include <array>

namespace datagen {

struct ButtonLook {
    const char* name;     // widget file name
    const char* caption;  // text drawn on the button ("" for an icon button)
    int width, height;
    float x, y, depth;    // place in its parent (layouts may move it)
};

// The tutorial talker's box: the text (from kTipboxTextX, kTipboxTextY, wrapped at the box's width
// less both side margins) stands above the "Got it!" button, which sits centred at the bottom.
inline constexpr int kTipboxWidth = 480;
inline constexpr int kTipboxHeight = 260;
inline constexpr int kTipboxTextX = 24;
inline constexpr int kTipboxTextY = 18;
inline constexpr int kTipboxButtonWidth = 140;
inline constexpr int kTipboxButtonHeight = 40;
// The tip panel's speech bubble; its "OK" button sits at its bottom right.
inline constexpr int kTalkboxWidth = 400;
inline constexpr int kTalkboxHeight = 160;

inline constexpr std::array<ButtonLook, 19> kButtons = {{
    {"tutorial", "Tutorial", 220, 40, 0, 0, -20},
    {"newgame", "New Game", 220, 40, 0, 0, -20},
    {"continue", "Continue", 220, 40, 0, 0, -20},
    {"random", "Random Mode", 220, 40, 0, 0, -20},
    {"resume", "Resume", 220, 40, 0, 0, -20},
    {"retry", "Retry Level", 220, 40, 0, 0, -20},
    {"highscore", "High Scores", 220, 40, 0, 0, -20},
    {"options", "Options", 220, 40, 0, 0, -20},
    {"quit", "Quit", 220, 40, 0, 0, -20},
    {"distributor", "More Games", 220, 40, 0, 0, -20},
    {"done", "Done", 160, 40, 80, 350, -20},
    {"resethelp", "Reset Help", 220, 40, 50, 290, -20},
    {"play", "Play!", 200, 52, 220, 352, -30},
    {"tipbox_done", "Got it!", kTipboxButtonWidth, kTipboxButtonHeight, (kTipboxWidth - kTipboxButtonWidth) / 2.0f,
     kTipboxHeight - kTipboxButtonHeight - 16.0f, -1960},
    {"talk_done", "OK", 100, 36, 285, 116, -10},
    {"scoreboard_continue", "Continue", 200, 44, 220, 396, -60},
    {"highscore_continue", "Continue", 200, 44, 220, 410, -90},
    {"menu_button", "", 44, 44, 8, 428, -60},
    {"music_button", "", 44, 44, 588, 428, -60},
}};

// The menu panel: a top, one slice per shown button, a bottom; all this wide.
inline constexpr int kMenuWidth = 280;
inline constexpr int kMenuTopHeight = 58;
inline constexpr int kMenuSliceHeight = 46;
inline constexpr int kMenuBottomHeight = 30;

// Options controls: sliders and the check box share one look, a caption left of the control. They
// stand inside the options panel's border stripes (kMenuBorder wide, kMenuBorderInset in), with
// kPanelMargin free on each side; the knob at either end stays inside the control.
inline constexpr int kMenuBorderInset = 10;
inline constexpr int kMenuBorder = 6;
inline constexpr int kPanelMargin = 10;
inline constexpr int kControlWidth = kMenuWidth - 2 * (kMenuBorderInset + kMenuBorder + kPanelMargin);
inline constexpr int kControlHeight = 40;
inline constexpr int kKnobWidth = 22;
inline constexpr int kKnobHeight = 30;
inline constexpr int kSliderMinX = 116;
inline constexpr int kSliderMaxX = kControlWidth - kKnobWidth / 2 - 2;
inline constexpr int kCheckBoxX = kControlWidth - 36;  // the check box's left edge, 28 wide
// The game centres the panel on its 640-wide display and puts the controls' group at x 160.
inline constexpr int kControlX = (640 - kMenuWidth) / 2 + kMenuBorderInset + kMenuBorder + kPanelMargin - 160;

// Meters: a frame with a bar inside it and a badge on top.
inline constexpr int kMeterWidth = 44;
inline constexpr int kMeterHeight = 176;
inline constexpr int kMeterBarX = 13;
inline constexpr int kMeterBarY = 46;
inline constexpr int kMeterBarWidth = 18;
inline constexpr int kMeterBarHeight = 118;

inline constexpr int kScoreboardWidth = 400;
inline constexpr int kScoreboardHeight = 250;
// The panel's rows (their middles) and where their labels start.
inline constexpr float kTimeBonusRow = 98;
inline constexpr float kChainBonusRow = 144;
inline constexpr float kTotalRow = 202;
inline constexpr int kScoreboardLabelX = 30;

}  // namespace datagen

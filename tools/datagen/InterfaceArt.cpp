// Interface pictures: meters, panels, buttons, options controls, text box backs, scoreboard and title.
#include <cmath>
#include <string>

#include "ArtKit.h"
#include "Authors.h"
#include "Layout.h"
#include "TypeFace.h"

namespace datagen {

namespace {

// Outline colour shared by most pictures: button rims, meter frames, markers, control labels, the
// knob, the talk bubble and the outline that bigWords grows around its letters.
const Rgba kInk = rgb(40, 20, 60);

// Opened from font files in authorInterface before anything is drawn. Caption and label serve the
// small texts, and title serves the large words.
struct Faces {
    TypeFace caption, title, label;
};

// Text centred on a point, white with a dark outline unless told otherwise.
void caption(Canvas& c, TypeFace& face, const std::string& text, float cx, float cy, Rgba colour = Rgba{1, 1, 1, 1},
             Rgba outline = rgb(60, 25, 10), int outlineWidth = 2) {
    // The text is rendered to a canvas of its own and then placed so that its middle sits on (cx,
    // cy). For example, a 41-pixel-wide line centred at cx 100 starts at lround(79.5) = 80.
    const Canvas t = face.line(text, colour, outline, outlineWidth, outlineWidth + 1);
    c.draw(t, static_cast<int>(std::lround(cx - t.width() / 2.0f)), static_cast<int>(std::lround(cy - t.height() / 2.0f)));
}

// 0 normal, 1 pressed, 2 hover.
Canvas button(Faces& f, const ButtonLook& b, int state) {
    // A pressed button (state 1) draws its body and content 2 pixels lower and skips the drop
    // shadow, so it looks pushed into the place where the shadow was.
    Canvas c(b.width, b.height);
    const float w = static_cast<float>(b.width), h = static_cast<float>(b.height);
    const float sink = state == 1 ? 2.0f : 0.0f;
    // An empty caption marks an icon button, which gets tighter corners (radius 10) instead of a
    // pill shape. With a caption, a 40-pixel-high button gets radius 40 / 2 - 2 = 18.
    const bool icon = b.caption[0] == 0;
    const float radius = icon ? 10.0f : h / 2 - 2;
    Rgba top = rgb(255, 190, 70), bottom = rgb(235, 100, 30);
    if (state == 1) top = rgb(225, 140, 40), bottom = rgb(190, 70, 20);
    if (state == 2) top = rgb(255, 225, 120), bottom = rgb(250, 140, 40);
    // The shadow is offset 3 pixels below the body and drawn only for the up and hover states.
    if (state != 1) c.fill(roundRect(2, 4, w - 2, h - 1, radius), Rgba{0.1f, 0.05f, 0.15f, 0.45f}, 2.0f);
    const Field body = roundRect(2, 1 + sink, w - 2, h - 3 + sink, radius);
    outlined(c, body, vertical(1 + sink, top, h - 3 + sink, bottom), 1.8f, kInk);
    // The gloss covers the upper half of the face. It is intersected with the body so it never
    // spills past the rounded outline.
    c.fill(intersect(roundRect(6, 4 + sink, w - 6, h * 0.5f + sink, radius * 0.8f), body), Rgba{1, 1, 1, 0.28f});
    // A pale 2-pixel ring on top of the body is the only hover cue besides the lighter colours.
    if (state == 2) c.fill(ring(body, 2), Rgba{1, 1, 0.8f, 0.9f});
    if (!icon) {
        caption(c, f.caption, b.caption, w / 2, h / 2 - 1 + sink);
    } else if (std::string(b.name) == "menu_button") {
        for (int k = -1; k <= 1; ++k)
            outlined(c, roundRect(w / 2 - 11, h / 2 - 2 + k * 8 + sink, w / 2 + 11, h / 2 + 2 + k * 8 + sink, 2), solid(Rgba{1, 1, 1, 1}), 1.2f, rgb(120, 50, 10));
    } else {
        const float x = w / 2, y = h / 2 + sink;
        const Field note = unite(unite(ellipse(x - 6, y + 8, 5.5f, 4), ellipse(x + 8, y + 5, 5.5f, 4)),
                                 unite(roundRect(x - 2, y - 12, x + 1, y + 8, 1), roundRect(x + 12, y - 15, x + 15, y + 5, 1)));
        const Field beam = polygon({x - 2, y - 12, x + 15, y - 16, x + 15, y - 11, x - 2, y - 7});
        outlined(c, unite(note, beam), solid(Rgba{1, 1, 1, 1}), 1.2f, rgb(120, 50, 10));
    }
    return c;
}

// Time meters are violet and score meters are blue. The dark slot is cut 1.5 pixels outside the
// kMeterBar rectangle so the bar drawn by meterBar fits inside it with a small margin.
Canvas meterBase(bool time) {
    Canvas c(kMeterWidth, kMeterHeight);
    const float w = kMeterWidth, h = kMeterHeight;
    const Field frame = roundRect(3, 18, w - 3, h - 2, 12);
    outlined(c, frame, vertical(18, time ? rgb(140, 110, 230) : rgb(110, 150, 240), h, time ? rgb(80, 50, 160) : rgb(50, 80, 170)), 2, kInk);
    const Field slot = roundRect(kMeterBarX - 1.5f, kMeterBarY - 1.5f, kMeterBarX + kMeterBarWidth + 1.5f, kMeterBarY + kMeterBarHeight + 1.5f, 4);
    c.fill(slot, rgb(25, 15, 45));
    // Ticks mark a quarter, half and three quarters of the bar's height. For example, a bar 200
    // high gets ticks at 50, 100 and 150 below kMeterBarY.
    for (int k = 1; k < 4; ++k) {
        const float y = kMeterBarY + kMeterBarHeight * k / 4.0f;
        c.fill(segment(6, y, 10, y, 1), Rgba{1, 1, 1, 0.7f});
    }
    c.fill(ellipse(w * 0.35f, 40, 4, 10), Rgba{1, 1, 1, 0.25f});
    return c;
}

// A plain white block exactly the size of the slot's inside, with nothing else drawn on it.
Canvas meterBar() {
    Canvas c(kMeterBarWidth, kMeterBarHeight);
    c.clear(Rgba{1, 1, 1, 1});
    return c;
}

// The time marker is a clock face and the score marker is a star, both on the same 40 by 40 canvas
// so they line up the same way.
Canvas marker(bool time) {
    Canvas c(40, 40);
    if (time) {
        outlined(c, circle(20, 20, 16), shaded(rgb(255, 250, 235), 20, 20, 16, 16), 2.5f, kInk);
        c.fill(ring(circle(20, 20, 16), 3), rgb(230, 70, 60));
        // Twelve hour dots are spaced 0.5236 radians (30 degrees) apart on a circle of radius 11.5
        // inside the 16-pixel face.
        for (int k = 0; k < 12; ++k) {
            const float a = k * 0.5236f;
            c.fill(circle(20 + 11.5f * std::cos(a), 20 + 11.5f * std::sin(a), 1.1f), kInk);
        }
        c.fill(segment(20, 20, 20, 10, 1.6f), kInk);
        c.fill(segment(20, 20, 27, 22, 1.6f), kInk);
        c.fill(circle(20, 20, 2), rgb(230, 70, 60));
    } else {
        outlined(c, star(20, 21, 18, 8), shaded(rgb(255, 215, 60), 20, 20, 18, 18), 2.2f, kInk);
        c.fill(star(20, 21, 9, 4), Rgba{1, 1, 0.85f, 0.6f});
    }
    return c;
}

// The menu is built from three pieces stacked vertically. The top and bottom pieces overrun the
// edge that meets the slice by 20 pixels, and the slice overruns both its edges by 2 pixels, so
// the pieces join without a visible seam.
Canvas menuPiece(Faces& f, int kind) {  // 0 top, 1 slice, 2 bottom
    const int h = kind == 0 ? kMenuTopHeight : (kind == 1 ? kMenuSliceHeight : kMenuBottomHeight);
    Canvas c(kMenuWidth, h);
    const float w = kMenuWidth;
    const Paint body = vertical(0, rgb(120, 80, 200, 0.92f), static_cast<float>(h), rgb(100, 60, 180, 0.92f));
    const Rgba border = rgb(255, 210, 90);
    if (kind == 1) {
        const float in = kMenuBorderInset, out = kMenuBorderInset + kMenuBorder;
        c.fill(roundRect(in + 4, -2, w - in - 4, h + 2, 0), body);
        c.fill(roundRect(in, -2, out, h + 2, 0), border);
        c.fill(roundRect(w - out, -2, w - in, h + 2, 0), border);
    } else if (kind == 0) {
        c.fill(roundRect(10, 20, w - 10, h + 20, 16), border);
        c.fill(roundRect(16, 26, w - 16, h + 20, 12), body);
        outlined(c, roundRect(30, 4, w - 30, 40, 12), vertical(4, rgb(255, 120, 160), 40, rgb(220, 60, 120)), 2, kInk);
        caption(c, f.caption, "Pelmo Glorpers", w / 2, 21);
    } else {
        c.fill(roundRect(10, -20, w - 10, h - 4, 16), border);
        c.fill(roundRect(16, -20, w - 16, h - 10, 12), body);
        c.fill(star(w / 2, h - 8, 8, 3.5f), rgb(255, 240, 160));
    }
    return c;
}

Canvas control(Faces& f, const std::string& text, bool slider, int state) {
    Canvas c(kControlWidth, kControlHeight);
    const float cy = kControlHeight / 2.0f;
    const Canvas label = f.label.line(text, Rgba{1, 1, 1, 1}, kInk, 2, 3);
    // The label sits at the left edge, centred vertically. The groove or box is then drawn at the
    // fixed x positions from the layout constants.
    c.draw(label, 2, static_cast<int>(cy - label.height() / 2.0f));
    if (slider) {
        // The groove reaches 6 pixels past the knob's travel range at both ends.
        const Field groove = roundRect(kSliderMinX - 6, cy - 5, kSliderMaxX + 6, cy + 5, 5);
        outlined(c, groove, vertical(cy - 5, rgb(40, 20, 70), cy + 5, rgb(90, 60, 140)), 1.5f, rgb(255, 220, 120));
    } else {
        const Field box = roundRect(kCheckBoxX, cy - 14, kCheckBoxX + 28, cy + 14, 6);
        // The check box colour follows the same state codes as the buttons: 1 pressed (darker), 2
        // hover (lightest).
        const Rgba fill = state == 2 ? rgb(255, 250, 220) : (state == 1 ? rgb(220, 210, 190) : rgb(250, 245, 235));
        outlined(c, box, solid(fill), 2, kInk);
    }
    return c;
}

Canvas knob() {
    Canvas c(kKnobWidth, kKnobHeight);
    outlined(c, roundRect(2, 2, kKnobWidth - 2, kKnobHeight - 2, 6), shaded(rgb(255, 200, 60), 11, 15, 10, 14), 1.6f, kInk);
    for (int k = -1; k <= 1; ++k) c.fill(segment(7, 15 + k * 4.0f, 15, 15 + k * 4.0f, 0.7f), rgb(150, 90, 20));
    return c;
}

Canvas checkMark() {
    Canvas c(30, 30);
    // Two thick segments that share the corner point (12, 22).
    const Field tick = unite(segment(6, 15, 12, 22, 3), segment(12, 22, 25, 6, 3));
    outlined(c, tick, solid(rgb(60, 190, 70)), 1.5f, rgb(10, 60, 20));
    return c;
}

Canvas tipbox() {
    Canvas c(kTipboxWidth, kTipboxHeight);
    const float w = kTipboxWidth, h = kTipboxHeight;
    // The shadow is offset down and to the right of the panel, and the white inner ring sits 6
    // pixels inside the golden border.
    c.fill(roundRect(6, 8, w - 2, h - 1, 18), Rgba{0, 0, 0, 0.35f}, 4);
    outlined(c, roundRect(3, 3, w - 6, h - 6, 16), vertical(0, rgb(60, 40, 120, 0.94f), h, rgb(40, 25, 90, 0.94f)), 3, rgb(255, 210, 90));
    c.fill(ring(roundRect(9, 9, w - 12, h - 12, 12), 1.5f), Rgba{1, 1, 1, 0.25f});
    return c;
}

Canvas talkbox() {
    Canvas c(kTalkboxWidth, kTalkboxHeight);
    const float w = kTalkboxWidth, h = kTalkboxHeight;
    // The bubble is a rounded box joined with a triangular tail whose tip reaches x 2 near the
    // lower left. The shadow is the same shape grown by 3 pixels.
    const Field bubble = unite(roundRect(18, 4, w - 4, h - 4, 22), polygon({24, h - 60, 2, h - 20, 40, h - 40}));
    c.fill(grown(bubble, 3), Rgba{0, 0, 0, 0.25f}, 5);
    outlined(c, bubble, vertical(0, rgb(255, 255, 255), h, rgb(235, 240, 255)), 2.5f, kInk);
    return c;
}

Canvas scoreboard(Faces& f) {
    Canvas c(kScoreboardWidth, kScoreboardHeight);
    const float w = kScoreboardWidth, h = kScoreboardHeight;
    c.fill(roundRect(8, 10, w - 2, h - 1, 24), Rgba{0, 0, 0, 0.35f}, 5);
    outlined(c, roundRect(4, 4, w - 6, h - 6, 22), vertical(0, rgb(90, 60, 180, 0.95f), h, rgb(50, 30, 120, 0.95f)), 3, rgb(255, 210, 90));
    c.fill(roundRect(30, 10, w - 30, 50, 14), rgb(255, 120, 160, 0.9f));
    // The time bonus's label is a picture of its own (scoreboardTimeLabel): a level without a clock
    // hides its whole line.
    const char* labels[] = {"Chain Bonus", "Total"};
    const float rows[] = {kChainBonusRow, kTotalRow};
    for (int i = 0; i < 2; ++i) {
        const Canvas t = f.label.line(labels[i], i == 1 ? rgb(255, 230, 80) : Rgba{1, 1, 1, 1}, kInk, 2, 3);
        c.draw(t, kScoreboardLabelX, static_cast<int>(rows[i] - t.height() / 2.0f));
    }
    c.fill(roundRect(30, 170, w - 30, 173, 1.5f), Rgba{1, 1, 1, 0.5f});
    for (int k = 0; k < 2; ++k) c.fill(star(k ? w - 22 : 22, 30, 10, 4.5f), rgb(255, 230, 100));
    return c;
}

// Uses the same face, colours and outline as the scoreboard's own labels, so the separate sprite
// matches them.
Canvas scoreboardTimeLabel(Faces& f) { return f.label.line("Time Bonus", Rgba{1, 1, 1, 1}, kInk, 2, 3); }

Canvas bigWords(TypeFace& face, const std::string& text, Rgba top, Rgba bottom, int pad) {
    // The white letters serve only as a mask.
    const Canvas ink = face.line(text, Rgba{1, 1, 1, 1}, Rgba{}, 0, pad);
    // The mask is grown by 4 pixels in kInk to make the outline.
    Canvas c = dilate(ink, 4, kInk);
    // The gradient starts and ends inside the padding, so its colours run across the letters
    // rather than the empty margin.
    const Paint fill = vertical(static_cast<float>(pad), top, static_cast<float>(ink.height() - pad), bottom);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) c.blend(x, y, fill(x + 0.5f, y + 0.5f), ink.at(x, y).a);
    c.addGlow(rgb(255, 240, 180), 4, 0.6f);
    return c;
}

Canvas gameOver(Faces& f) {
    return bigWords(f.title, "GAME OVER", rgb(255, 120, 120), rgb(200, 30, 60), 10);
}

Canvas splashTitle(Faces& f, TypeFace& sub) {
    Canvas c(540, 190);
    const Canvas a = bigWords(f.title, "Pelmo", rgb(255, 240, 120), rgb(255, 140, 40), 10);
    const Canvas b = bigWords(sub, "Glorpers", rgb(140, 240, 255), rgb(60, 150, 240), 10);
    // Each word is centred horizontally on the 540-pixel canvas. For example, a word 300 pixels
    // wide starts at x = 120. The second word starts 86 pixels down.
    c.draw(a, (540 - a.width()) / 2, 0);
    c.draw(b, (540 - b.width()) / 2, 86);
    return c;
}

Canvas titleLogo(Faces& f) {
    Canvas c(320, 220);
    outlined(c, circle(160, 80, 62), shaded(rgb(90, 200, 120), 160, 80, 62, 62), 4, rgb(240, 240, 255));
    // Eyes alternate in height: the middle one (k = 1) sits 10 pixels lower. The pupils are offset
    // by (2, 3) from the eye centres.
    for (int k = 0; k < 3; ++k) c.fill(circle(136 + k * 24.0f, 70 + (k % 2) * 10.0f, 10), Rgba{1, 1, 1, 0.9f});
    for (int k = 0; k < 3; ++k) c.fill(circle(138 + k * 24.0f, 73 + (k % 2) * 10.0f, 4.5f), rgb(20, 40, 30));
    caption(c, f.label, "GLORP GAMES", 160, 176, rgb(240, 240, 255), rgb(20, 40, 30), 2);
    caption(c, f.caption, "presents", 160, 204, rgb(180, 220, 190), rgb(0, 0, 0), 1);
    return c;
}

Canvas sheen() {
    Canvas c(120, 480);
    // The band's centre line runs from x 75 at the top to x 45 at the bottom. Alpha falls linearly
    // to zero 35 pixels away from it. For example, at y 240 the centre is at 60, so x 77.5 gets
    // alpha 0.5.
    c.fill(polygon({40, 0, 110, 0, 80, 480, 10, 480}), [](float x, float y) {
        const float centre = 75 - y * (30.0f / 480.0f);
        const float k = 1.0f - std::fabs(x - centre) / 35.0f;
        return Rgba{1, 1, 1, std::max(0.0f, k)};
    });
    return c;
}

}  // namespace

void authorInterface(DataSet& data, const std::string& fontFolder) {
    Faces f;
    TypeFace sub;
    // Every face must be opened before any of the drawing calls below use it.
    f.caption.open(fontFolder + "/DejaVuSans-Bold.ttf", 17);
    f.label.open(fontFolder + "/DejaVuSerif-Bold.ttf", 19);
    f.title.open(fontFolder + "/DejaVuSerif-Bold.ttf", 64);
    sub.open(fontFolder + "/DejaVuSerif-Bold.ttf", 50);

    for (const ButtonLook& b : kButtons) {
        const std::string base = std::string("ui/button_") + b.name;
        const char* states[] = {"_up", "_down", "_over"};
        // The suffix order matches button's state codes: 0 up, 1 down (pressed), 2 over (hover).
        for (int s = 0; s < 3; ++s) {
            SpritePlace p;
            p.depth = b.depth;
            data.addSprite(base + states[s], button(f, b, s), p);
        }
    }
    // Both meters share one base drawer and one blank bar, differing only in colour, marker and
    // placement.
    data.addSprite("time_base", meterBase(true), SpritePlace{12, 30, -40});
    data.addSprite("score_base", meterBase(false), SpritePlace{584, 30, -40});
    data.addSprite("time_meter", meterBar(), SpritePlace{kMeterBarX, kMeterBarY, -1});
    data.addSprite("score_meter", meterBar(), SpritePlace{kMeterBarX, kMeterBarY, -1});
    data.addSprite("time_marker", marker(true), SpritePlace{2, 0, -2});
    data.addSprite("score_marker", marker(false), SpritePlace{2, 0, -2});

    Canvas chain(640, 56);
    // Deep and nearly opaque: the banner's light text reads the same over any board and tile.
    chain.fill(roundRect(-20, 4, 660, 52, 20), vertical(4, rgb(120, 30, 110, 0.97f), 52, rgb(70, 15, 80, 0.97f)));
    // The banner's rounded ends lie 20 pixels outside the 640-pixel canvas on both sides, so only
    // its straight top and bottom edges show.
    chain.fill(ring(roundRect(-20, 4, 660, 52, 20), 2.5f), rgb(255, 230, 120));
    data.addSprite("chain_bar", chain, SpritePlace{0, 200, -940, 1, 1, 1, 1, 0});
    Canvas plaque(200, 40);
    outlined(plaque, roundRect(3, 3, 197, 37, 16), vertical(0, rgb(110, 70, 200, 0.9f), 40, rgb(70, 40, 150, 0.9f)), 2.5f, rgb(255, 210, 90));
    data.addSprite("score_bar", plaque, SpritePlace{220, 8, -55});

    data.addSprite("menu_top", menuPiece(f, 0), SpritePlace{0, 0, -10});
    data.addSprite("menu_slice", menuPiece(f, 1), SpritePlace{0, 0, -10, 1, 1, 1, 1, 0});
    data.addSprite("menu_bottom", menuPiece(f, 2), SpritePlace{0, 0, -10});

    const struct {
        const char* name;
        const char* label;
    } sliders[] = {{"sound_volume", "Sound"}, {"music_volume", "Music"}, {"graphics_quality", "Graphics"}};
    for (const auto& s : sliders) data.addSprite(std::string("ui/slider_") + s.name, control(f, s.label, true, 0));
    data.addSprite("ui/slider_knob", knob());
    const char* states[] = {"_up", "_down", "_over"};
    // The same three suffixes and state codes as the buttons, applied to the full-screen check
    // box.
    for (int s = 0; s < 3; ++s) data.addSprite(std::string("ui/check_fullscreen") + states[s], control(f, "Full Screen", false, s));
    data.addSprite("ui/check_mark", checkMark(), SpritePlace{kCheckBoxX - 1, 5, -1});

    data.addSprite("ui/tipbox", tipbox());
    data.addSprite("ui/talkbox", talkbox());
    data.addSprite("scoreboard", scoreboard(f), SpritePlace{120, 80, -20});
    // Placed on the panel (its parent) where the panel's other labels are drawn, in front of it.
    const Canvas timeLabel = scoreboardTimeLabel(f);
    // Centred on kTimeBonusRow and truncated to whole pixels, the same rule scoreboard uses for
    // its other rows, so all three labels line up.
    data.addSprite("scoreboard_time", timeLabel,
                   SpritePlace{kScoreboardLabelX, static_cast<float>(static_cast<int>(kTimeBonusRow - timeLabel.height() / 2.0f)), -30});
    data.addSprite("ui/gameover", gameOver(f));
    data.addSprite("splash_title", splashTitle(f, sub), SpritePlace{50, 119, -20});
    Canvas glow(600, 280);
    softGlow(glow, 300, 140, 290, 130, rgb(255, 230, 150, 0.8f), 1.4f);
    SpritePlace glowPlace{20, 100, -10};
    // Additive blending makes the glow brighten whatever lies behind the title instead of covering
    // it.
    glowPlace.blend = "add";
    data.addSprite("splash_glow", glow, glowPlace);
    data.addSprite("title_logo", titleLogo(f), SpritePlace{160, 120, 99});
    data.addSprite("title_sheen", sheen(), SpritePlace{-160, 0, 98});
}

}  // namespace datagen

// Drawing recipes of the library's pictures.
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ArtKit.h"
#include "Catalogue.h"
#include "TypeFace.h"

namespace sfgen {

using namespace datagen;

// Splits a 0xRRGGBB value into its three 8-bit channels, red in the high byte: 0x102030 gives 16,
// 32 and 48.
Rgba FromHex(unsigned rgb, float alpha)
{
    return datagen::rgb(static_cast<int>((rgb >> 16) & 255), static_cast<int>((rgb >> 8) & 255),
                        static_cast<int>(rgb & 255), alpha);
}

namespace {

constexpr float kPi = 3.14159265f;

// A square-cornered box, made as a rounded one with zero radius.
Field rect(float x0, float y0, float x1, float y1) { return roundRect(x0, y0, x1, y1, 0.0f); }

// Text centred on (cx, cy) in one colour with a soft dark outline.
void Caption(Canvas& c, TypeFace& type, const std::string& text, float cx, float cy, Rgba colour, int outline = 2)
{
    Canvas line = type.line(text, colour, rgb(10, 14, 24, 0.85f), outline, outline + 1);
    // Centring subtracts half the rendered line's size and truncates to whole pixels: an
    // 81-pixel-wide line at cx 100 starts at x 59.
    c.draw(line, static_cast<int>(cx - line.width() / 2.0f), static_cast<int>(cy - line.height() / 2.0f));
}

}  // namespace

Canvas ReferralBackground()
{
    // Light panels under dark text: the catalogue's rows are white and its fonts dark.
    const int w = 1024, h = 768;
    // The canvas matches the 1024 x 768 size the menus are designed at.
    Canvas c(w, h);
    c.fill(rect(0, 0, w, h), vertical(0, rgb(236, 243, 249), h, rgb(214, 228, 240)));
    // Soft light from the upper right and a few faint rings far behind the panels.
    softGlow(c, 860, 40, 520, 420, rgb(255, 255, 255, 0.55f), 1.3f);
    Random random(0x5eed);
    for (int i = 0; i < 10; ++i) {
        // Ring centres fall between y 140 and h - 80 = 688, below the header's rules, which end at
        // 95, and above the footer band, which starts at 710.
        const float x = random.range(0, w), y = random.range(140, h - 80), r = random.range(50, 150);
        c.fill(ring(circle(x, y, r), 2.0f), rgb(120, 160, 200, random.range(0.05f, 0.10f)));
    }
    // Header and footer bands, each with a thin gold rule.
    c.fill(rect(0, 0, w, 88), vertical(0, rgb(252, 253, 255), 88, rgb(232, 240, 248)));
    // The gold rule fills rows 88 to 91 right under the 88-pixel header, and a faint dark strip
    // down to 95 shades the panel beneath. The footer's 2-pixel rule lies along its top edge at
    // 710.
    c.fill(rect(0, 88, w, 91), rgb(214, 170, 72));
    c.fill(rect(0, 91, w, 95), rgb(0, 0, 0, 0.06f));
    c.fill(rect(0, h - 58, w, h), vertical(h - 58, rgb(226, 236, 246), h, rgb(206, 220, 236)));
    c.fill(rect(0, h - 58, w, h - 56), rgb(214, 170, 72));
    // A small emblem at the header's left: a shelf of three game boxes.
    const Rgba boxes[3] = {rgb(242, 165, 65), rgb(43, 158, 216), rgb(139, 184, 63)};
    for (int i = 0; i < 3; ++i) {
        // The boxes start at x 24, 40 and 56 and are 13 wide, which leaves 3-pixel gaps. The shelf
        // below spans x 18 to 76 and starts at their bottom edge, y 60.
        const float x0 = 24.0f + i * 16.0f;
        outlined(c, roundRect(x0, 22, x0 + 13, 60, 2), solid(boxes[i]), 1.5f, rgb(40, 52, 72));
    }
    c.fill(roundRect(18, 60, 76, 66, 2), rgb(150, 110, 40));
    return c;
}

// The list draws a mark 3 design pixels above its entry's top and 17 left of the entry: the picture
// is as tall as an entry's button, its disc centred on the button's label and clear of its left edge.
Canvas RadioMark(bool pressed)
{
    // A disc of radius 6 centred at x 6.5 spans 0.5 to 12.5 of the 13-pixel width, and y 20.5 puts
    // it at mid-height of the 40-pixel picture.
    constexpr float cx = 6.5f, cy = 20.5f, r = 6.0f;
    Canvas c(13, 40);
    c.fill(circle(cx, cy, r), shaded(rgb(232, 236, 242), cx, cy, r, r));
    c.fill(ring(circle(cx, cy, r), 1.2f), rgb(40, 56, 80));
    // Only the pressed state adds the gold inner dot of radius 3; the disc and its rim are the
    // same in both states.
    if (pressed) c.fill(circle(cx, cy, 3.0f), shaded(rgb(214, 150, 40), cx, cy, 3.0f, 3.0f));
    return c;
}

Canvas WindowTexture(bool active)
{
    Canvas c(64, 64);
    const Rgba base = active ? rgb(244, 247, 251) : rgb(232, 235, 239);
    c.fill(rect(0, 0, 64, 64), base);
    // A fine, wrapping grain: every offset is taken modulo the tile size.
    Random random(active ? 7u : 11u);
    for (int i = 0; i < 420; ++i) {
        const int x = random.below(64), y = random.below(64);
        // Each of the 420 specks is light or dark at equal odds, at 4% to 10% opacity, so the tile
        // stays close to its base colour.
        c.blend(x, y, random.unit() < 0.5f ? rgb(255, 255, 255) : rgb(90, 110, 140), random.range(0.04f, 0.10f));
    }
    return c;
}

Canvas TitleTile(bool active)
{
    Canvas c(32, 32);
    c.fill(rect(0, 0, 32, 32), active ? vertical(0, rgb(214, 230, 248), 32, rgb(176, 204, 236))
                                      : vertical(0, rgb(226, 230, 236), 32, rgb(200, 206, 214)));
    // A 1-pixel light line on the top row gives the tile an edge highlight.
    c.fill(rect(0, 0, 32, 1), rgb(255, 255, 255, 0.25f));
    return c;
}

Canvas FolderIcon(bool open)
{
    Canvas c(16, 16);
    const Rgba ink = rgb(92, 66, 20);
    const Rgba manila = rgb(240, 196, 92);
    // The back with its tab, then the front: flat when closed, tipped forward when open.
    outlined(c, unite(roundRect(1.5f, 3.5f, 7.5f, 6.5f, 1.0f), roundRect(1.5f, 4.5f, 14.5f, 13.5f, 1.0f)),
             solid(scaled(manila, 0.85f)), 1.0f, ink);
    // The open front leans right, spanning x 4 to 15.5 at its top and 1.5 to 13 at its bottom, so
    // it stands out past the back. Closed, it has the back's width.
    if (open)
        outlined(c, polygon({4.0f, 7.5f, 15.5f, 7.5f, 13.0f, 13.5f, 1.5f, 13.5f}),
                 vertical(7.5f, rgb(252, 222, 140), 13.5f, manila), 1.0f, ink);
    else
        outlined(c, roundRect(1.5f, 6.5f, 14.5f, 13.5f, 1.0f), vertical(6.5f, rgb(250, 214, 124), 13.5f, manila), 1.0f,
                 ink);
    return c;
}

Canvas FileIcon()
{
    Canvas c(16, 16);
    const Rgba ink = rgb(60, 72, 96);
    // A page with its top right corner folded down, and three lines of text.
    outlined(c, polygon({3.5f, 1.5f, 10.0f, 1.5f, 12.5f, 4.0f, 12.5f, 14.5f, 3.5f, 14.5f}), solid(rgb(252, 253, 255)),
             1.0f, ink);
    // The fold is the triangle cut from the page's corner between x 10 and 12.5, filled a shade
    // darker than the page.
    outlined(c, polygon({10.0f, 1.5f, 12.5f, 4.0f, 10.0f, 4.0f}), solid(rgb(214, 222, 234)), 1.0f, ink);
    for (int i = 0; i < 3; ++i) {
        // The lines sit at y 6.5, 9 and 11.5. The last one stops at x 9 instead of 11.
        const float y = 6.5f + 2.5f * static_cast<float>(i);
        c.fill(rect(5.0f, y, i == 2 ? 9.0f : 11.0f, y + 1.0f), rgb(120, 136, 164));
    }
    return c;
}

namespace {

// The scene of one game, inside a 200 x 150 picture above its title band.
void DrawMotif(Canvas& c, const Game& game)
{
    const Rgba hue = FromHex(game.hue);
    const Rgba ink = rgb(20, 22, 34);
    // game.motif picks the scene. Values 0 to 10 each have their own, and any other value draws
    // the clock.
    switch (game.motif) {
    case 0:  // lanterns drifting down a cliff
        c.fill(polygon({0, 40, 70, 60, 90, 150, 0, 150}), rgb(40, 44, 60));
        for (int i = 0; i < 4; ++i) {
            const float x = 90.0f + i * 26, y = 30.0f + i * 22;
            softGlow(c, x, y, 22, 22, withAlpha(hue, 0.6f), 1.5f);
            outlined(c, roundRect(x - 8, y - 10, x + 8, y + 10, 5), shaded(hue, x, y, 8, 10), 1.5f, ink);
        }
        break;
    case 1:  // a brass tree with gear fruit
        c.fill(rect(92, 70, 108, 128), rgb(120, 84, 40));
        c.fill(circle(100, 58, 44), shaded(rgb(96, 140, 60), 100, 58, 44, 44));
        for (int i = 0; i < 6; ++i) {
            // Six gears at 60-degree steps around an ellipse with radii 28 by 24, centred on the
            // crown.
            const float a = i * kPi / 3, x = 100 + 28 * std::cos(a), y = 58 + 24 * std::sin(a);
            outlined(c, star(x, y, 8, 5.5f, 8), shaded(hue, x, y, 8, 8), 1.2f, ink);
        }
        break;
    case 2:  // a boat on rolling waves
        // Each of the three wave layers lies 14 pixels lower and has its phase shifted by i. Its
        // top colour grows less opaque: 0.9, then 0.75, then 0.6. The lambda itself serves as the
        // shape being filled.
        for (int i = 0; i < 3; ++i)
            c.fill([i](float x, float y) { return (88.0f + i * 14 + 6 * std::sin(x / 14 + i)) - y; },
                   vertical(80, withAlpha(hue, 0.9f - i * 0.15f), 150, rgb(16, 60, 110)));
        outlined(c, polygon({60, 78, 140, 78, 126, 98, 74, 98}), solid(rgb(236, 80, 60)), 1.5f, ink);
        c.fill(rect(98, 44, 102, 78), ink);
        outlined(c, polygon({102, 46, 132, 72, 102, 72}), solid(rgb(250, 246, 230)), 1.2f, ink);
        break;
    case 3:  // a castle wall overgrown with vines
        c.fill(rect(40, 40, 160, 128), shaded(rgb(150, 146, 138), 100, 80, 70, 60));
        for (int i = 0; i < 6; ++i) c.fill(rect(40.0f + i * 22, 28, 52.0f + i * 22, 42), rgb(150, 146, 138));
        c.fill(roundRect(88, 84, 112, 128, 12), ink);
        for (int i = 0; i < 9; ++i) c.fill(circle(46.0f + i * 14, 46.0f + (i % 3) * 16, 9), withAlpha(hue, 0.9f));
        break;
    case 4:  // a quill writing under falling letters
        for (int i = 0; i < 7; ++i) {
            // i * 37 % 60 scatters the letters' heights: for i from 0 to 6 it gives y 22, 59, 36,
            // 73, 50, 27 and 64.
            const float x = 24.0f + i * 24, y = 22.0f + (i * 37 % 60);
            outlined(c, roundRect(x - 8, y - 8, x + 8, y + 8, 3), solid(rgb(244, 238, 220)), 1.2f, ink);
            c.fill(segment(x - 3, y + 3, x + 3, y - 3, 1.3f), withAlpha(hue, 1));
        }
        outlined(c, polygon({70, 130, 150, 60, 160, 66, 80, 136}), solid(rgb(250, 250, 250)), 1.4f, ink);
        break;
    case 5:  // a spark hopping over lava
        c.fill([](float x, float y) { return (112.0f + 5 * std::sin(x / 9)) - y; },
               vertical(105, rgb(255, 120, 40), 150, rgb(120, 20, 10)));
        for (int i = 0; i < 3; ++i) c.fill(roundRect(30.0f + i * 56, 94, 66.0f + i * 56, 104, 3), rgb(50, 40, 40));
        softGlow(c, 108, 56, 36, 36, rgb(255, 200, 80, 0.8f), 1.3f);
        outlined(c, unite(circle(108, 62, 12), polygon({98, 58, 108, 30, 118, 58})), shaded(hue, 108, 58, 12, 18),
                 1.5f, ink);
        break;
    case 6:  // stars joined by threads
    {
        const float pts[] = {30, 40, 70, 24, 110, 52, 150, 30, 170, 84, 120, 100, 60, 92};
        // The seven points are joined in order by six threads. The test i + 3 < 14 ends with the
        // thread from the sixth point to the seventh.
        for (int i = 0; i + 3 < 14; i += 2)
            c.fill(segment(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], 1.2f), rgb(200, 210, 255, 0.7f));
        for (int i = 0; i < 14; i += 2) {
            softGlow(c, pts[i], pts[i + 1], 14, 14, rgb(220, 220, 255, 0.5f), 1.5f);
            c.fill(star(pts[i], pts[i + 1], 7, 3), rgb(255, 250, 220));
        }
        break;
    }
    case 7:  // a pile of parcels
        for (int i = 0; i < 5; ++i) {
            // Parcels 0 to 2 form the bottom row at x 40, 82 and 124 on y 122. Parcels 3 and 4 sit
            // 36 pixels higher, at x 60 and 102, each over the gap between two lower boxes.
            const float x = 40.0f + (i % 3) * 42 + (i / 3) * 20, y = 122.0f - (i / 3) * 36;
            outlined(c, rect(x, y - 34, x + 38, y), shaded(rgb(196, 150, 96), x + 19, y - 17, 30, 30), 1.5f, ink);
            c.fill(rect(x + 16, y - 34, x + 22, y), withAlpha(hue, 1));
        }
        break;
    case 8:  // glowing crystals in dark rock
        c.fill(rect(0, 0, 200, 150), rgb(30, 28, 36, 0.6f));
        for (int i = 0; i < 5; ++i) {
            // The crystals alternate between the game's hue and pink, and between y 70 and y 96.
            const float x = 36.0f + i * 32, y = 70.0f + (i % 2) * 26;
            softGlow(c, x, y, 24, 24, withAlpha(hue, 0.5f), 1.5f);
            outlined(c, diamond(x, y, 11, 18), shaded(i % 2 ? hue : rgb(230, 110, 200), x, y, 11, 18), 1.2f, ink);
        }
        break;
    case 9:  // a teapot
        outlined(c, unite(ellipse(100, 92, 46, 34), polygon({140, 84, 176, 60, 180, 66, 146, 100})),
                 shaded(hue, 100, 92, 46, 34), 2.0f, ink);
        c.fill(ring(ellipse(52, 92, 14, 18), 5), ink);
        outlined(c, ellipse(100, 58, 22, 8), solid(scaled(hue, 0.8f)), 1.5f, ink);
        c.fill(circle(100, 48, 5), ink);
        break;
    case 10:  // a racing snail
        c.fill(rect(0, 118, 200, 150), rgb(96, 150, 60));
        outlined(c, unite(ellipse(104, 112, 60, 10), polygon({150, 110, 172, 80, 178, 84, 162, 114})),
                 solid(rgb(220, 200, 150)), 1.5f, ink);
        outlined(c, circle(96, 80, 30), shaded(hue, 96, 80, 30, 30), 1.8f, ink);
        c.fill(ring(circle(96, 80, 16), 3), scaled(hue, 0.6f));
        c.fill(segment(20, 70, 52, 70, 1.5f), rgb(255, 255, 255, 0.6f));
        c.fill(segment(12, 90, 52, 90, 1.5f), rgb(255, 255, 255, 0.6f));
        break;
    default:  // a stopped clock in a dark wood
        for (int i = 0; i < 6; ++i) c.fill(polygon({10.0f + i * 34, 150, 30.0f + i * 34, 20, 50.0f + i * 34, 150}), rgb(20, 40, 32, 0.9f));
        outlined(c, circle(100, 66, 36), shaded(rgb(240, 232, 210), 100, 66, 36, 36), 2.0f, ink);
        c.fill(segment(100, 66, 100, 40, 2.0f), ink);
        c.fill(segment(100, 66, 118, 66, 2.0f), ink);
        break;
    }
}

}  // namespace

Canvas GamePicture(const Game& game, TypeFace& title)
{
    const int w = 200, h = 150;
    Canvas c(w, h);
    const Rgba hue = FromHex(game.hue);
    // The background runs from the game's hue scaled by 0.55 at the top to the hue scaled by 0.25
    // at the bottom.
    c.fill(rect(0, 0, w, h), vertical(0, scaled(hue, 0.55f), h, scaled(hue, 0.25f)));
    softGlow(c, 140, 30, 120, 90, rgb(255, 255, 255, 0.18f), 1.2f);
    DrawMotif(c, game);
    // The dark band covers rows 118 to 150, and the caption's centre, y 134, is its middle. The
    // band is filled after the motif, so it covers whatever a scene draws there.
    c.fill(rect(0, 118, w, h), rgb(8, 12, 22, 0.72f));
    Caption(c, title, game.name, w / 2.0f, 134, rgb(255, 255, 255));
    // A thin translucent white frame traces the picture's edge.
    c.fill(ring(rect(0, 0, w, h), 1.5f), rgb(255, 255, 255, 0.35f));
    return c;
}

Canvas DeveloperLogo(const Developer& developer, TypeFace& type)
{
    const int w = 160, h = 60;
    Canvas c(w, h);
    const Rgba hue = FromHex(developer.colour);
    c.fill(roundRect(1, 1, w - 1, h - 1, 10), vertical(0, rgb(250, 248, 242), h, rgb(226, 222, 212)));
    c.fill(ring(roundRect(1, 1, w - 1, h - 1, 10), 1.5f), scaled(hue, 0.7f));
    outlined(c, star(30, 30, 18, 9, 6), shaded(hue, 30, 30, 18, 18), 1.2f, rgb(30, 30, 40));
    const std::string name = developer.name;
    // The name splits at its first space: "A B C" gives "A" on top and "B C" below. A one-word
    // name leaves second empty.
    const size_t blank = name.find(' ');
    const std::string first = name.substr(0, blank), second = blank == std::string::npos ? "" : name.substr(blank + 1);
    Canvas top = type.line(first, scaled(hue, 0.6f), rgb(0, 0, 0), 0, 0);
    // The text starts at x 54, clear of the star, which ends at x 48. A lone line is centred on y
    // 30; with two lines, the first goes at y 10 and the second at y 31.
    c.draw(top, 54, second.empty() ? 30 - top.height() / 2 : 10);
    if (!second.empty()) c.draw(type.line(second, rgb(60, 60, 70), rgb(0, 0, 0), 0, 0), 54, 31);
    return c;
}

Canvas RatingBadge(const Rating& rating, TypeFace& type)
{
    const int w = 48, h = 64;
    Canvas c(w, h);
    c.fill(roundRect(1, 1, w - 1, h - 1, 6), rgb(250, 250, 250));
    c.fill(ring(roundRect(1, 1, w - 1, h - 1, 6), 2.0f), rgb(20, 20, 20));
    c.fill(roundRect(5, 5, w - 5, h - 18, 4), FromHex(rating.colour));
    // The mark is centred at y (64 - 13) / 2 = 25.5, the middle of the coloured panel that spans 5
    // to 46, and its outline is 1 pixel wide.
    Caption(c, type, rating.mark, w / 2.0f, (h - 13) / 2.0f, rgb(255, 255, 255), 1);
    // Two dark bars lie under the panel, in rows 51 to 54 and 56 to 58, and the lower one is
    // narrower.
    c.fill(rect(8, h - 13, w - 8, h - 10), rgb(20, 20, 20));
    c.fill(rect(14, h - 8, w - 14, h - 6), rgb(20, 20, 20));
    return c;
}

Canvas PointerCursor(int frame, int& hotX, int& hotY)
{
    Canvas c(20, 24);
    // The hot spot (1, 1) lies at the arrow's tip, (1.5, 1.5).
    hotX = 1;
    hotY = 1;
    const Field arrow = polygon({1.5f, 1.5f, 1.5f, 18, 5.5f, 14.5f, 8.5f, 21, 11.5f, 19.5f, 8.5f, 13.5f, 13.5f, 13.5f});
    // The arrow's rim glints once per loop.
    const float glint = 0.5f + 0.5f * std::cos(frame * 2 * kPi / 8);
    // glint is 1 at frame 0, 0 at frame 4, and 1 again at frame 8. The grown arrow is filled dark
    // first, so the lit arrow drawn on top keeps a 1.2-pixel rim.
    c.fill(grown(arrow, 1.2f), rgb(10, 12, 20));
    c.fill(arrow, vertical(1, mix(rgb(255, 255, 255), rgb(255, 226, 150), glint), 21, rgb(214, 222, 236)));
    return c;
}

Canvas TextCursor(int frame, int& hotX, int& hotY)
{
    Canvas c(12, 22);
    // The hot spot (6, 11) is the middle of the beam, which spans x 5 to 7 and y 1.5 to 20.5. Odd
    // frames tint the beam warm, and even frames keep it white.
    hotX = 6;
    hotY = 11;
    const Field beam = unite(unite(rect(5, 3, 7, 19), rect(2, 1.5f, 10, 3.5f)), rect(2, 18.5f, 10, 20.5f));
    c.fill(grown(beam, 1.0f), rgb(10, 12, 20));
    c.fill(beam, frame % 2 ? rgb(255, 240, 200) : rgb(255, 255, 255));
    return c;
}

Canvas FingerCursor(int frame, int& hotX, int& hotY)
{
    Canvas c(22, 26);
    // The hot spot (8, 1) is at the top of the fingertip, which spans x 6 to 11. It stays put when
    // the finger dips.
    hotX = 8;
    hotY = 1;
    // The finger taps: it dips by one pixel on the middle frames.
    const float dip = (frame == 1 || frame == 2) ? 1.0f : 0.0f;
    const Field finger = roundRect(6, 1 + dip, 11, 14 + dip, 2.5f);
    // The dip moves only the palm's top; its bottom stays at 24.
    const Field palm = roundRect(4, 10 + dip, 19, 24, 5);
    const Field knuckles = unite(roundRect(11, 8 + dip, 15, 14 + dip, 2), roundRect(15, 9 + dip, 19, 15 + dip, 2));
    const Field hand = unite(unite(finger, palm), knuckles);
    c.fill(grown(hand, 1.2f), rgb(10, 12, 20));
    c.fill(hand, vertical(0, rgb(255, 255, 255), 24, rgb(226, 230, 240)));
    return c;
}

}  // namespace sfgen

// Food kinds and bonus items, each with its own silhouette, and their glows.
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "ArtKit.h"
#include "Authors.h"
#include "Tables.h"

namespace datagen {

namespace {

// Every food picture is 48 by 60, and the drawings below place themselves against the centre of
// that canvas.
constexpr int kW = 48, kH = 60;
// kInk is the outline colour shared by every food, leaf and badge.
const Rgba kInk = rgb(45, 25, 30);

using Draw = std::function<void(Canvas&, float cx, float cy)>;  // cy: where the food rests

// Draws a leaf as a diamond from the base (x, y) to a tip len away at angle, widened at its
// midpoint on both sides.
void leaf(Canvas& c, float x, float y, float len, float angle) {
    const float ex = x + len * std::cos(angle), ey = y + len * std::sin(angle);
    const float mx = (x + ex) / 2, my = (y + ey) / 2;
    // (nx, ny) is the base-to-tip vector turned a quarter turn and scaled by 0.3, so a 10 px leaf
    // is 3 px wide on each side of its spine.
    const float nx = -(ey - y) * 0.3f, ny = (ex - x) * 0.3f;
    outlined(c, polygon({x, y, mx + nx, my + ny, ex, ey, mx - nx, my - ny}), solid(rgb(80, 190, 70)), 1.2f, kInk);
}

// A shaded disk with the ink outline, used for cherries, grapes, the orange, pepperoni, scoops and
// bone ends.
void ball(Canvas& c, float x, float y, float r, Rgba colour) {
    outlined(c, circle(x, y, r), shaded(colour, x, y, r, r), 1.6f, kInk);
}

// Maps each food name to a drawing that takes (cx, cy) with cy as the line the food rests on;
// every shape uses negative y offsets, so it grows upward from that line.
std::map<std::string, Draw> foods() {
    std::map<std::string, Draw> f;
    f["apple"] = [](Canvas& c, float cx, float cy) {
        // Two overlapping circles 12 px apart give the apple its dip at the top.
        const Field body = unite(circle(cx - 6, cy - 15, 13), circle(cx + 6, cy - 15, 13));
        outlined(c, body, shaded(rgb(235, 40, 40), cx, cy - 15, 19, 15), 1.8f, kInk);
        c.fill(segment(cx, cy - 27, cx + 2, cy - 35, 1.6f), rgb(100, 60, 30));
        leaf(c, cx + 2, cy - 32, 11, -0.5f);
    };
    f["cherries"] = [](Canvas& c, float cx, float cy) {
        c.fill(segment(cx - 8, cy - 12, cx + 2, cy - 36, 1.4f), rgb(90, 130, 40));
        c.fill(segment(cx + 9, cy - 10, cx + 2, cy - 36, 1.4f), rgb(90, 130, 40));
        leaf(c, cx + 2, cy - 35, 10, -0.3f);
        ball(c, cx - 8, cy - 10, 9, rgb(200, 20, 50));
        ball(c, cx + 9, cy - 8, 9, rgb(220, 30, 60));
    };
    f["strawberry"] = [](Canvas& c, float cx, float cy) {
        const Field body = polygon({cx - 16, cy - 26, cx + 16, cy - 26, cx + 12, cy - 12, cx, cy, cx - 12, cy - 12});
        outlined(c, unite(body, ellipse(cx, cy - 25, 16, 6)), shaded(rgb(240, 50, 70), cx, cy - 16, 16, 16), 1.8f, kInk);
        // The seeds form a 3 by 3 grid with columns 9 px apart and rows 7 px apart, the middle row
        // shifted 3 px right: i = 4 lands at (cx + 3, cy - 15).
        for (int i = 0; i < 9; ++i) c.fill(ellipse(cx - 9 + (i % 3) * 9 + (i / 3 % 2) * 3, cy - 22 + (i / 3) * 7, 1.2f, 1.8f), rgb(255, 230, 120));
        // Five leaves fan around straight up (-1.57 rad) in steps of 0.55 rad.
        for (int k = -2; k <= 2; ++k) leaf(c, cx, cy - 30, 9, -1.57f + k * 0.55f);
    };
    f["banana"] = [](Canvas& c, float cx, float cy) {
        // The crescent is the outer circle minus one shifted 4 px right and 8 px up; the lambda
        // then cuts it along y = cy, and the rounded rectangle trims the ends.
        const Field outer = circle(cx + 2, cy - 36, 30), inner = circle(cx + 6, cy - 44, 30);
        const Field body = intersect(subtract(outer, inner), [cy](float, float y) { return y - cy; });
        const Field shaped = intersect(body, roundRect(cx - 22, cy - 30, cx + 22, cy + 2, 8));
        outlined(c, shaped, vertical(cy - 26, rgb(255, 240, 110), cy, rgb(235, 190, 40)), 1.8f, kInk);
        c.fill(circle(cx - 20, cy - 19, 2.5f), rgb(90, 60, 20));
        c.fill(circle(cx + 21, cy - 17, 2.5f), rgb(90, 60, 20));
    };
    f["grapes"] = [](Canvas& c, float cx, float cy) {
        const float pts[][2] = {{-10, -28}, {0, -29}, {10, -28}, {-5, -20}, {5, -20}, {-9, -12}, {9, -12}, {0, -11}, {0, -3}};
        // Nine balls at the listed offsets, three in the top row, give the bunch shape.
        for (const auto& p : pts) ball(c, cx + p[0], cy + p[1], 6.5f, rgb(150, 70, 210));
        c.fill(segment(cx, cy - 34, cx + 3, cy - 40, 1.5f), rgb(100, 70, 30));
        leaf(c, cx + 2, cy - 37, 10, -0.2f);
    };
    f["orange"] = [](Canvas& c, float cx, float cy) {
        ball(c, cx, cy - 15, 16, rgb(255, 150, 30));
        // (i * 7) % 18 and (i * 5) % 18 scatter ten pores over an 18 px square without any
        // randomness: i = 3 gives offsets 3 and 15.
        for (int i = 0; i < 10; ++i) c.fill(circle(cx - 9 + (i * 7) % 18, cy - 24 + (i * 5) % 18, 0.9f), rgb(220, 110, 20, 0.7f));
        leaf(c, cx, cy - 30, 10, -0.8f);
    };
    f["carrot"] = [](Canvas& c, float cx, float cy) {
        const Field body = polygon({cx - 9, cy - 30, cx + 9, cy - 30, cx + 2, cy - 1, cx - 2, cy - 1});
        outlined(c, unite(body, ellipse(cx, cy - 30, 9, 4)), vertical(cy - 34, rgb(255, 160, 40), cy, rgb(230, 100, 20)), 1.8f, kInk);
        for (int k = 0; k < 3; ++k) c.fill(segment(cx - 6 + k * 2, cy - 24 + k * 7, cx - 1 + k * 2, cy - 23 + k * 7, 0.8f), rgb(180, 80, 10));
        for (int k = -1; k <= 1; ++k) leaf(c, cx, cy - 33, 12, -1.57f + k * 0.45f);
    };
    f["cheese"] = [](Canvas& c, float cx, float cy) {
        const Field wedge = polygon({cx - 18, cy - 4, cx + 18, cy - 4, cx + 18, cy - 24, cx - 18, cy - 12});
        outlined(c, wedge, vertical(cy - 24, rgb(255, 230, 100), cy, rgb(240, 190, 50)), 1.8f, kInk);
        c.fill(polygon({cx - 18, cy - 12, cx + 18, cy - 24, cx + 8, cy - 28}), rgb(255, 245, 150));
        c.fill(circle(cx - 6, cy - 10, 3), rgb(220, 170, 40));
        c.fill(circle(cx + 8, cy - 14, 4), rgb(220, 170, 40));
        c.fill(circle(cx + 12, cy - 7, 2), rgb(220, 170, 40));
    };
    f["donut"] = [](Canvas& c, float cx, float cy) {
        // The dough is an ellipse with a smaller ellipse hole cut out.
        const Field ringF = subtract(ellipse(cx, cy - 12, 18, 12), ellipse(cx, cy - 13, 6, 4));
        outlined(c, ringF, solid(rgb(210, 150, 80)), 1.8f, kInk);
        // The icing is a smaller ellipse with a slightly larger hole, so dough shows around both
        // its edges.
        const Field icing = subtract(ellipse(cx, cy - 14, 16, 10), ellipse(cx, cy - 13, 7, 5));
        c.fill(icing, shaded(rgb(255, 130, 200), cx, cy - 14, 16, 10));
        const Rgba sprinkles[] = {rgb(255, 255, 120), rgb(120, 220, 255), rgb(255, 255, 255), rgb(140, 255, 140)};
        for (int i = 0; i < 12; ++i) {
            // Twelve sprinkles sit 0.52 rad apart, nearly a full turn, on an ellipse 11.5 by about
            // 7.1, and the colour cycles every four.
            const float a = i * 0.52f, r = 11.5f;
            const float x = cx + r * std::cos(a), y = cy - 14 + r * 0.62f * std::sin(a);
            c.fill(segment(x - 1.5f, y, x + 1.5f, y - 1, 0.9f), sprinkles[i % 4]);
        }
    };
    f["cupcake"] = [](Canvas& c, float cx, float cy) {
        outlined(c, polygon({cx - 14, cy - 16, cx + 14, cy - 16, cx + 10, cy - 1, cx - 10, cy - 1}), vertical(cy - 16, rgb(120, 200, 255), cy, rgb(60, 140, 220)), 1.8f, kInk);
        for (int k = -2; k <= 2; ++k) c.fill(segment(cx + k * 5, cy - 15, cx + k * 4, cy - 2, 0.8f), rgb(40, 100, 180));
        // The frosting is three stacked ellipses shrinking upward, and the cherry ball sits on the
        // top one.
        const Field frost = unite(ellipse(cx, cy - 20, 16, 7), unite(ellipse(cx, cy - 27, 11, 6), ellipse(cx, cy - 33, 6, 4)));
        outlined(c, frost, shaded(rgb(255, 190, 225), cx, cy - 26, 16, 12), 1.6f, kInk);
        ball(c, cx + 1, cy - 40, 4, rgb(230, 30, 50));
    };
    f["cookie"] = [](Canvas& c, float cx, float cy) {
        outlined(c, ellipse(cx, cy - 13, 18, 13), shaded(rgb(215, 160, 90), cx, cy - 13, 18, 13), 1.8f, kInk);
        const float chips[][2] = {{-8, -16}, {4, -20}, {9, -10}, {-3, -8}, {-11, -8}, {12, -17}};
        for (const auto& p : chips) c.fill(ellipse(cx + p[0], cy + p[1], 2.4f, 1.8f), rgb(80, 40, 20));
    };
    f["pizza"] = [](Canvas& c, float cx, float cy) {
        const Field slice = polygon({cx - 19, cy - 30, cx + 19, cy - 30, cx, cy - 1});
        outlined(c, unite(slice, ellipse(cx, cy - 30, 19, 4)), solid(rgb(255, 205, 80)), 1.8f, kInk);
        c.fill(roundRect(cx - 20, cy - 35, cx + 20, cy - 28, 3.5f), rgb(220, 140, 60));
        const float pep[][2] = {{-8, -22}, {6, -24}, {0, -13}};
        for (const auto& p : pep) ball(c, cx + p[0], cy + p[1], 3.6f, rgb(210, 40, 30));
        c.fill(circle(cx + 9, cy - 16, 1.5f), rgb(60, 150, 50));
    };
    f["icecream"] = [](Canvas& c, float cx, float cy) {
        outlined(c, polygon({cx - 11, cy - 22, cx + 11, cy - 22, cx, cy}), solid(rgb(230, 170, 90)), 1.8f, kInk);
        for (int k = -1; k <= 1; ++k) c.fill(segment(cx - 8 + k * 5, cy - 20, cx + k * 3, cy - 6, 0.7f), rgb(180, 120, 50));
        ball(c, cx - 6, cy - 27, 9, rgb(170, 230, 255));
        ball(c, cx + 6, cy - 27, 9, rgb(255, 180, 210));
        ball(c, cx, cy - 37, 8, rgb(255, 250, 230));
    };
    f["burger"] = [](Canvas& c, float cx, float cy) {
        outlined(c, roundRect(cx - 18, cy - 10, cx + 18, cy - 2, 4), solid(rgb(225, 160, 80)), 1.6f, kInk);
        // The lettuce is a zig-zag polygon between the bottom bun and the patty, and its points
        // show below the patty.
        c.fill(polygon({cx - 19, cy - 12, cx + 19, cy - 12, cx + 16, cy - 8, cx + 10, cy - 11, cx + 3, cy - 7, cx - 4, cy - 11, cx - 12, cy - 7}), rgb(100, 200, 60));
        outlined(c, roundRect(cx - 18, cy - 17, cx + 18, cy - 11, 3), solid(rgb(120, 60, 30)), 1.4f, kInk);
        c.fill(polygon({cx - 16, cy - 18, cx + 16, cy - 18, cx + 13, cy - 14, cx - 12, cy - 14}), rgb(255, 210, 60));
        // The ellipse is cut along y = cy - 18 by the lambda to make the top bun's dome.
        const Field bun = intersect(ellipse(cx, cy - 18, 19, 15), [cy](float, float y) { return y - (cy - 18); });
        outlined(c, bun, shaded(rgb(240, 170, 80), cx, cy - 24, 19, 10), 1.6f, kInk);
        for (int k = 0; k < 5; ++k) c.fill(ellipse(cx - 9 + k * 4.5f, cy - 26 + (k % 2) * 3, 1.2f, 0.7f), rgb(255, 245, 210));
    };
    f["turkey"] = [](Canvas& c, float cx, float cy) {
        outlined(c, ellipse(cx, cy - 5, 20, 5), solid(rgb(235, 235, 245)), 1.4f, kInk);
        outlined(c, ellipse(cx, cy - 14, 17, 11), shaded(rgb(200, 120, 50), cx, cy - 14, 17, 11), 1.8f, kInk);
        // s takes only the values -1 and +1, mirroring the two drumsticks; each bone is a grown
        // ink stroke under a light one, with a knob ball at its end.
        for (int s = -1; s <= 1; s += 2) {
            c.fill(grown(segment(cx + s * 10, cy - 18, cx + s * 16, cy - 28, 2.2f), 1.4f), kInk);
            c.fill(segment(cx + s * 10, cy - 18, cx + s * 16, cy - 28, 2.2f), rgb(250, 240, 220));
            ball(c, cx + s * 17, cy - 30, 3, rgb(250, 240, 220));
        }
        c.fill(ellipse(cx - 5, cy - 18, 6, 3), Rgba{1, 1, 1, 0.35f});
    };
    f["cake"] = [](Canvas& c, float cx, float cy) {
        const Field slab = roundRect(cx - 17, cy - 24, cx + 17, cy - 2, 3);
        outlined(c, slab, solid(rgb(255, 235, 200)), 1.8f, kInk);
        c.fill(roundRect(cx - 17, cy - 17, cx + 17, cy - 13, 0), rgb(240, 90, 130));
        c.fill(roundRect(cx - 17, cy - 9, cx + 17, cy - 6, 0), rgb(240, 90, 130));
        c.fill(roundRect(cx - 18, cy - 27, cx + 18, cy - 21, 3), rgb(255, 250, 250));
        c.fill(roundRect(cx - 1.8f, cy - 38, cx + 1.8f, cy - 27, 1), rgb(120, 200, 255));
        c.fill(ellipse(cx, cy - 41, 2.5f, 4), rgb(255, 200, 50));
        // The cake is the only food that adds its own glow.
        c.addGlow(rgb(255, 230, 150), 2, 0.35f);
    };
    return f;
}

Canvas food(const Draw& d) {
    Canvas c(kW, kH);
    d(c, kW / 2.0f, boardCentreY(kH) + 4);
    return c;
}

// Bonus items: bright icons on a badge, so they read as special at a glance.
Canvas bonus(int index, const std::map<std::string, Draw>& book) {
    // A 56 by 64 canvas whose icon centre sits 16 px above cy, 6 px above the cell centre.
    Canvas c(56, 64);
    const float cx = 28, cy = boardCentreY(64) - 6;
    // One badge colour per bonus index; the index comes from the position in kBonuses.
    const Rgba badge[] = {rgb(255, 120, 40), rgb(60, 150, 255), rgb(140, 220, 255), rgb(255, 90, 60),
                          rgb(230, 150, 60), rgb(200, 130, 70), rgb(190, 80, 230), rgb(255, 210, 40)};
    // Index 7 returns early as a glowing gold star with a pale inner star and no round badge.
    if (index == 7) {
        outlined(c, star(cx, cy - 16, 24, 11), shaded(rgb(255, 215, 50), cx, cy - 16, 24, 24), 2.2f, rgb(120, 70, 0));
        c.fill(star(cx, cy - 16, 13, 6), Rgba{1, 1, 0.8f, 0.6f});
        c.addGlow(rgb(255, 240, 150), 3, 0.8f);
        return c;
    }
    // Every other index gets a round badge of radius 20 with a semi-transparent white ring around
    // its edge.
    outlined(c, circle(cx, cy - 16, 20), shaded(badge[index], cx, cy - 16, 20, 20), 2.2f, kInk);
    c.fill(ring(circle(cx, cy - 16, 20), 2), Rgba{1, 1, 1, 0.7f});
    // The switch picks the icon; indexes 3 to 5 reuse the food drawings from the book, and the
    // burger and turkey are drawn 4 px higher.
    switch (index) {
    case 0: {  // a winged shoe
        outlined(c, polygon({cx - 12, cy - 8, cx - 12, cy - 20, cx - 2, cy - 20, cx + 4, cy - 14, cx + 13, cy - 12, cx + 13, cy - 8}), solid(rgb(255, 255, 255)), 1.4f, kInk);
        c.fill(roundRect(cx - 13, cy - 9, cx + 14, cy - 6, 1.5f), rgb(230, 40, 40));
        outlined(c, polygon({cx - 12, cy - 18, cx - 22, cy - 28, cx - 16, cy - 20, cx - 24, cy - 22, cx - 12, cy - 14}), solid(rgb(255, 250, 200)), 1.2f, kInk);
        break;
    }
    case 1:  // a drop
        outlined(c, unite(circle(cx, cy - 12, 9), polygon({cx - 8.5f, cy - 15, cx, cy - 30, cx + 8.5f, cy - 15})), shaded(rgb(150, 220, 255), cx, cy - 14, 9, 12), 1.4f, kInk);
        break;
    case 2:  // a snowflake
        for (int k = 0; k < 3; ++k) {
            const float a = k * 1.047f;
            c.fill(segment(cx - 13 * std::cos(a), cy - 16 - 13 * std::sin(a), cx + 13 * std::cos(a), cy - 16 + 13 * std::sin(a), 2.2f), Rgba{1, 1, 1, 1});
        }
        c.fill(circle(cx, cy - 16, 3.5f), rgb(200, 240, 255));
        break;
    // std::map::at throws std::out_of_range if the book has no "pizza" entry.
    case 3: book.at("pizza")(c, cx, cy); break;
    case 4: book.at("burger")(c, cx, cy - 4); break;
    case 5: book.at("turkey")(c, cx, cy - 4); break;
    case 6:  // fork and knife
        c.fill(grown(segment(cx - 6, cy - 30, cx - 6, cy - 4, 1.8f), 1.2f), kInk);
        c.fill(segment(cx - 6, cy - 30, cx - 6, cy - 4, 1.8f), rgb(240, 240, 250));
        // Three tines 3 px apart rise from the top of the fork handle, from cy - 30 to cy - 22.
        for (int t = -1; t <= 1; ++t) c.fill(segment(cx - 6 + t * 3, cy - 30, cx - 6 + t * 3, cy - 22, 0.9f), rgb(240, 240, 250));
        outlined(c, polygon({cx + 4, cy - 4, cx + 4, cy - 31, cx + 10, cy - 24, cx + 8, cy - 4}), solid(rgb(240, 240, 250)), 1.2f, kInk);
        break;
    default: break;
    }
    return c;
}

}  // namespace

// Draws every food and bonus sprite and the two glows they use, building the drawing book only
// once.
void authorFood(DataSet& data) {
    const auto book = foods();
    // Each name in kFoods must be a key of the book, or at() throws; sprites are named
    // "food/<name>".
    for (const FoodKind& k : kFoods) data.addSprite(std::string("food/") + k.name, food(book.at(k.name)));
    // The index passed to bonus() is the position in kBonuses, which selects both the badge colour
    // and the icon.
    for (size_t i = 0; i < kBonuses.size(); ++i)
        data.addSprite(std::string("bonuses/") + kBonuses[i], bonus(static_cast<int>(i), book));

    // Both glows start hidden and use additive blending.
    SpritePlace glow;
    glow.visible = 0;
    glow.blend = "add";
    Canvas foodGlow(72, 56);
    // The food glow is centred 14 px above the cell centre, near the middle of the food.
    softGlow(foodGlow, 36, boardCentreY(56) - 14, 32, 24, Rgba{1.0f, 0.95f, 0.55f, 0.9f}, 1.3f);
    data.addSprite("food_glow", foodGlow, glow);
    Canvas bonusGlow(84, 84);
    softGlow(bonusGlow, 42, boardCentreY(84) - 20, 40, 36, Rgba{1.0f, 0.9f, 0.6f, 1.0f}, 1.1f);
    // A faint white ring of radius 26 around the bonus glow's centre marks the bonus.
    bonusGlow.fill(ring(circle(42, boardCentreY(84) - 20, 26), 2), Rgba{1, 1, 1, 0.5f});
    data.addSprite("bonus_glow", bonusGlow, glow);
}

}  // namespace datagen

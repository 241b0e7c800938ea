// Effect pictures: lightning strips, rain, the snow cloud, the cloud car and particle textures.
#include <array>
#include <cmath>
#include <vector>

#include "ArtKit.h"
#include "Authors.h"

namespace datagen {

namespace {

// One strip of the bolt: both ends at mid height, so strips laid end to end form one bolt.
Canvas lightning(uint32_t seed) {
    // One strip is 64 by 64, split into six segments about 10.67 px wide.
    Canvas c(64, 64);
    Random rnd(seed);
    // There are seven heights: the fixed 32 at each end and five random ones between.
    std::vector<float> ys = {32};
    for (int k = 1; k < 6; ++k) ys.push_back(32 + rnd.range(-16, 16));
    ys.push_back(32);
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const float x0 = k * 64.0f / 6, x1 = (k + 1) * 64.0f / 6;
        // Each segment is filled twice, a 3.2 px yellow stroke under a 1.4 px white core.
        c.fill(segment(x0, ys[k], x1, ys[k + 1], 3.2f), rgb(255, 245, 170));
        c.fill(segment(x0, ys[k], x1, ys[k + 1], 1.4f), Rgba{1, 1, 1, 1});
    }
    // A side fork.
    const size_t k = 1 + rnd.below(4);
    const float fx = k * 64.0f / 6;
    // A vertex above the middle (y < 32) forks 14 px further up and any other forks 14 px down, so
    // the fork leans away from the centre line.
    c.fill(segment(fx, ys[k], fx + rnd.range(4, 10), ys[k] + (ys[k] < 32 ? -14.0f : 14.0f), 1.4f), rgb(255, 250, 200));
    c.addGlow(rgb(255, 240, 120), 5, 1.3f);
    return c;
}

// Unites the circles in order; the list must hold at least one circle, since circles[0] is read
// first.
Field puffs(const std::vector<std::array<float, 3>>& circles) {
    Field f = circle(circles[0][0], circles[0][1], circles[0][2]);
    for (size_t i = 1; i < circles.size(); ++i) f = unite(f, circle(circles[i][0], circles[i][1], circles[i][2]));
    return f;
}

Canvas stormCloud() {
    Canvas c(220, 120);
    const Field f = puffs({{50, 70, 32}, {95, 50, 40}, {145, 55, 36}, {180, 75, 28}, {110, 85, 34}, {60, 92, 22}, {160, 95, 20}});
    // A copy grown by 3 px is filled dark first, so the cloud on top leaves a 3 px rim.
    c.fill(grown(f, 3), rgb(60, 70, 100));
    c.fill(f, vertical(10, rgb(200, 210, 235), 118, rgb(110, 120, 160)));
    c.fill(ellipse(90, 42, 26, 12), Rgba{1, 1, 1, 0.4f});
    return c;
}

// A white cloud of puffs with a soft blue rim and a highlight: the two parts of the cloud car.
Canvas fairCloud(int w, int h, const std::vector<std::array<float, 3>>& circles, float hx, float hy, float hr) {
    Canvas c(w, h);
    const Field f = puffs(circles);
    c.fill(grown(f, 2.5f), rgb(150, 170, 220));
    c.fill(f, vertical(0, rgb(255, 255, 255), static_cast<float>(h), rgb(210, 225, 252)));
    // The highlight's height is 0.42 of its half width.
    c.fill(ellipse(hx, hy, hr, hr * 0.42f), Rgba{1, 1, 1, 0.8f});
    return c;
}

}  // namespace

void authorEffects(DataSet& data) {
    SpritePlace hidden;
    hidden.visible = 0;
    // This placement is reused: later lines change only blend, so every sprite given hidden stays
    // invisible at depth -5000.
    hidden.depth = -5000;
    hidden.blend = "add";
    data.addSprite("lightning", std::vector<Canvas>{lightning(1), lightning(2), lightning(3), lightning(4)}, hidden);
    Canvas glow(220, 140);
    softGlow(glow, 110, 90, 105, 60, rgb(255, 250, 200, 1.0f), 1.3f);
    data.addSprite("lightning_glow", glow, hidden);

    // From here the hidden sprites use normal blending.
    hidden.blend = "normal";
    Canvas drop(16, 26);
    outlined(drop, unite(circle(8, 17, 6), polygon({2.5f, 15, 8, 2, 13.5f, 15})), vertical(2, rgb(220, 240, 255), 24, rgb(90, 160, 255)), 1.2f, rgb(30, 70, 150));
    drop.fill(ellipse(6, 15, 1.5f, 3), Rgba{1, 1, 1, 0.8f});
    data.addSprite("raindrop", drop, hidden);
    data.addSprite("cloud", stormCloud(), hidden);
    // The cloud car's back part sits at depth -5000 and its front part at -5002, offset by (30,
    // 20).
    data.addSprite("cloudback", fairCloud(170, 90, {{30, 50, 26}, {70, 30, 30}, {115, 36, 28}, {145, 55, 22}, {85, 62, 28}}, 70, 22, 18),
                   SpritePlace{0, 0, -5000});
    data.addSprite("cloudfront", fairCloud(130, 62, {{22, 36, 20}, {55, 28, 24}, {90, 30, 22}, {112, 40, 16}, {65, 44, 18}}, 52, 16, 14),
                   SpritePlace{30, 20, -5002});

    // Particle textures: white where the emitter's colour should show.
    SpritePlace bright;
    // Only the blend changes, so these particle textures stay visible at depth 0.
    bright.blend = "add";
    Canvas starP(18, 18);
    starP.fill(star(9, 9, 8, 3.2f), Rgba{1, 1, 1, 1});
    starP.addGlow(Rgba{1, 1, 1, 1}, 2, 0.8f);
    data.addSprite("fx/star", starP, bright);
    Canvas sparkle(14, 14);
    sparkle.fill(star(7, 7, 6.5f, 1.6f, 4, 0), Rgba{1, 1, 1, 1});
    softGlow(sparkle, 7, 7, 5, 5, Rgba{1, 1, 1, 0.8f});
    data.addSprite("fx/sparkle", sparkle, bright);
    Canvas spark(12, 12);
    softGlow(spark, 6, 6, 6, 6, Rgba{1, 1, 1, 1}, 0.8f);
    data.addSprite("fx/spark", spark, bright);

    Canvas dust(14, 14);
    softGlow(dust, 7, 7, 7, 6, rgb(235, 225, 210, 0.8f), 0.9f);
    // This and the later particles use the default placement with normal blending.
    data.addSprite("fx/dust", dust);
    Canvas snow(10, 10);
    for (int k = 0; k < 3; ++k) {
        // Steps of 1.047 rad, about 60 degrees, give three strokes through the centre, which is
        // six arms.
        const float a = k * 1.047f;
        snow.fill(segment(5 - 4 * std::cos(a), 5 - 4 * std::sin(a), 5 + 4 * std::cos(a), 5 + 4 * std::sin(a), 0.8f), Rgba{1, 1, 1, 1});
    }
    data.addSprite("fx/snow", snow);
    Canvas waterDrop(10, 12);
    waterDrop.fill(unite(circle(5, 7.5f, 3.6f), polygon({1.6f, 6.5f, 5, 0.5f, 8.4f, 6.5f})), rgb(200, 230, 255));
    data.addSprite("fx/drop", waterDrop);
    Canvas ice(12, 12);
    ice.fill(polygon({6, 0.5f, 11, 6, 6, 11.5f, 1, 6}), vertical(0, rgb(255, 255, 255), 12, rgb(170, 220, 255)));
    ice.fill(ring(polygon({6, 0.5f, 11, 6, 6, 11.5f, 1, 6}), 1), rgb(120, 180, 240));
    data.addSprite("fx/ice", ice);
}

}  // namespace datagen

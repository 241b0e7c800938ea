// Board pictures: the backdrop, the board grid, blocks, path arrows, the goal marker and the cursor.
#include <cmath>
#include <string>

#include "ArtKit.h"
#include "Authors.h"
#include "Tables.h"

namespace datagen {

namespace {

Canvas background() {
    Canvas c(640, 480);
    c.fill([](float, float) { return -1.0f; }, vertical(0, rgb(78, 150, 220), 480, rgb(104, 78, 168)));
    // A faint lattice of diamonds echoing the board, and soft lights drifting in the sky.
    c.fill(
        [](float x, float y) {
            // Two diagonal coordinates wrapped to [0, 1). The +100 keeps the fmod argument
            // positive across the whole canvas.
            const float u = std::fmod(x / 71.0f + y / 36.0f + 100.0f, 1.0f), v = std::fmod(x / 71.0f - y / 36.0f + 100.0f, 1.0f);
            // The distance to the nearest lattice line is scaled to pixels, and 1 is subtracted,
            // so each line is about two pixels wide.
            return std::min(std::min(u, 1 - u), std::min(v, 1 - v)) * 36.0f - 1.0f;
        },
        Rgba{1, 1, 1, 0.06f});
    // A fixed seed gives the same lights and sparkles on every run.
    Random rnd(7);
    for (int i = 0; i < 34; ++i) {
        const float x = rnd.range(0, 640), y = rnd.range(0, 480), r = rnd.range(6, 34);
        softGlow(c, x, y, r, r, Rgba{1, 1, 0.95f, rnd.range(0.08f, 0.22f)}, 1.2f);
    }
    // Little sparkles.
    for (int i = 0; i < 60; ++i) {
        const float x = rnd.range(0, 640), y = rnd.range(0, 480), r = rnd.range(1.5f, 3.5f);
        // Four-pointed sparkles with turn 0, so their tips point along the axes.
        c.fill(star(x, y, r * 1.8f, r * 0.5f, 4, 0), Rgba{1, 1, 1, rnd.range(0.25f, 0.6f)});
    }
    return c;
}

// The board: light cells in a checker of two tones, a bevel on each cell and the island's sides.
// The game tints it with the level's gradient, so it is drawn in neutral greys.
Canvas grid() {
    Canvas c(640, 480);
    // These match the 18-pixel row step used for cy below. The arrow legs are half these numbers.
    const float hw = 35.5f, hh = 18.0f;
    // topY is one half-height above 105, the centre row of cell (0, 0), which puts it at that
    // cell's top corner.
    const float topX = 322, topY = 105 - hh, depth = 18;
    const float leftX = cellX(0, 8) - hw, leftY = cellY(0, 8), rightX = cellX(8, 0) + hw, rightY = cellY(8, 0);
    const float bottomX = 322, bottomY = cellY(8, 8) + hh;
    // The two side walls hang depth pixels below the lower edges. They are lit differently so the
    // island reads as a solid block.
    c.fill(polygon({leftX, leftY, bottomX, bottomY, bottomX, bottomY + depth, leftX, leftY + depth}),
           vertical(leftY, Rgba{0.58f, 0.58f, 0.6f, 1}, bottomY + depth, Rgba{0.42f, 0.42f, 0.45f, 1}));
    c.fill(polygon({bottomX, bottomY, rightX, rightY, rightX, rightY + depth, bottomX, bottomY + depth}),
           vertical(rightY, Rgba{0.48f, 0.48f, 0.5f, 1}, bottomY + depth, Rgba{0.34f, 0.34f, 0.37f, 1}));
    // A dark diamond one pixel larger than the board shows through the gaps between the slightly
    // shrunken cells as grid lines.
    c.fill(polygon({topX, topY - 1, rightX + 1, rightY, bottomX, bottomY + 1, leftX - 1, leftY}), Rgba{0.3f, 0.3f, 0.33f, 1});
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            const float cx = cellX(x, y), cy = 105 + (x + y) * 18.0f;
            // Cells whose x + y is odd get the darker tone, giving the checker.
            const float tone = (x + y) % 2 ? 0.86f : 0.97f;
            c.fill(diamond(cx, cy, hw - 1.0f, hh - 0.5f), Rgba{tone, tone, tone, 1});
            // Bevel: light on the upper edges, shade on the lower ones.
            c.fill(intersect(ring(diamond(cx, cy, hw - 1.0f, hh - 0.5f), 2.5f), [cy](float, float py) { return py - cy; }),
                   Rgba{1, 1, 1, 0.7f});
            c.fill(intersect(ring(diamond(cx, cy, hw - 1.0f, hh - 0.5f), 2.5f), [cy](float, float py) { return cy - py; }),
                   Rgba{0.55f, 0.55f, 0.58f, 0.7f});
            // A small dot slightly darker than the cell marks each centre.
            c.fill(circle(cx, cy, 2.0f), Rgba{tone - 0.08f, tone - 0.08f, tone - 0.08f, 1});
        }
    return c;
}

Canvas tile(const std::string& kind) {
    Canvas c(72, 84);
    // The cell centre sits at y = 67 on this 84-pixel canvas.
    const float cx = 36, cy = boardCentreY(84);
    const float hw = 33, hh = 16.5f, h = 38;
    if (kind == "rock") {
        const Field body = polygon({6, cy + 2, 12, cy - 26, 26, cy - 44, 46, cy - 46, 62, cy - 30, 67, cy - 2, 52, cy + 14, 22, cy + 14});
        outlined(c, body, shaded(rgb(150, 150, 160), cx, cy - 18, 32, 32));
        c.fill(segment(30, cy - 30, 38, cy - 16, 1.2f), rgb(80, 80, 92, 0.8f));
        c.fill(segment(38, cy - 16, 34, cy - 4, 1.2f), rgb(80, 80, 92, 0.8f));
        c.fill(ellipse(48, cy - 34, 7, 3), Rgba{1, 1, 1, 0.35f});
    } else if (kind == "bush") {
        const float blobs[][3] = {{20, cy - 10, 15}, {52, cy - 10, 15}, {36, cy - 4, 17}, {28, cy - 28, 15}, {46, cy - 30, 15}, {37, cy - 42, 12}};
        for (const auto& b : blobs) c.fill(circle(b[0], b[1], b[2] + 2), rgb(20, 60, 25));
        for (const auto& b : blobs) c.fill(circle(b[0], b[1], b[2]), shaded(rgb(70, 170, 70), b[0], b[1], b[2], b[2]));
        const float berries[][2] = {{24, cy - 14}, {47, cy - 22}, {35, cy - 36}, {54, cy - 6}};
        for (const auto& b : berries) c.fill(circle(b[0], b[1], 3), shaded(rgb(230, 50, 60), b[0], b[1], 3, 3));
    } else if (kind == "crystal") {
        const float shards[][5] = {{36, cy, 10, 54, 0}, {22, cy + 2, 8, 36, -0.35f}, {50, cy + 2, 8, 40, 0.3f}};
        for (const auto& s : shards) {
            // The tip is lifted by the shard's height and leaned sideways by its lean factor times
            // that height. For example, the left shard ends 12.6 pixels left of its base.
            const float tipX = s[0] + s[4] * s[3], tipY = s[1] - s[3];
            const Field f = polygon({s[0] - s[2], s[1], tipX - s[2] * 0.7f, tipY + 10, tipX, tipY, tipX + s[2] * 0.7f, tipY + 10, s[0] + s[2], s[1]});
            outlined(c, f, vertical(tipY, rgb(200, 250, 255), s[1], rgb(60, 170, 220)), 1.5f, rgb(20, 60, 90));
            c.fill(segment(s[0], s[1] - 2, tipX, tipY + 4, 1.0f), Rgba{1, 1, 1, 0.6f});
        }
    } else {
        // Blocks: a crate of planks or a wall of bricks.
        const bool crate = kind == "crate";
        const IsoBlock b = isoBlock(cx, cy, hw, hh, h);
        const Rgba topC = crate ? rgb(222, 170, 100) : rgb(214, 110, 90);
        const Rgba leftC = crate ? rgb(180, 120, 60) : rgb(170, 74, 60);
        const Rgba rightC = crate ? rgb(140, 90, 45) : rgb(130, 55, 48);
        // The united faces, grown by 1.5, make a single dark outline behind all three faces.
        c.fill(grown(unite(unite(b.top, b.left), b.right), 1.5f), rgb(40, 24, 20));
        c.fill(b.top, topC);
        c.fill(b.left, leftC);
        c.fill(b.right, rightC);
        const Rgba line = crate ? rgb(100, 60, 30, 0.9f) : rgb(235, 210, 190, 0.8f);
        if (crate) {
            // Two planks on each side face, one third and two thirds of the way down, following
            // the face's slope.
            for (float k : {0.33f, 0.66f}) {
                c.fill(segment(cx - hw, cy - h + k * h, cx, cy + hh - h + k * h, 0.8f), line);
                c.fill(segment(cx, cy + hh - h + k * h, cx + hw, cy - h + k * h, 0.8f), line);
            }
            // Diagonal braces are inset 3 pixels from each side face's corners.
            c.fill(segment(cx - hw + 3, cy - h + 3, cx - 3, cy + hh - 3, 1.6f), line);
            c.fill(segment(cx + 3, cy + hh - 3, cx + hw - 3, cy - h + 3, 1.6f), line);
        } else {
            for (int row = 1; row < 4; ++row) {
                // Brick courses every quarter of the height. With h = 38 they fall at 9.5, 19 and
                // 28.5.
                const float k = row * h / 4;
                c.fill(segment(cx - hw, cy - h + k, cx, cy + hh - h + k, 0.7f), line);
                c.fill(segment(cx, cy + hh - h + k, cx + hw, cy - h + k, 0.7f), line);
            }
            for (int row = 0; row < 4; ++row)
                for (int j = 1; j < 3; ++j) {
                    // Odd rows shift the joints by half a brick. For example, row 1 with j = 1
                    // gives t = 0.5 instead of 1/3.
                    const float t = (j + (row % 2) * 0.5f) / 3.0f, y0 = cy - h + row * h / 4;
                    c.fill(segment(cx - hw + t * hw, y0 + t * hh, cx - hw + t * hw, y0 + t * hh + h / 4, 0.7f), line);
                    c.fill(segment(cx + t * hw, y0 + hh - t * hh, cx + t * hw, y0 + hh - t * hh + h / 4, 0.7f), line);
                }
        }
        // A light band along the inside of the top face's edge.
        c.fill(ring(b.top, 2), Rgba{1, 1, 1, 0.35f});
    }
    return c;
}

// Arrow pieces are white: the game tints them and adds them to the board.
Canvas arrowPiece(const std::string& name) {
    Canvas c(72, 40);
    const float cx = 36, cy = boardCentreY(40);
    // The second letter picks east or west and the first picks north or south. Half of the cell's
    // 35.5 by 18 half-size puts each leg's end at the midpoint of the cell edge facing that way.
    auto dir = [](char a, char b, float& dx, float& dy) {
        dx = (b == 'e' ? 17.75f : -17.75f);
        dy = (a == 'n' ? -9.0f : 9.0f);
    };
    auto leg = [&](const std::string& d, float w) {
        float dx, dy;
        dir(d[0], d[1], dx, dy);
        c.fill(segment(cx, cy, cx + dx, cy + dy, w), Rgba{1, 1, 1, 1});
    };
    // The direction pairs follow the prefix. For example, "straightnesw" gives legs "ne" and "sw",
    // and "cornernese" gives "ne" and "se".
    if (name.rfind("straight", 0) == 0) {
        leg(name.substr(8, 2), 4.5f);
        leg(name.substr(10, 2), 4.5f);
    } else if (name.rfind("corner", 0) == 0) {
        leg(name.substr(6, 2), 4.5f);
        leg(name.substr(8, 2), 4.5f);
        // A disc at the centre joins the two legs of a corner without a notch.
        c.fill(circle(cx, cy, 4.5f), Rgba{1, 1, 1, 1});
    } else {
        // For arrowheads, such as "arrowheadne", the letters after the 9-letter prefix name the
        // direction the arrow points.
        const std::string d = name.substr(9, 2);
        float dx, dy;
        dir(d[0], d[1], dx, dy);
        // The shaft comes from the opposite edge midpoint to the centre.
        c.fill(segment(cx - dx, cy - dy, cx, cy, 4.5f), Rgba{1, 1, 1, 1});
        // (px, py) is the unit vector across the arrow. The head's base reaches 11 pixels to each
        // side, just behind the centre, and its tip stops at 0.95 of the way to the edge midpoint.
        const float len = std::hypot(dx, dy), px = -dy / len, py = dx / len;
        c.fill(polygon({cx + dx * 0.95f, cy + dy * 0.95f, cx + px * 11 - dx * 0.1f, cy + py * 11 - dy * 0.1f,
                        cx - px * 11 - dx * 0.1f, cy - py * 11 - dy * 0.1f}),
               Rgba{1, 1, 1, 1});
    }
    return c;
}

Canvas goalMarker() {
    Canvas c(72, 72);
    const float cx = 36, cy = boardCentreY(72);
    c.fill(ring(diamond(cx, cy, 31, 15.5f), 4), Rgba{1.0f, 0.85f, 0.2f, 1});
    c.fill(ring(diamond(cx, cy, 31, 15.5f), 1.5f), Rgba{1, 1, 0.8f, 1});
    // The glow comes before the flag arrow is drawn, so only the rings get the halo.
    c.addGlow(Rgba{1.0f, 0.9f, 0.4f, 1}, 3, 1.2f);
    // The downward arrow hangs above the cell, with its point 18 pixels above the centre.
    outlined(c, polygon({cx - 9, cy - 44, cx + 9, cy - 44, cx + 9, cy - 32, cx + 15, cy - 32, cx, cy - 18, cx - 15, cy - 32, cx - 9, cy - 32}),
             vertical(cy - 44, rgb(255, 240, 120), cy - 18, rgb(255, 170, 30)), 1.5f);
    return c;
}

Canvas cursor() {
    Canvas c(32, 32);
    // The hot spot is the tip at (2, 2), near the top-left corner.
    const Field arrow = polygon({2, 2, 2, 24, 8, 18.5f, 12, 28, 16, 26, 12, 17, 20, 17});
    outlined(c, arrow, vertical(2, rgb(255, 255, 255), 28, rgb(255, 220, 120)), 1.6f, rgb(30, 20, 50));
    return c;
}

}  // namespace

void authorBoard(DataSet& data) {
    data.addSprite("background", background(), SpritePlace{0, 0, 1000});
    data.addSprite("grid", grid(), SpritePlace{0, 0, 999, 1, 1, 1, 1, 0});
    for (const char* t : kTiles) data.addSprite(std::string("tiles/") + t, tile(t));
    const char* pieces[] = {"arrowheadne", "arrowheadnw", "arrowheadse", "arrowheadsw", "cornernese",
                            "cornernwne",  "cornernwsw",  "cornerswse",  "straightnesw", "straightsenw"};
    for (const char* p : pieces) {
        // Arrow pieces start hidden and are set to add blending.
        SpritePlace place;
        place.visible = 0;
        place.blend = "add";
        data.addSprite(std::string("arrow/") + p, arrowPiece(p), place);
    }
    SpritePlace marker;
    marker.visible = 0;
    data.addSprite("goal_marker", goalMarker(), marker);
    data.addSprite("cursor", cursor());
}

}  // namespace datagen

// Creatures: the glorper's and the chomper's walk frames, shadow, ice cube, talker and podium.
#include <cmath>
#include <vector>

#include "ArtKit.h"
#include "Authors.h"

namespace datagen {

namespace {

// kPi turns the walk step into quarter turns for the sine that drives the bob, so step 1 lands on
// the top of the curve and step 2 near zero.
constexpr float kPi = 3.14159265f;

// Facing: 0 south-west, 1 south-east (front views), 2 north-east, 3 north-west (back views).
struct Pose {
    // Only the values 0 to 3 are handled: side() and front() both derive from this number and take
    // anything else as a back view facing right.
    int facing;
    // The step chooses the bob height, the stride of the feet, the body squash and, for the
    // chomper, whether the mouth is open.
    int step;  // 0 .. 3 of the walk cycle
};

// Gives -1 for facings 0 and 3 and +1 for facings 1 and 2; every horizontal offset of a feature is
// multiplied by it, so one drawing serves both sides (facing 3: s = -1, so the antenna tip sits at
// cx + 6).
float side(const Pose& p) { return (p.facing == 0 || p.facing == 3) ? -1.0f : 1.0f; }
// True for facings 0 and 1, which picks the face, belly and arms over the spots, tail or spikes
// drawn for the back.
bool front(const Pose& p) { return p.facing < 2; }

// Draws the white, then a pupil pushed toward the look direction by 0.4 r across and 0.35 r down,
// then a highlight up and left of the pupil; with r = 6.5 and lookX = 0.8 the pupil moves about
// 2.1 px sideways.
void eye(Canvas& c, float x, float y, float r, float lookX, float lookY, bool angry) {
    outlined(c, ellipse(x, y, r, r * 1.15f), solid(Rgba{1, 1, 1, 1}), 1.5f);
    c.fill(circle(x + lookX * r * 0.4f, y + lookY * r * 0.35f, r * 0.52f), rgb(30, 24, 40));
    c.fill(circle(x + lookX * r * 0.4f - r * 0.2f, y + lookY * r * 0.35f - r * 0.22f, r * 0.18f), Rgba{1, 1, 1, 1});
    // The brow's two ends move by lookX * 2 in opposite directions, so an angry brow tilts with
    // the gaze.
    if (angry) c.fill(segment(x - r * 1.1f, y - r * 1.45f + lookX * 2, x + r * 1.1f, y - r * 1.0f - lookX * 2, 2.2f), rgb(60, 10, 20));
}

// Parts are placed against the cell centre from boardCentreY and painted back to front (feet,
// antenna, body, then face or back detail), so each later fill covers the earlier ones.
Canvas glorperFrame(const Pose& p, float width, float height) {
    Canvas c(static_cast<int>(width), static_cast<int>(height));
    const float base = boardCentreY(static_cast<int>(height));  // the cell centre
    const float s = side(p);
    // Steps 0 and 2 give almost no lift and steps 1 and 3 give 3 px, so the body rises on the two
    // stride frames.
    const float bob = std::fabs(std::sin(p.step * kPi / 2)) * 3.0f;
    // Smaller y is higher on the canvas, so the body centre sits 22 px above the base and the bob
    // lifts it further.
    const float cx = width / 2, cy = base - 22 - bob;
    const Rgba skin = rgb(70, 180, 245), belly = rgb(190, 240, 255), dark = rgb(25, 70, 120);
    // Feet, the far one first.
    const float stride = p.step == 1 ? 4.0f : (p.step == 3 ? -4.0f : 0.0f);
    // Stride is +4 on step 1, -4 on step 3 and 0 otherwise; the two feet move half of it in
    // opposite directions, so on step 1 foot 1 sits at base + 1 and foot 0 at base - 3.
    for (int f = 0; f < 2; ++f) {
        // Feet sit 9 px either side of centre, pushed 2 px toward the facing side, and the ellipse
        // moves another 2 px while its shading stays centred on fx.
        const float fx = cx + (f ? 9.0f : -9.0f) + s * 2, fy = base - 1 + (f ? stride : -stride) * 0.5f;
        outlined(c, ellipse(fx + s * 2, fy, 8, 5), shaded(rgb(40, 110, 190), fx, fy, 8, 5), 1.5f);
    }
    // Antenna behind or in front of the head.
    const float ax = cx - s * 6, ay = cy - 34;
    // The stalk is filled before the body, so the body covers its root and only the upper part
    // shows.
    c.fill(segment(cx - s * 2, cy - 18, ax, ay + 4, 1.8f), dark);
    outlined(c, circle(ax, ay, 5), shaded(rgb(255, 220, 70), ax, ay, 5, 5), 1.5f);
    // Body with a squash that follows the step.
    const float squash = p.step % 2 ? 1.04f : 0.97f;
    // Odd steps widen and flatten the body (21.84 by 19.23 on step 1) and even steps narrow and
    // stretch it (20.37 by 20.62), keeping roughly the same area.
    const Field body = ellipse(cx, cy, 21 * squash, 20 / squash);
    // Shading uses the unsquashed radii 21 by 20, so the light does not move with the squash.
    outlined(c, body, shaded(skin, cx, cy, 21, 20), 2.0f, dark);
    if (front(p)) {
        // The belly is clipped to the body, so it never spills past the outline even when the
        // squash narrows the body.
        c.fill(intersect(ellipse(cx + s * 3, cy + 8, 13, 10), body), shaded(belly, cx + s * 3, cy + 8, 13, 10));
        eye(c, cx + s * 4 - 8, cy - 6, 6.5f, s * 0.8f, 0.5f, false);
        eye(c, cx + s * 4 + 8, cy - 6, 6.5f, s * 0.8f, 0.5f, false);
        // Smile, and rosy cheeks.
        c.fill(intersect(ring(circle(cx + s * 4, cy + 1, 7), 2.2f), [cy](float, float y) { return cy + 3 - y; }), dark);
        // The cheeks sit 15 px either side of the face centre cx + s * 4 and are painted at alpha
        // 0.6, so the skin shows through.
        c.fill(ellipse(cx + s * 4 - 15, cy + 3, 3.5f, 2.2f), Rgba{1, 0.5f, 0.6f, 0.6f});
        c.fill(ellipse(cx + s * 4 + 15, cy + 3, 3.5f, 2.2f), Rgba{1, 0.5f, 0.6f, 0.6f});
        // Little arms swinging with the step.
        const float swing = stride * 0.8f;
        // Each arm is filled twice, first a grown copy in the dark colour and then the skin stroke
        // on top, which leaves a dark rim; swing is ±3.2 px on steps 1 and 3, and the two arms
        // take opposite signs.
        c.fill(grown(segment(cx - 20, cy + 2, cx - 26, cy + 10 + swing, 2.5f), 1.5f), dark);
        c.fill(segment(cx - 20, cy + 2, cx - 26, cy + 10 + swing, 2.5f), skin);
        c.fill(grown(segment(cx + 20, cy + 2, cx + 26, cy + 10 - swing, 2.5f), 1.5f), dark);
        c.fill(segment(cx + 20, cy + 2, cx + 26, cy + 10 - swing, 2.5f), skin);
    } else {
        // Seen from behind: spots on the back and the tail.
        for (int k = 0; k < 3; ++k) c.fill(circle(cx - s * 6 + k * 6 * s, cy - 6 + k * 5.0f, 3.2f - k * 0.6f), rgb(40, 140, 210));
        // The tail disk sits 12 px toward the facing side and below the centre; it is drawn only
        // for back views.
        outlined(c, circle(cx + s * 12, cy + 12, 4), shaded(skin, cx + s * 12, cy + 12, 4, 4), 1.5f, dark);
    }
    return c;
}

// Follows the same layout as the glorper but larger: a 4 px bob, a body centre 26 px above the
// base and a stride of ±5.
Canvas chomperFrame(const Pose& p, float width, float height) {
    Canvas c(static_cast<int>(width), static_cast<int>(height));
    const float base = boardCentreY(static_cast<int>(height));
    const float s = side(p);
    const float bob = std::fabs(std::sin(p.step * kPi / 2)) * 4.0f;
    const float cx = width / 2, cy = base - 26 - bob;
    const Rgba skin = rgb(235, 70, 90), dark = rgb(80, 10, 30);
    const float stride = p.step == 1 ? 5.0f : (p.step == 3 ? -5.0f : 0.0f);
    for (int f = 0; f < 2; ++f) {
        const float fx = cx + (f ? 12.0f : -12.0f), fy = base - 1 + (f ? stride : -stride) * 0.5f;
        outlined(c, ellipse(fx + s * 3, fy, 10, 6), shaded(rgb(170, 40, 60), fx, fy, 10, 6), 1.5f, dark);
        // Three toe dots sit 5 px apart at the front of each foot, pushed another 6 px toward the
        // facing side.
        for (int t = -1; t <= 1; ++t) c.fill(circle(fx + s * 3 + t * 5 + s * 6, fy + 2, 1.6f), Rgba{1, 1, 0.9f, 1});
    }
    // Horns.
    for (int h = -1; h <= 1; h += 2) {
        // h takes only the values -1 and +1, which mirrors the horn triangle about cx; the horns
        // are drawn before the body, so the body hides their bases.
        const Field horn = polygon({cx + h * 10, cy - 20, cx + h * 22, cy - 42, cx + h * 20, cy - 18});
        // The gradient runs from the tip at cy - 42 to the base at cy - 18.
        outlined(c, horn, vertical(cy - 42, rgb(255, 250, 230), cy - 18, rgb(220, 200, 160)), 1.5f, dark);
    }
    const Field body = ellipse(cx, cy, 27, 25);
    outlined(c, body, shaded(skin, cx, cy, 27, 25), 2.2f, dark);
    if (front(p)) {
        // The mouth is open on steps 1 and 3 and shut on steps 0 and 2, so it chomps twice per
        // cycle.
        const bool open = p.step % 2 == 1;
        const float mx = cx + s * 4, my = cy + 7;
        // When open the mouth is a 17 by 11 ellipse; when shut it is an 18 by 4.5 slit.
        const Field mouth = open ? ellipse(mx, my, 17, 11) : ellipse(mx, my, 18, 4.5f);
        // A grown dark copy goes down first, so the mouth colour on top leaves a 1.5 px rim.
        c.fill(grown(mouth, 1.5f), dark);
        c.fill(mouth, rgb(120, 10, 40));
        if (open) c.fill(intersect(ellipse(mx, my + 6, 9, 5), mouth), rgb(250, 120, 140));
        // Seven teeth from t = -3 to 3, 4.6 px apart, span ±13.8 px around mx; the upper row sits
        // 10 px above the mouth centre when open and 4 px when shut.
        for (int t = -3; t <= 3; ++t) {
            const float tx = mx + t * 4.6f, ty = my - (open ? 10 : 4);
            // Each tooth is clipped to the mouth grown by 1 px, so no tip pokes past the rim.
            c.fill(intersect(polygon({tx - 2.3f, ty - 1, tx + 2.3f, ty - 1, tx, ty + 5}), grown(mouth, 1)), Rgba{1, 1, 0.95f, 1});
            if (open) {
                const float by = my + 10;
                // The lower row points upward from my + 10 and is drawn only when the mouth is
                // open.
                c.fill(intersect(polygon({tx - 2.3f, by + 1, tx + 2.3f, by + 1, tx, by - 5}), grown(mouth, 1)), Rgba{1, 1, 0.95f, 1});
            }
        }
        // The eyes are angry, so unlike the glorper's they get brows.
        eye(c, cx + s * 5 - 9, cy - 11, 6.0f, s * 0.8f, 0.4f, true);
        eye(c, cx + s * 5 + 9, cy - 11, 6.0f, s * 0.8f, 0.4f, true);
    } else {
        // The four back spikes step 7 px toward the facing side and 6 px down each, running
        // diagonally across the back.
        for (int k = 0; k < 4; ++k) {
            const float kx = cx - s * 12 + k * 7 * s, ky = cy - 18 + k * 6.0f;
            outlined(c, polygon({kx - 4, ky + 3, kx, ky - 6, kx + 4, ky + 3}), solid(rgb(255, 200, 90)), 1.2f, dark);
        }
    }
    return c;
}

// Four frames a direction, in the order south-west, north-east, north-west, south-east: frame 0
// faces left and frame 15 faces right, the two riders of the level-end cloud cars.
std::vector<Canvas> walkFrames(Canvas (*draw)(const Pose&, float, float), float w, float h) {
    // Frame index is 4 times the position of the facing in {0, 2, 3, 1} plus the step, so facing 3
    // at step 2 is frame 10, and the result always holds 16 frames.
    std::vector<Canvas> frames;
    for (int facing : {0, 2, 3, 1})
        for (int step = 0; step < 4; ++step) frames.push_back(draw(Pose{facing, step}, w, h));
    return frames;
}

Canvas shadow() {
    Canvas c(52, 28);
    c.fill(ellipse(26, 14, 22, 8), Rgba{0.05f, 0.02f, 0.1f, 0.35f}, 3.0f);
    return c;
}

Canvas iceCube() {
    // One cube serves both creatures: centred between the glorper's and the chomper's frames.
    Canvas c(72, 84);
    // The cube uses the same cell centre helper as the creature frames, so it lines up with them
    // on the board.
    const float cx = 36, cy = boardCentreY(84);
    const IsoBlock b = isoBlock(cx, cy + 4, 31, 15.5f, 56);
    // Every face has alpha between 0.55 and 0.65, so the cube stays see-through; the top face is
    // the lightest.
    c.fill(b.left, Rgba{0.7f, 0.9f, 1.0f, 0.55f});
    c.fill(b.right, Rgba{0.55f, 0.8f, 0.95f, 0.55f});
    c.fill(b.top, Rgba{0.9f, 0.98f, 1.0f, 0.65f});
    // Ringing the union of the three faces gives a single white edge around the outside.
    c.fill(ring(unite(unite(b.left, b.right), b.top), 1.5f), Rgba{1, 1, 1, 0.9f});
    // These two white strokes are highlights on the upper left of the cube.
    c.fill(segment(cx - 22, cy - 30, cx - 12, cy - 40, 2), Rgba{1, 1, 1, 0.8f});
    c.fill(segment(cx - 24, cy - 20, cx - 20, cy - 24, 1.5f), Rgba{1, 1, 1, 0.7f});
    return c;
}

// Draws a 128 by 128 glorper head with the glorper's skin colours; male adds a cap and otherwise a
// bow and eyelashes.
Canvas talker(bool male) {
    Canvas c(128, 128);
    const float cx = 64, cy = 70;
    const Rgba skin = rgb(70, 180, 245), dark = rgb(25, 70, 120);
    c.fill(segment(cx + 6, cy - 38, cx + 18, cy - 58, 2.5f), dark);
    outlined(c, circle(cx + 18, cy - 60, 8), shaded(rgb(255, 220, 70), cx + 18, cy - 60, 8, 8), 2, dark);
    const Field body = ellipse(cx, cy, 48, 44);
    outlined(c, body, shaded(skin, cx, cy, 48, 44), 3, dark);
    // The belly is clipped to the body, so it stays inside the outline.
    c.fill(intersect(ellipse(cx + 6, cy + 22, 28, 18), body), rgb(190, 240, 255));
    eye(c, cx - 10, cy - 12, 13, 0.7f, 0.3f, false);
    eye(c, cx + 22, cy - 12, 13, 0.7f, 0.3f, false);
    // An open, talking mouth.
    const Field mouth = ellipse(cx + 8, cy + 16, 13, 9);
    c.fill(grown(mouth, 2), dark);
    c.fill(mouth, rgb(150, 30, 60));
    c.fill(intersect(ellipse(cx + 8, cy + 22, 8, 4), mouth), rgb(255, 120, 140));
    c.fill(ellipse(cx - 26, cy + 8, 7, 4), Rgba{1, 0.5f, 0.6f, 0.6f});
    c.fill(ellipse(cx + 40, cy + 8, 6, 4), Rgba{1, 0.5f, 0.6f, 0.6f});
    if (male) {
        // A cap with a peak.
        const Field cap = intersect(circle(cx + 2, cy - 22, 40), [cy](float, float y) { return y - (cy - 34); });
        outlined(c, cap, vertical(cy - 64, rgb(255, 120, 60), cy - 34, rgb(210, 70, 30)), 2, dark);
        // The flat peak sits on the cap's lower edge, 34 px to the right of centre.
        outlined(c, ellipse(cx + 34, cy - 34, 20, 5), solid(rgb(230, 90, 40)), 2, dark);
    } else {
        // A bow and eyelashes.
        const Field bow = unite(polygon({cx - 30, cy - 52, cx - 8, cy - 40, cx - 30, cy - 28}), polygon({cx + 14, cy - 52, cx - 8, cy - 40, cx + 14, cy - 28}));
        outlined(c, bow, shaded(rgb(255, 110, 180), cx - 8, cy - 40, 22, 12), 2, rgb(120, 20, 70));
        c.fill(circle(cx - 8, cy - 40, 5), rgb(255, 160, 210));
        for (int k = 0; k < 3; ++k) {
            // Three lashes per eye; on the second eye the tops spread by 6 px per lash against 5
            // at the base, so they fan out.
            c.fill(segment(cx - 18 + k * 5, cy - 26, cx - 21 + k * 5, cy - 31, 1.2f), dark);
            c.fill(segment(cx + 14 + k * 5, cy - 26, cx + 13 + k * 6, cy - 31, 1.2f), dark);
        }
    }
    return c;
}

// The podium side is the lower ellipse joined to a rectangle spanning cx ± 62 from the top
// ellipse's centre line down to the lower one's, and the top ellipse is drawn over it to form a
// cylinder.
Canvas podium() {
    Canvas c(150, 84);
    const float cx = 75;
    const Field side = unite(ellipse(cx, 60, 62, 18), roundRect(13, 26, 137, 60, 0));
    outlined(c, side, vertical(26, rgb(120, 80, 200), 78, rgb(70, 40, 130)), 2, rgb(30, 15, 60));
    // Gold bands follow the bottom rim and then the top rim.
    c.fill(ring(ellipse(cx, 60, 62, 18), 3), rgb(255, 210, 80));
    outlined(c, ellipse(cx, 26, 62, 18), shaded(rgb(170, 130, 240), cx, 26, 62, 18), 2, rgb(30, 15, 60));
    c.fill(ring(ellipse(cx, 26, 62, 18), 3), rgb(255, 220, 100));
    // The star sits on the front of the side, between the two rims.
    c.fill(star(cx, 52, 11, 5), rgb(255, 220, 90));
    return c;
}

}  // namespace

// Registers every creature sprite: each walk set holds 16 frames, named _00 to _15 by addSprite.
void authorCreatures(DataSet& data) {
    data.addSprite("glorper_male", walkFrames(glorperFrame, 64, 80));
    data.addSprite("chomper", walkFrames(chomperFrame, 80, 88));
    data.addSprite("glorper_shadow", shadow());
    // This placement differs from the default only in visible = 0, so the cube starts hidden.
    SpritePlace hidden;
    hidden.visible = 0;
    data.addSprite("icecube", iceCube(), hidden);
    // Frame 0 is the bow version and frame 1 the capped one, in the order of the vector.
    data.addSprite("talking_glorper", std::vector<Canvas>{talker(false), talker(true)}, SpritePlace{38, 258, -1955});
    data.addSprite("podium", podium(), SpritePlace{24, 372, -1952});
}

}  // namespace datagen

// Drawing recipes shared by the picture authors: outlines, iso blocks, stars and soft glows.
#pragma once

#include "Canvas.h"

namespace datagen {

// Grows a shape outward by w pixels.
Field grown(Field f, float w);
// Fills a shape with a dark outline of width w around it.
void outlined(Canvas& c, const Field& f, const Paint& p, float w = 2.0f, Rgba line = Rgba{0.12f, 0.08f, 0.16f, 1});
// A soft radial glow, brightest at the centre.
void softGlow(Canvas& c, float cx, float cy, float rx, float ry, Rgba colour, float power = 1.6f);
// A five-pointed (or n-pointed) star.
Field star(float cx, float cy, float outer, float inner, int points = 5, float turn = -1.5707963f);
// Faces of an iso block standing on a cell diamond centred at (cx, cy): top, left and right.
struct IsoBlock {
    Field top, left, right;
};
IsoBlock isoBlock(float cx, float cy, float halfW, float halfH, float height);
// Sprite canvas for a board object: width w, height h; the cell centre sits 17 pixels above the bottom.
inline float boardCentreY(int height) { return static_cast<float>(height - 17); }

}  // namespace datagen

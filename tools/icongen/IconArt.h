// The game's icon, a glorper's face, drawn at any square size from one set of shapes.
#pragma once

#include "Canvas.h"

namespace icongen {

// The sizes of the desktop's icon theme folders (hicolor NxN) the game ships.
constexpr int kIconSides[] = {16, 24, 32, 48, 64, 128, 256};
// The window's own icon, compiled into the game: small, and one of the theme's sizes, so the
// window and the menu show the same pixels.
constexpr int kWindowIconSide = 48;

// The icon at side x side pixels. Small sizes leave out what would blur into a smudge.
datagen::Canvas drawIcon(int side);

}  // namespace icongen

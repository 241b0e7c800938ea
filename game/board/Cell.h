// A board cell and a screen point: the two coordinates every board object speaks in.
#pragma once

#include <cstdint>

// A cell of the 9 x 9 board, each coordinate 0 to 8 (-1 marks "no cell" where a list runs out).
struct Cell {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A point on the screen, in pixels.
struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
};

constexpr int kBoardSize = 9;
constexpr int kBoardCells = kBoardSize * kBoardSize;

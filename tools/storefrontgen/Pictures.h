// The library's pictures, drawn in code: the menu background, radio marks, window textures, game
// pictures, developer logos, rating badges and the mouse cursors.
#pragma once

#include "Canvas.h"

namespace datagen {
class TypeFace;
}

namespace sfgen {

struct Game;
struct Developer;
struct Rating;

datagen::Canvas ReferralBackground();
datagen::Canvas RadioMark(bool pressed);
datagen::Canvas WindowTexture(bool active);  // 64 x 64, tiles seamlessly
datagen::Canvas TitleTile(bool active);      // 32 x 32
// The tree list's row icons, 16 x 16 on a clear ground.
datagen::Canvas FolderIcon(bool open);
datagen::Canvas FileIcon();
datagen::Canvas GamePicture(const Game& game, datagen::TypeFace& title);
datagen::Canvas DeveloperLogo(const Developer& developer, datagen::TypeFace& type);
datagen::Canvas RatingBadge(const Rating& rating, datagen::TypeFace& type);

// Cursor frames; the hot spot of each is given through hotX, hotY.
datagen::Canvas PointerCursor(int frame, int& hotX, int& hotY);
datagen::Canvas TextCursor(int frame, int& hotX, int& hotY);
datagen::Canvas FingerCursor(int frame, int& hotX, int& hotY);

datagen::Rgba FromHex(unsigned rgb, float alpha = 1.0f);

}  // namespace sfgen

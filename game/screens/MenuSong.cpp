// The menu's song started again where it ended under a screen other than the menu.
#include "game/screens/MenuSong.h"

#include "engine/Engine.h"
#include "engine/base/FixedString.h"
#include "engine/music/Music.h"

void loopMenuSong(Engine& engine, Music* ended) {
    if (ended && engine.nodeGetName(ended).equalsNarrow("menuloop")) engine.musicPlay(ended);
}

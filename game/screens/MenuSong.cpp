// The menu's song started again where it ended under a screen other than the menu.
#include "game/screens/MenuSong.h"

#include "engine/Engine.h"
#include "game/app/GameShared.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/ScoreboardScreen.h"
#include "game/screens/SplashScreen.h"

void loopMenuSong(GameShared& shared, Music* ended) {
    if (!ended) return;
    bool menuSong = (shared.splash() && ended == shared.splash()->menuSong()) ||
                    (shared.menu() && ended == shared.menu()->menuSong());
    // A scoreboard still to be built has played nothing, and asking for it would build it now.
    if (!menuSong && !shared.laterStepsLeft() && shared.scoreboard())
        menuSong = ended == shared.scoreboard()->menuSong();
    if (menuSong) shared.engine().musicPlay(ended);
}

// The play screen the game starts with.
#include <new>

#include "game/app/GameStartup.h"
#include "game/play/GameScreen.h"

std::unique_ptr<PlayScreen> makePlayScreen(Engine& engine, GameShared& shared) {
    return std::unique_ptr<PlayScreen>(new (std::nothrow) GameScreen(engine, shared));
}

// The game's life inside the engine: load, build the screens, run, save, tear down.
#pragma once

#include <memory>

class Engine;
class GameShared;
class PlayScreen;

// Makes the play screen (the play screen's own code provides it).
std::unique_ptr<PlayScreen> makePlayScreen(Engine& engine, GameShared& shared);

// Everything gameMain does, on the engine handed in; the play screen comes from the factory above
// unless one is handed in. Returns 1.
int runGame(Engine& engine, std::unique_ptr<PlayScreen> play = nullptr);

// The saved settings the game creates with their defaults (a value read from the user's file wins).
#pragma once

class Engine;

void createSavedDefaults(Engine& engine);

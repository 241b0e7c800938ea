// Engine facade: catalogue operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"

void Engine::runCatalogueSession() {
}

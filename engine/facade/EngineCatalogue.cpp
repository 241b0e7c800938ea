// Engine facade: the storefront catalogue, run as a menu session inside the game window.
#include "engine/Engine.h"

#include "lib/MenuSession.h"
#include "lib/OmbriskApi.h"

void Engine::runCatalogueSession() {
    runMenuSession(OM_MENU_TYPE_REFERRAL, fullscreen_);
}

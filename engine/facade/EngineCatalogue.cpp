// Engine facade: the storefront catalogue, run as a menu session inside the game window.
#include "engine/Engine.h"
#include "engine/facade/EngineServices.h"
#include "engine/facade/EngineState.h"

#include "api/OmbriskApi.h"
#include "lib/MenuSession.h"
#include "platform/process/TraceMarks.h"

namespace {

// The game window as the session sees it, answered by the engine.
class EngineMenuHost final : public MenuHost {
public:
    explicit EngineMenuHost(Engine& engine) : engine_(engine) {}
    HWND window() override { return engine_.getWindowHandle(); }
    uint32_t* frameBuffer() override { return engine_.getFrameBuffer(); }
    uint32_t displayChanges() override { return engine_.getDisplayChangeCount(); }
    int width() override { return engine_.getDisplayWidth(); }
    int height() override { return engine_.getDisplayHeight(); }
    void present() override { engine_.present(); }
    void setFullscreen(bool fullscreen) override { engine_.setFullscreen(fullscreen); }
    void showCursor() override {
        engine_.showCursor();
        engine_.showSystemCursor();
    }

private:
    Engine& engine_;
};

}  // namespace

void Engine::runCatalogueSession() {
    platform::traceMark("catalogue-start");
    // The catalogue belongs to the storefront library, whose fatal paths end the process without
    // returning here: the player's settings are written first, as the exit would write them. The
    // write's sync waits as long as the disk is busy, so it runs beside the catalogue's opening
    // frames; the file is replaced whole, so an end meanwhile leaves the old one as it was.
    services().saveUserSettingsLater(*this);
    platform::traceMark("settings-saved");
    EngineMenuHost host(*this);
    const bool fullscreen = state_->fullscreen_;
    runMenuSession(host, OM_MENU_TYPE_REFERRAL, fullscreen);
    // A visit ended by a stop signal while the player was away leaves its window set aside as it
    // is (the game ends); the mode the player chose is still the one kept for the next start.
    if (state_->fullscreen_ != fullscreen) setVarBool("fullscreen", fullscreen);
    platform::traceMark("catalogue-end");
    state_->visitLeft_ = true;
}

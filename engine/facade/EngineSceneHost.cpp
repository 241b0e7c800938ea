// The engine's answer to what its objects reach beyond themselves: its lists, scene, files,
// listener and frame buffer, handed over through the scene host seam.
#include "engine/Engine.h"
#include "engine/console/CommandInterpreter.h"
#include "engine/facade/EngineState.h"

#include "engine/scene/SceneHost.h"
#include "engine/scene/Sprite.h"

namespace {

class EngineSceneHost final : public SceneHost {
public:
    explicit EngineSceneHost(Engine& engine) : engine_(engine) {}

    NodeRegistry& allNodes() override { return engine_.state().allNodes_; }
    SceneState& scene() override { return engine_.state().scene_; }
    PtrArray& drawList() override { return engine_.state().drawList_; }
    std::vector<AnimEvent>& animEvents() override { return engine_.state().animEvents_; }
    FileState& files() override { return engine_.state().files_; }
    const char* shortName() override { return engine_.shortName(); }
    ScreenListener* listener() override { return engine_.getListener(); }
    void selectRoutines(int blend) override { engine_.selectRasterRoutines(blend); }
    RasterTarget rasterTarget() override { return engine_.rasterTarget(); }
    double time() override { return engine_.time(); }
    float frameDelta() override { return engine_.getFrameDelta(); }
    bool inputEnabled() override { return engine_.isInputEnabled(); }
    int mouseX() override { return engine_.getMouseX(); }
    int mouseY() override { return engine_.getMouseY(); }
    bool executeScript(const FixedString& name) override { return engine_.executeScript(name); }
    void dropOwnLinks(Resource* node) override {
        if (engine_.state().input_.cursor == node) engine_.state().input_.cursor = nullptr;
        // Every release passes here, whatever its kind: a later object made at this address
        // must not inherit the command's right to free it.
        engine_.commands().forgetNode(node);
    }

private:
    Engine& engine_;
};

}  // namespace

std::unique_ptr<SceneHost> makeSceneHost(Engine& engine) { return std::make_unique<EngineSceneHost>(engine); }

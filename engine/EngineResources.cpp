// Engine facade: resources operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"
#include "engine/EngineServices.h"

// Each create call allocates nothing and returns null, so callers have to test the handle before
// using it. The matching release call takes that null and does nothing with it.
Shape* Engine::createScene() {
    return nullptr;
}

Shape* Engine::createShape() {
    return nullptr;
}

Sprite* Engine::createSprite() {
    return nullptr;
}

Font* Engine::createFont() {
    return nullptr;
}

Anim* Engine::createAnim() {
    return nullptr;
}

// createTextButton below also returns a Window, and releaseTextButton takes one, so both kinds
// travel under the same type.
Window* Engine::createWindow() {
    return nullptr;
}

Button* Engine::createButton() {
    return nullptr;
}

Radio* Engine::createRadio() {
    return nullptr;
}

Checkbox* Engine::createCheckbox() {
    return nullptr;
}

Slider* Engine::createSlider() {
    return nullptr;
}

Textbox* Engine::createTextbox() {
    return nullptr;
}

Text* Engine::createText() {
    return nullptr;
}

Emitter* Engine::createEmitter() {
    return nullptr;
}

Image* Engine::createImage() {
    return nullptr;
}

Sound* Engine::createSound() {
    return nullptr;
}

Music* Engine::createMusic() {
    return nullptr;
}

// A null store costs nothing extra here, because the config getters ignore their store and give
// neutral answers anyway.
ConfigStore* Engine::createConfig() {
    return nullptr;
}

Window* Engine::createTextButton() {
    return nullptr;
}

Instance* Engine::createInstance() {
    return nullptr;
}

// Each load call ignores its name, looks nothing up and returns null, so a resource that exists
// and one that does not give the same result.
Shape* Engine::loadShape(const FixedString& name) {
    return nullptr;
}

Sprite* Engine::loadSprite(const FixedString& name) {
    return nullptr;
}

Font* Engine::loadFont(const FixedString& name) {
    return nullptr;
}

Anim* Engine::loadAnim(const FixedString& name) {
    return nullptr;
}

Window* Engine::loadWindow(const FixedString& name) {
    return nullptr;
}

Button* Engine::loadButton(const FixedString& name) {
    return nullptr;
}

Radio* Engine::loadRadio(const FixedString& name) {
    return nullptr;
}

Checkbox* Engine::loadCheckbox(const FixedString& name) {
    return nullptr;
}

Slider* Engine::loadSlider(const FixedString& name) {
    return nullptr;
}

Textbox* Engine::loadTextbox(const FixedString& name) {
    return nullptr;
}

Text* Engine::loadText(const FixedString& name) {
    return nullptr;
}

Emitter* Engine::loadEmitter(const FixedString& name) {
    return nullptr;
}

Image* Engine::loadImage(const FixedString& name) {
    return nullptr;
}

Sound* Engine::loadSound(const FixedString& name) {
    return nullptr;
}

Music* Engine::loadMusic(const FixedString& name) {
    return nullptr;
}

// Returns a Sprite, the type setCursor takes, so a result could go straight to the cursor. Here it
// is null.
Sprite* Engine::loadCursor(const FixedString& name) {
    return nullptr;
}

ConfigStore* Engine::loadConfig(const FixedString& name) {
    return nullptr;
}

// Takes the folder and the name separately rather than as one path. Both are ignored and the
// result is null.
ConfigStore* Engine::loadConfigFile(const FixedString& folder, const FixedString& name) {
    return nullptr;
}

Window* Engine::loadTextButton(const FixedString& name) {
    return nullptr;
}

// Scenes are released as Shapes, matching createScene's return type, and nothing is freed.
void Engine::releaseScene(Shape* scene) {
}

// Each release ignores its handle, so a null pointer, a pointer released twice and one from
// elsewhere all lead to the same no-op.
void Engine::releaseShape(Shape* shape) {
}

void Engine::releaseSprite(Sprite* sprite) {
}

void Engine::releaseFont(Font* font) {
}

void Engine::releaseAnim(Anim* anim) {
}

void Engine::releaseWindow(Window* window) {
}

void Engine::releaseButton(Button* button) {
}

void Engine::releaseRadio(Radio* radio) {
}

void Engine::releaseCheckbox(Checkbox* checkbox) {
}

void Engine::releaseSlider(Slider* slider) {
}

void Engine::releaseTextbox(Textbox* textbox) {
}

void Engine::releaseText(Text* text) {
}

void Engine::releaseEmitter(Emitter* emitter) {
}

void Engine::releaseImage(Image* image) {
}

void Engine::releaseSound(Sound* sound) {
}

void Engine::releaseMusic(Music* music) {
}

void Engine::releaseConfig(ConfigStore* config) {
}

void Engine::releaseTextButton(Window* button) {
}

void Engine::releaseInstance(Instance* instance) {
}

// Finds nothing, so lookups come back null even for a name given earlier through nodeSetName.
Resource* Engine::findNode(const FixedString& name) {
    return nullptr;
}

// Any index gives null, negative or past the end alike. Because sceneGetNodeCount is zero, a loop
// from zero to the count never reaches this call.
Resource* Engine::getNode(int index) {
    return nullptr;
}

int Engine::sceneGetNodeCount() {
    return 0;
}

// The root is null, and sceneSetRoot stores nothing, so the root is still null after a root has
// been set.
Shape* Engine::sceneGetRoot() {
    return nullptr;
}

void Engine::sceneSetRoot(Shape* root) {
}

// No earlier root is kept, so there is nothing to restore.
void Engine::sceneRestoreRoot() {
}

// Moves no children between the two shapes, null ones included.
void Engine::sceneReparent(Shape* from, Shape* to) {
}
// Builds no root, so anything hung under it starts from null.
Shape* EngineServices::createRootShape(Engine& engine) {
    return nullptr;
}

// Frees no nodes, since createRootShape and the create calls made none.
void EngineServices::destroyNodes(Engine& engine) {}

// Advances no nodes on each step.
void Engine::stepNodes() {}

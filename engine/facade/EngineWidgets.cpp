// Engine facade: widgets operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"

void Engine::windowSetWidth(Window* window, int width) {
}

void Engine::windowSetHeight(Window* window, int height) {
}

int Engine::windowGetWidth(Window* window) {
    return 0;
}

int Engine::windowGetHeight(Window* window) {
    return 0;
}

void Engine::windowSetContent(Window* window, Shape* content) {
}

void Engine::windowSetEnable(Window* window, bool enable) {
}

bool Engine::windowIsEnabled(Window* window) {
    return false;
}

void Engine::buttonSetSprite2(Button* button, Sprite* sprite) {
}

void Engine::buttonSetSprite1(Button* button, Sprite* sprite) {
}

void Engine::buttonSetSprite3(Button* button, Sprite* sprite) {
}

void Engine::buttonSetScript(Button* button, const FixedString& script) {
}

Sprite* Engine::buttonGetSprite2(Button* button) {
    return nullptr;
}

Sprite* Engine::buttonGetSprite1(Button* button) {
    return nullptr;
}

Sprite* Engine::buttonGetSprite3(Button* button) {
    return nullptr;
}

FixedString Engine::buttonGetScript(Button* button) {
    return FixedString();
}

bool Engine::buttonIsPressed(Button* button) {
    return false;
}

void Engine::checkboxSetValue(Checkbox* checkbox, int value) {
}

int Engine::checkboxGetValue(Checkbox* checkbox) {
    return 0;
}

void Engine::checkboxSetChecked(Checkbox* checkbox, bool checked) {
}

bool Engine::checkboxGetChecked(Checkbox* checkbox) {
    return false;
}

void Engine::radioSetValue(Radio* radio, int value) {
}

int Engine::radioGetValue(Radio* radio) {
    return 0;
}

void Engine::radioSetChecked(Radio* radio, bool checked) {
}

bool Engine::radioGetChecked(Radio* radio) {
    return false;
}

void Engine::radioAddSibling(Radio* radio, Radio* sibling) {
}

void Engine::radioRemoveSibling(Radio* radio, Radio* sibling) {
}

void Engine::sliderReserved(Slider* slider) {
}

Sprite* Engine::sliderGetSprite1(Slider* slider) {
    return nullptr;
}

Sprite* Engine::sliderGetSprite2(Slider* slider) {
    return nullptr;
}

void Engine::sliderSetSprite1(Slider* slider, Sprite* sprite) {
}

void Engine::sliderSetSprite2(Slider* slider, Sprite* sprite) {
}

bool Engine::sliderIsDragging(Slider* slider) {
    return false;
}

void Engine::sliderSetValue(Slider* slider, float value) {
}

float Engine::sliderGetValue(Slider* slider) {
    return 0;
}

void Engine::textboxSetSprite2(Textbox* textbox, Sprite* sprite) {
}

void Engine::textboxSetSprite1(Textbox* textbox, Sprite* sprite) {
}

Sprite* Engine::textboxGetSprite2(Textbox* textbox) {
    return nullptr;
}

Sprite* Engine::textboxGetSprite1(Textbox* textbox) {
    return nullptr;
}

void Engine::textboxSetText(Textbox* textbox, const FixedString& value) {
}

FixedString Engine::textboxGetText(Textbox* textbox) {
    return FixedString();
}

void Engine::textboxSetTextColor(Textbox* textbox, float r, float g, float b, float a) {
}

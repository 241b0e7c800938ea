// What the console is handed: the engine operations it builds its panel with and works through,
// so that it is made of ordinary scene nodes without reaching the engine itself.
#pragma once

#include <cstdint>

#include "engine/base/FixedString.h"

class Font;
class Image;
class Shape;
class Sprite;
class Text;

class ConsoleHost {
public:
    virtual ~ConsoleHost() = default;

    // New nodes, registered as the engine's own; the scene root they hang under can be swapped.
    virtual Shape* createShape() = 0;
    virtual Sprite* createSprite() = 0;
    virtual Text* createText() = 0;
    virtual Image* createImage() = 0;
    virtual Font* loadFont(const FixedString& name) = 0;
    virtual void sceneSetRoot(Shape* root) = 0;
    virtual void sceneRestoreRoot() = 0;

    virtual int displayWidth() = 0;
    virtual int displayHeight() = 0;
    virtual int fontLineHeight(Font* font) = 0;

    virtual void shapeSetPosX(Shape* shape, float x) = 0;
    virtual void shapeSetPosY(Shape* shape, float y) = 0;
    virtual void shapeSetDepth(Shape* shape, float depth) = 0;
    virtual void shapeSetVisible(Shape* shape, float visible) = 0;
    virtual float shapeGetVisible(Shape* shape) = 0;
    virtual void shapeSetBlendFunc(Shape* shape, int blend) = 0;
    virtual void shapeSetColor(Shape* shape, float r, float g, float b, float a) = 0;
    virtual void shapeForceDraw(Shape* shape, bool on) = 0;

    virtual void textSetFont(Text* text, Font* font) = 0;
    virtual void textSetJustify(Text* text, int justify) = 0;
    virtual void textSetText(Text* text, const FixedString& value) = 0;
    virtual FixedString textGetText(Text* text) = 0;

    virtual void imageSetSize(Image* image, int width, int height) = 0;
    virtual void imageLock(Image* image) = 0;
    virtual void imageUnlock(Image* image) = 0;
    virtual uint8_t* imageGetPixels(Image* image) = 0;
    virtual void spriteAddFrame(Sprite* sprite, Image* image) = 0;

    // The console's own output goes through the engine's print, as every other line does.
    virtual void consolePrint(const FixedString& line) = 0;
    virtual bool executeCommand(const FixedString& line) = 0;
    // Seconds the last loop pass took.
    virtual float frameDelta() = 0;
    // The game's title, the console's first line.
    virtual const char* title() = 0;
    // The data folder's name, where saved histories go.
    virtual const char* shortName() = 0;
};

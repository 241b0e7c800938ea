// The engine facade: the one object through which the game, the console and scripts reach every
// engine service. Operations are declared in their fixed slot order (the number after each);
// console commands carry the same names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/files/FileState.h"
#include "engine/anim/AnimEvent.h"
#include "engine/base/FixedString.h"
#include "engine/input/Input.h"
#include "engine/video/LoadWindow.h"
#include "engine/schedule/Schedule.h"
#include "engine/video/VideoDevice.h"
#include "engine/base/PtrArray.h"
#include "engine/scene/SceneState.h"
#include "engine/listener/ScreenListener.h"
#include "engine/music/MusicDevice.h"
#include "engine/sound/SoundDevice.h"
#include "platform/Win32.h"

class Resource;
class Shape;
class Sprite;
class Font;
class Anim;
class Window;
class Button;
class Radio;
class Checkbox;
class Slider;
class Textbox;
class Text;
class Emitter;
class Image;
class Sound;
class Music;
class ConfigStore;
class Instance;
class ResFile;
struct RasterTarget;
class CommandInterpreter;
class EngineCommandHost;
class Console;
class SceneHost;
struct EngineState;
struct ScheduleRecord;

// Services the start-up sequence builds, replaceable by tests (fake services record the order).
struct EngineServices;

class Engine {
public:
    Engine();
    virtual ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- create operations ---
    virtual Shape* createScene(); // 0
    virtual Shape* createShape(); // 1
    virtual Sprite* createSprite(); // 2
    virtual Font* createFont(); // 3
    virtual Anim* createAnim(); // 4
    virtual Window* createWindow(); // 5
    virtual Button* createButton(); // 6
    virtual Radio* createRadio(); // 7
    virtual Checkbox* createCheckbox(); // 8
    virtual Slider* createSlider(); // 9
    virtual Textbox* createTextbox(); // 10
    virtual Text* createText(); // 11
    virtual Emitter* createEmitter(); // 12
    virtual Image* createImage(); // 13
    virtual Sound* createSound(); // 14
    virtual Music* createMusic(); // 15
    virtual ConfigStore* createConfig(); // 16
    virtual Window* createTextButton(); // 17
    virtual Instance* createInstance(); // 18

    // --- load operations ---
    virtual Shape* loadShape(const FixedString& name); // 19
    virtual Sprite* loadSprite(const FixedString& name); // 20
    virtual Font* loadFont(const FixedString& name); // 21
    virtual Anim* loadAnim(const FixedString& name); // 22
    virtual Window* loadWindow(const FixedString& name); // 23
    virtual Button* loadButton(const FixedString& name); // 24
    virtual Radio* loadRadio(const FixedString& name); // 25
    virtual Checkbox* loadCheckbox(const FixedString& name); // 26
    virtual Slider* loadSlider(const FixedString& name); // 27
    virtual Textbox* loadTextbox(const FixedString& name); // 28
    virtual Text* loadText(const FixedString& name); // 29
    virtual Emitter* loadEmitter(const FixedString& name); // 30
    virtual Image* loadImage(const FixedString& name); // 31
    virtual Sound* loadSound(const FixedString& name); // 32
    virtual Music* loadMusic(const FixedString& name); // 33
    virtual Sprite* loadCursor(const FixedString& name); // 34
    virtual ConfigStore* loadConfig(const FixedString& name); // 35
    virtual ConfigStore* loadConfigFile(const FixedString& folder, const FixedString& name); // 36
    virtual Window* loadTextButton(const FixedString& name); // 37

    // --- release operations ---
    virtual void releaseScene(Shape* scene); // 38
    virtual void releaseShape(Shape* shape); // 39
    virtual void releaseSprite(Sprite* sprite); // 40
    virtual void releaseFont(Font* font); // 41
    virtual void releaseAnim(Anim* anim); // 42
    virtual void releaseWindow(Window* window); // 43
    virtual void releaseButton(Button* button); // 44
    virtual void releaseRadio(Radio* radio); // 45
    virtual void releaseCheckbox(Checkbox* checkbox); // 46
    virtual void releaseSlider(Slider* slider); // 47
    virtual void releaseTextbox(Textbox* textbox); // 48
    virtual void releaseText(Text* text); // 49
    virtual void releaseEmitter(Emitter* emitter); // 50
    virtual void releaseImage(Image* image); // 51
    virtual void releaseSound(Sound* sound); // 52
    virtual void releaseMusic(Music* music); // 53
    virtual void releaseConfig(ConfigStore* config); // 54
    virtual void releaseTextButton(Window* button); // 55
    virtual void releaseInstance(Instance* instance); // 56

    // --- lookups and scene roots ---
    virtual Resource* findNode(const FixedString& name); // 57
    virtual Resource* getNode(int index); // 58
    virtual int sceneGetNodeCount(); // 59
    virtual Shape* sceneGetRoot(); // 60
    virtual void sceneSetRoot(Shape* root); // 61
    virtual void sceneRestoreRoot(); // 62
    virtual void sceneReparent(Shape* from, Shape* to); // 63

    // --- nodes ---
    virtual int nodeGetType(Resource* node); // 64
    virtual void nodeSetName(Resource* node, const FixedString& name); // 65
    virtual FixedString nodeGetName(Resource* node); // 66
    virtual void nodePlayAnimAt(Resource* node, Anim* anim, float rate); // 67
    virtual void nodePlayAnim(Resource* node, Anim* anim); // 68
    virtual void nodePlayAnimAlt(Resource* node, Anim* anim, float time); // 69
    virtual void nodeStopAnim(Resource* node); // 70
    virtual void nodeStopAnimAlt(Resource* node); // 71
    virtual bool nodeIsAnimated(Resource* node); // 72

    // --- shapes ---
    virtual void shapeSetPosX(Shape* shape, float x); // 73
    virtual void shapeSetPosY(Shape* shape, float y); // 74
    virtual void shapeSetOffsetX(Shape* shape, float x); // 75
    virtual void shapeSetOffsetY(Shape* shape, float y); // 76
    virtual void shapeSetScaleX(Shape* shape, float x); // 77
    virtual void shapeSetScaleY(Shape* shape, float y); // 78
    virtual void shapeSetAngle(Shape* shape, float degrees); // 79
    virtual void shapeSetVisible(Shape* shape, float visible); // 80
    virtual void shapeSetDepth(Shape* shape, float depth); // 81
    virtual float shapeGetPosX(Shape* shape); // 82
    virtual float shapeGetPosY(Shape* shape); // 83
    virtual float shapeGetOffsetX(Shape* shape); // 84
    virtual float shapeGetOffsetY(Shape* shape); // 85
    virtual float shapeGetWorldX(Shape* shape); // 86
    virtual float shapeGetWorldY(Shape* shape); // 87
    virtual float shapeGetScaleX(Shape* shape); // 88
    virtual float shapeGetScaleY(Shape* shape); // 89
    virtual float shapeGetAngle(Shape* shape); // 90
    virtual float shapeGetVisible(Shape* shape); // 91
    virtual float shapeGetDepth(Shape* shape); // 92
    virtual void shapeAddChild(Shape* shape, Shape* child); // 93
    virtual void shapeRemoveChild(Shape* shape, Shape* child); // 94
    virtual Shape* shapeGetChild(Shape* shape, int index); // 95
    virtual Shape* shapeGetChildByName(Shape* shape, const FixedString& name); // 96
    virtual int shapeGetChildCount(Shape* shape); // 97
    virtual void shapeSetBlendFunc(Shape* shape, int blend); // 98
    virtual int shapeGetBlendFunc(Shape* shape); // 99
    virtual void shapeSetColor(Shape* shape, float r, float g, float b, float a); // 100
    virtual void shapeSetColorR(Shape* shape, float r); // 101
    virtual void shapeSetColorG(Shape* shape, float g); // 102
    virtual void shapeSetColorB(Shape* shape, float b); // 103
    virtual void shapeSetColorA(Shape* shape, float a); // 104
    virtual float shapeGetColorR(Shape* shape); // 105
    virtual float shapeGetColorG(Shape* shape); // 106
    virtual float shapeGetColorB(Shape* shape); // 107
    virtual float shapeGetColorA(Shape* shape); // 108
    virtual void shapeSetReserved(Shape* shape, int a, int b); // 109
    virtual void shapeRefresh(Shape* shape); // 110
    virtual void shapeForceDraw(Shape* shape, bool force); // 111
    virtual void shapeSetFlag(Shape* shape, int flag); // 112

    // --- instances ---
    virtual void instanceCopy(Instance* source, Instance* destination); // 113
    virtual void instanceAddShape(Instance* instance, Shape* shape); // 114
    virtual void instanceDelShape(Instance* instance, Shape* shape); // 115
    virtual void instanceClearShapes(Instance* instance); // 116

    // --- images ---
    virtual bool imageLock(Image* image); // 117
    virtual void imageUnlock(Image* image); // 118
    virtual void imageSetPixel(Image* image, int x, int y, float r, float g, float b, float a); // 119
    virtual void imageSetPixelR(Image* image, int x, int y, float r); // 120
    virtual void imageSetPixelG(Image* image, int x, int y, float g); // 121
    virtual void imageSetPixelB(Image* image, int x, int y, float b); // 122
    virtual void imageSetPixelA(Image* image, int x, int y, float a); // 123
    virtual float imageGetPixelR(Image* image, int x, int y); // 124
    virtual float imageGetPixelG(Image* image, int x, int y); // 125
    virtual float imageGetPixelB(Image* image, int x, int y); // 126
    virtual float imageGetPixelA(Image* image, int x, int y); // 127
    virtual uint8_t* imageGetPixels(Image* image); // 128
    virtual uint8_t* imageGetPalette(Image* image); // 129
    virtual void imageClear(Image* image, float r, float g, float b, float a); // 130
    virtual int imageGetWidth(Image* image); // 131
    virtual int imageGetHeight(Image* image); // 132
    virtual int imageGetBitDepth(Image* image); // 133
    virtual void imageSetWidth(Image* image, int width); // 134
    virtual void imageSetHeight(Image* image, int height); // 135
    virtual void imageSetSize(Image* image, int width, int height); // 136
    virtual void imageSoftenAlpha(Image* image); // 137

    // --- sprites ---
    virtual void spriteCreateFrames(Sprite* sprite, int count); // 138
    virtual void spriteDeleteFrames(Sprite* sprite); // 139
    virtual void spriteAddFrame(Sprite* sprite, Image* image); // 140
    virtual void spriteRemoveFrame(Sprite* sprite, Image* image); // 141
    virtual void spriteCopy(Sprite* source, Sprite* destination, bool deep); // 142
    virtual void spriteRebuildFrames(Sprite* source, Sprite* destination, float angle); // 143
    virtual int spriteGetFrameCount(Sprite* sprite); // 144
    virtual void spriteSetFrame(Sprite* sprite, Image* image, int index); // 145
    virtual Image* spriteGetFrame(Sprite* sprite, int index); // 146
    virtual void spriteSetActiveFrame(Sprite* sprite, float frame); // 147
    virtual float spriteGetActiveFrame(Sprite* sprite); // 148
    virtual Image* spriteGetFrameImage(Sprite* sprite); // 149
    virtual void spriteSetMask(Sprite* sprite, float mask); // 150
    virtual float spriteGetMask(Sprite* sprite); // 151
    virtual void spriteSetColor(Sprite* sprite, float r, float g, float b, float a); // 152
    virtual void spriteSetColorR(Sprite* sprite, float r); // 153
    virtual void spriteSetColorG(Sprite* sprite, float g); // 154
    virtual void spriteSetColorB(Sprite* sprite, float b); // 155
    virtual void spriteSetColorA(Sprite* sprite, float a); // 156
    virtual float spriteGetColorR(Sprite* sprite); // 157
    virtual float spriteGetColorG(Sprite* sprite); // 158
    virtual float spriteGetColorB(Sprite* sprite); // 159
    virtual float spriteGetColorA(Sprite* sprite); // 160
    virtual void spriteCenterHoriz(Sprite* sprite); // 161
    virtual void spriteCenterVert(Sprite* sprite); // 162
    virtual float spriteGetWidth(Sprite* sprite); // 163
    virtual float spriteGetHeight(Sprite* sprite); // 164
    virtual bool spriteHitTest(Sprite* sprite, int x, int y); // 165

    // --- fonts ---
    virtual int fontGetGlyphWidth(Font* font, int code); // 166
    virtual int fontGetGlyphHeight(Font* font, int code); // 167
    virtual int fontGetLineHeight(Font* font); // 168
    virtual int fontGetTextWidth(Font* font, const FixedString& text); // 169
    virtual void fontSetImage(Font* font, Sprite* sheet); // 170
    virtual Sprite* fontGetImage(Font* font); // 171
    virtual void fontSetGlyphX(Font* font, int code, int x); // 172
    virtual void fontSetGlyphY(Font* font, int code, int y); // 173
    virtual void fontSetGlyphWidth(Font* font, int code, int width); // 174
    virtual void fontSetGlyphHeight(Font* font, int code, int height); // 175
    virtual void fontSetGlyphOffset(Font* font, int code, int offset); // 176
    virtual void fontSetSpacing(Font* font, int spacing); // 177
    virtual int fontGetGlyphX(Font* font, int code); // 178
    virtual int fontGetGlyphY(Font* font, int code); // 179
    virtual int fontGetGlyphWidthAlt(Font* font, int code); // 180
    virtual int fontGetGlyphHeightAlt(Font* font, int code); // 181
    virtual int fontGetGlyphOffset(Font* font, int code); // 182
    virtual int fontGetSpacing(Font* font); // 183
    virtual void fontSetFlag(Font* font, int flag); // 184
    virtual int fontGetFlag(Font* font); // 185

    // --- text nodes ---
    virtual void textSetFont(Text* text, Font* font); // 186
    virtual Font* textGetFont(Text* text); // 187
    virtual void textSetText(Text* text, const FixedString& value); // 188
    virtual FixedString textGetText(Text* text); // 189
    virtual void textSetJustify(Text* text, int justify); // 190
    virtual int textGetJustify(Text* text); // 191
    virtual float textGetPenX(Text* text, int count); // 192
    virtual float textGetPenY(Text* text, int count); // 193
    virtual void textEnableEdit(Text* text, bool enable); // 194
    virtual bool textIsEditEnabled(Text* text); // 195
    virtual void textSetEditChars(Text* text, const FixedString& chars); // 196
    virtual void textSetMaxWidth(Text* text, int width); // 197

    // --- anims ---
    virtual void animSetLooping(Anim* anim, bool looping); // 198
    virtual bool animGetLooping(Anim* anim); // 199
    virtual void animSetScale(Anim* anim, float scale); // 200
    virtual float animGetScale(Anim* anim); // 201
    virtual void animStopAll(); // 202

    // --- widgets ---
    virtual void windowSetWidth(Window* window, int width); // 203
    virtual void windowSetHeight(Window* window, int height); // 204
    virtual int windowGetWidth(Window* window); // 205
    virtual int windowGetHeight(Window* window); // 206
    virtual void windowSetContent(Window* window, Shape* content); // 207
    virtual void windowSetEnable(Window* window, bool enable); // 208
    virtual bool windowIsEnabled(Window* window); // 209
    virtual void buttonSetSprite2(Button* button, Sprite* sprite); // 210
    virtual void buttonSetSprite1(Button* button, Sprite* sprite); // 211
    virtual void buttonSetSprite3(Button* button, Sprite* sprite); // 212
    virtual void buttonSetScript(Button* button, const FixedString& script); // 213
    virtual Sprite* buttonGetSprite2(Button* button); // 214
    virtual Sprite* buttonGetSprite1(Button* button); // 215
    virtual Sprite* buttonGetSprite3(Button* button); // 216
    virtual FixedString buttonGetScript(Button* button); // 217
    virtual bool buttonIsPressed(Button* button); // 218
    virtual void checkboxSetValue(Checkbox* checkbox, Sprite* mark); // 219
    virtual Sprite* checkboxGetValue(Checkbox* checkbox); // 220
    virtual void checkboxSetChecked(Checkbox* checkbox, bool checked); // 221
    virtual bool checkboxGetChecked(Checkbox* checkbox); // 222
    virtual void radioSetValue(Radio* radio, Sprite* mark); // 223
    virtual Sprite* radioGetValue(Radio* radio); // 224
    virtual void radioSetChecked(Radio* radio, bool checked); // 225
    virtual bool radioGetChecked(Radio* radio); // 226
    virtual void radioAddSibling(Radio* radio, Radio* sibling); // 227
    virtual void radioRemoveSibling(Radio* radio, Radio* sibling); // 228
    virtual int sliderReserved(Slider* slider); // 229
    virtual Sprite* sliderGetSprite1(Slider* slider); // 230
    virtual Sprite* sliderGetSprite2(Slider* slider); // 231
    virtual void sliderSetSprite1(Slider* slider, Sprite* sprite); // 232
    virtual void sliderSetSprite2(Slider* slider, Sprite* sprite); // 233
    virtual bool sliderIsDragging(Slider* slider); // 234
    virtual void sliderSetValue(Slider* slider, float value); // 235
    virtual float sliderGetValue(Slider* slider); // 236
    virtual void textboxSetSprite2(Textbox* textbox, Font* font); // 237
    virtual void textboxSetSprite1(Textbox* textbox, Sprite* sprite); // 238
    virtual Font* textboxGetSprite2(Textbox* textbox); // 239
    virtual Sprite* textboxGetSprite1(Textbox* textbox); // 240
    virtual void textboxSetText(Textbox* textbox, const FixedString& value); // 241
    virtual FixedString textboxGetText(Textbox* textbox); // 242
    virtual void textboxSetTextColor(Textbox* textbox, float r, float g, float b, float a); // 243

    // --- emitters ---
    virtual void emitterSetRate(Emitter* emitter, float rate); // 244
    virtual float emitterGetRate(Emitter* emitter); // 245
    virtual void emitterSetActive(Emitter* emitter, bool active); // 246
    virtual bool emitterIsActive(Emitter* emitter); // 247
    virtual void emitterEmit(Emitter* emitter, int count); // 248
    virtual void emitterSetTexture(Emitter* emitter, Sprite* texture); // 249
    virtual Sprite* emitterGetTexture(Emitter* emitter); // 250
    virtual void emitterSetDirX(Emitter* emitter, float x); // 251
    virtual void emitterSetDirY(Emitter* emitter, float y); // 252
    virtual void emitterSetDirZ(Emitter* emitter, float z); // 253
    virtual float emitterGetDirX(Emitter* emitter); // 254
    virtual float emitterGetDirY(Emitter* emitter); // 255
    virtual float emitterGetDirZ(Emitter* emitter); // 256
    virtual void emitterSetFlags(Emitter* emitter, int flags); // 257
    virtual void emitterClearFlags(Emitter* emitter, int flags); // 258
    virtual int emitterGetFlags(Emitter* emitter); // 259
    virtual void emitterSetSpread(Emitter* emitter, float spread); // 260
    virtual float emitterGetSpread(Emitter* emitter); // 261

    // --- sound ---
    virtual void soundPlayAtPitch(Sound* sound, float pitch); // 262
    virtual void soundPlay(Sound* sound); // 263
    virtual void soundStop(Sound* sound); // 264
    virtual bool soundIsPlaying(Sound* sound); // 265
    virtual void soundSetVolume(Sound* sound, float volume); // 266
    virtual float soundGetVolume(Sound* sound); // 267
    virtual void soundSetFrequency(Sound* sound, float frequency); // 268
    virtual float soundGetFrequency(Sound* sound); // 269
    virtual void soundSetLooping(Sound* sound, bool looping); // 270
    virtual bool soundGetLooping(Sound* sound); // 271
    virtual void soundSetMasterVolume(float volume); // 272
    virtual float soundGetMasterVolume(); // 273
    virtual bool soundIsAvailable(); // 274

    // --- music ---
    virtual void musicPlay(Music* music); // 275
    virtual void musicStop(); // 276
    virtual void musicPause(); // 277
    virtual void musicUnpause(); // 278
    virtual void musicShuffle(); // 279
    virtual void musicSetMasterVolume(float volume); // 280
    virtual float musicGetMasterVolume(); // 281
    virtual bool musicIsAvailable(); // 282
    virtual Music* musicGetCurrent(); // 283
    virtual void musicSetLooping(Music* music, bool looping); // 284
    virtual bool musicGetLooping(Music* music); // 285

    // --- config stores ---
    virtual bool configGetBool(ConfigStore* config, const FixedString& key); // 286
    virtual int configGetInt(ConfigStore* config, const FixedString& key); // 287
    virtual float configGetFloat(ConfigStore* config, const FixedString& key); // 288
    virtual FixedString configGetString(ConfigStore* config, const FixedString& key); // 289
    virtual void configSetBool(ConfigStore* config, const FixedString& key, bool value); // 290
    virtual void configSetInt(ConfigStore* config, const FixedString& key, int value); // 291
    virtual void configSetFloat(ConfigStore* config, const FixedString& key, float value); // 292
    virtual void configSetString(ConfigStore* config, const FixedString& key, const FixedString& value); // 293
    virtual FixedString configGetName(ConfigStore* config); // 294
    virtual void configSetFileName(ConfigStore* config, const FixedString& fileName); // 295
    virtual bool configSave(ConfigStore* config); // 296
    virtual bool configExists(const FixedString& name); // 297

    // --- reserved slots ---
    virtual void reserved298(int a, int b); // 298
    virtual void reserved299(int a, int b); // 299
    virtual void reserved300(int a, int b); // 300
    virtual void reserved301(int a, int b); // 301
    virtual void reserved302(const FixedString& text, int value); // 302
    virtual int reserved303(int a); // 303
    virtual int reserved304(int a); // 304
    virtual int reserved305(int a); // 305
    virtual int reserved306(int a); // 306
    virtual FixedString reserved307(); // 307
    virtual bool reserved308(int a); // 308

    // --- commands and scripts ---
    virtual bool executeScript(const FixedString& name); // 309
    virtual bool executeCommand(const FixedString& line); // 310
    virtual void scheduleCommand(const FixedString& command, float delay); // 311
    virtual void addAlias(const FixedString& name, int id); // 312

    // --- scheduled records ---
    virtual void postWindowMessage(UINT message, WPARAM wParam, LPARAM lParam); // 313

    // --- facade ---
    virtual void setListener(ScreenListener* listener); // 314

    // --- main loop and clock ---
    virtual void setFramerate(int framerate); // 315
    virtual int getFramerate(); // 316

    // --- scheduled records ---
    virtual void postMessage(int id, int param, float delay); // 317
    virtual void cancelScheduled(int id); // 318
    virtual void clearScheduled(); // 319
    virtual void runScheduled(); // 320
    virtual bool isScheduled(int id); // 321
    virtual void sendMessage(int id, int param); // 322

    // --- main loop and clock ---
    virtual void run(); // 323
    virtual bool pause(); // 324
    virtual void stop(); // 325
    virtual void render(); // 326
    virtual void update(); // 327
    virtual void present(); // 328
    virtual void concatenate(); // 329
    virtual void setAutoDraw(bool autoDraw); // 330

    // --- video device ---
    virtual void setFullscreen(bool fullscreen); // 331

    // --- input and cursor ---
    virtual void enableInput(); // 332
    virtual void disableInput(); // 333
    virtual bool isInputEnabled(); // 334

    // --- facade ---
    virtual void enableFlag12(); // 335
    virtual void disableFlag12(); // 336
    virtual bool getFlag12(); // 337

    // --- main loop and clock ---
    virtual bool isRunning(); // 338
    virtual bool isPaused(); // 339

    // --- facade ---
    virtual void showWindow(); // 340
    virtual void hideWindow(); // 341
    virtual void setWindowTitle(const FixedString& title); // 342

    // --- files ---
    virtual bool fileExists(const FixedString& path); // 343
    virtual bool resourceExists(const FixedString& name); // 344
    virtual bool animExists(const FixedString& name); // 345

    // --- reports and loading window ---
    virtual void printStats(); // 346

    // --- facade ---
    virtual void seedRandom(int seed); // 347

    // --- video device ---
    virtual void startRecord(const FixedString& name); // 348
    virtual void stopRecord(); // 349

    // --- console ---
    virtual void consolePrint(const FixedString& line); // 350

    // --- reports and loading window ---
    virtual void showLoadWindow(); // 351
    virtual void hideLoadWindow(); // 352
    virtual void setLoadText(const FixedString& text); // 353
    virtual void setLoadProgress(float progress); // 354

    // --- video device ---
    virtual void clearScreen(float r, float g, float b); // 355
    virtual int getDisplayWidth(); // 356
    virtual int getDisplayHeight(); // 357
    virtual void setScreenPixel(int x, int y, float r, float g, float b); // 358

    // --- render settings ---
    virtual void setGlobalColor(float r, float g, float b, float a); // 359
    virtual void setGlobalColorR(float r); // 360
    virtual void setGlobalColorG(float g); // 361
    virtual void setGlobalColorB(float b); // 362
    virtual void setGlobalColorA(float a); // 363
    virtual float getGlobalColorR(); // 364
    virtual float getGlobalColorG(); // 365
    virtual float getGlobalColorB(); // 366
    virtual float getGlobalColorA(); // 367
    virtual void setSpecularRamp(int index, float r, float g, float b); // 368
    virtual void selectRasterRoutines(int mode); // 369
    virtual int getRenderMode(); // 370
    virtual void setGradientStart(float r, float g, float b, float a); // 371
    virtual void setGradientEnd(float r, float g, float b, float a); // 372
    virtual void setDisplayQuality(int quality); // 373
    virtual int getDisplayQuality(); // 374
    virtual void composite(Shape* node, Sprite* sprite); // 375
    virtual void reserved376(int a); // 376

    // --- input and cursor ---
    virtual void setMouseX(int x); // 377
    virtual void setMouseY(int y); // 378
    virtual int getMouseX(); // 379
    virtual int getMouseY(); // 380
    virtual void setCursorHotX(int x); // 381
    virtual void setCursorHotY(int y); // 382
    virtual int getCursorX(); // 383
    virtual int getCursorY(); // 384
    virtual void setCursor(Sprite* sprite); // 385
    virtual Sprite* getCursor(); // 386
    virtual void showCursor(); // 387
    virtual void hideCursor(); // 388
    virtual void captureMouse(); // 389
    virtual void releaseMouse(); // 390
    virtual void setMouseFlag(bool flag); // 391
    virtual bool isLeftButtonDown(); // 392
    virtual bool isRightButtonDown(); // 393

    // --- main loop and clock ---
    virtual double time(); // 394
    virtual float getScaledStepTime(float x); // 395
    virtual float getFrameDelta(); // 396
    virtual float getStepFraction(); // 397
    virtual float getStepTime(); // 398
    virtual float interpolate(float a, float b); // 399
    virtual float scaleToFrame(float x); // 400
    virtual void sleep(float seconds); // 401
    virtual void resetTime(); // 402

    // --- settings variables ---
    virtual void createVar(const FixedString& name, const FixedString& value, bool saved); // 403
    virtual bool getVarBool(const FixedString& name); // 404
    virtual int getVarInt(const FixedString& name); // 405
    virtual float getVarFloat(const FixedString& name); // 406
    virtual FixedString getVarString(const FixedString& name); // 407
    virtual void setVarBool(const FixedString& name, bool value); // 408
    virtual void setVarInt(const FixedString& name, int value); // 409
    virtual void setVarFloat(const FixedString& name, float value); // 410
    virtual void setVarString(const FixedString& name, const FixedString& value); // 411
    virtual void setVarSave(const FixedString& name, bool saved); // 412

    // --- files ---
    virtual std::FILE* fileOpen(const FixedString& path, const FixedString& mode); // 413
    virtual int fileWrite(std::FILE* stream, const void* data, int size); // 414
    virtual int fileRead(std::FILE* stream, void* data, int size); // 415
    virtual int fileSeek(std::FILE* stream, int position); // 416
    virtual void fileClose(std::FILE* stream); // 417
    virtual bool makeDirectory(const FixedString& path); // 418

    // --- reserved slots ---
    virtual void reserved419(); // 419
    virtual void reserved420(); // 420
    virtual void reserved421(); // 421
    virtual void reserved422(); // 422
    virtual bool reserved423(); // 423
    virtual FixedString getStorefrontText(); // 424
    virtual void reserved425(); // 425

    // --- storefront ---
    virtual void runCatalogueSession(); // 426

    // --- reserved slots ---
    virtual void reserved427(); // 427

    // --- not in the slot table ---
    // The platform under the engine, for the program's entry: makes the program's own folder the
    // working folder, seeds the random generator from the calendar clock, then starts the backend
    // (null: PELMO_BACKEND, else "sdl"). False when no backend could start.
    static bool startPlatform(const char* backend = nullptr);
    // Before startPlatform: the name the sound server and the session list the program by, the
    // window class its desktop entry matches, the name of its player folders (settings, progress,
    // caches; the storefront library keeps its own below them), and its window icon (iconSide x
    // iconSide pixels, 0xAARRGGBB with straight alpha, rows top down, kept by the caller for the
    // whole run).
    static void setProgramIdentity(const char* name, const char* windowClass, const char* folderName,
                                   const uint32_t* icon, int iconSide);
    static void stopPlatform();
    // True once a stop signal (SIGTERM, SIGINT, SIGHUP) has come: the run is ending, and start-up
    // may leave the rest of its loading undone.
    static bool stopSignalled();
    // Marks the end of a start-up phase for a launcher timing the start from outside (one byte
    // down the pipe PELMO_STARTUP_MARKS_FD names; nothing without it).
    static void startupPhase(char mark);
    // Marks a stage of the way out for a watcher timing a close or a stop signal (a line under
    // PELMO_TRACE_MARKS; nothing without it).
    static void exitStage(const char* stage);
    // For a process that ends at once after shutdown(): the sound and music devices, the loading
    // window, the packs and the raster routines are left to the process's end. Before startup().
    void leaveTeardownToProcessEnd();
    void startup();
    void shutdown();
    ScreenListener* getListener() const;
    HWND getWindowHandle() const;
    static LRESULT wndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    const char* shortName() const;

    // Number of fixed steps that an accumulator of `accumulated` seconds runs at `framerate`,
    // and what is left over (the loop's own rule, exposed for the game and for tests).
    static int fixedStepsFor(float accumulated, uint32_t framerate, float* left);

    // The engine's product names.
    static constexpr const char* kShortName = kEngineShortName;
    static constexpr const char* kTitle = "Pelmo Glorpers";

    // Pieces of the loop that each area fills (called by update and render, in the loop's order).
    void advanceAnimations();              // anims: pre-pass, then every anim
    void deliverDueRecords(double now);    // scheduled records
    void addScheduled(const ScheduleRecord& record);  // scheduled records: commands refused when full
    void sayScheduleRefusals(bool roomAgain);          // scheduled records: the refusals not yet said
    void shiftScheduled(double seconds);   // scheduled records: move every due time
    void reportAnimEvents();               // anims: finished and looped reports
    void pollMusic();                      // music
    void finishSong(Music* current);       // music: a song's end reported, a looping one again
    void captureFrame();                   // video capture
    void placeCursor();                    // input: cursor sprite position
    void drawStatsOverlay();               // console statistics overlay
    void stepNodes();                      // every node's fixed-step operation
    void transformScene();                 // concatenate: world transforms and the draw list
    void drawDrawList();                   // render: depth sort and draw
    void drawCursor();                     // render: the cursor sprite and system cursor
    void showChanges(bool prepared);       // render: draws and presents what the blits changed
    void noteFrameTimeRead();              // loop: a read of the display's time outside a step
    double secondsToNextStep() const;      // loop: until the next fixed step is due (0: now or never)

    // Video device: releases the current one and creates the windowed or full-screen one.
    void createVideoDevice(bool fullscreen);
    uint32_t* getFrameBuffer();
    // Changes with every new video device and every switch, resize, focus change or exposure of
    // the game window: after a change, what the display shows may be gone, so a caller that draws
    // only what changed must draw the next frame whole. Compared by value only.
    uint32_t getDisplayChangeCount();
    int getBitsPerPixel();
    // The system cursor's display count pushed to visible or hidden.
    void showSystemCursor();
    void hideSystemCursor();
    // Where input goes besides the listener (console, text nodes, widgets); null restores the
    // engine's own routes. The engine does not own them.
    void setInputRoutes(InputRoutes* routes);
    // The loading window's pump, called by every load so the window stays responsive.
    void pumpLoadWindow();

    // The console: its open state, one typed character, and its history saved as a script.
    void showConsole();
    void hideConsole();
    bool isConsoleVisible();
    void toggleConsole();
    void consoleOnChar(int code);
    void consoleSave(const FixedString& name);
    // Null while the console is not built (before start-up's last step, after shutdown's first).
    Console* console() { return console_.get(); }
    // The command interpreter behind executeCommand and executeScript, made by its first use.
    CommandInterpreter& commands();

    // The engine settings store (the engine variables), created by its first use.
    ConfigStore& settings();

    // What the engine's objects are handed instead of the engine: its lists, scene, files,
    // listener and raster target.
    SceneHost& sceneHost() { return *sceneHost_; }
    // The frame buffer, its size, the scene's routines and settings, the ramp and the time, as the
    // rasteriser sees them now.
    RasterTarget rasterTarget();

    // The engine's fields (engine/facade/EngineState.h): the facade's area files and tests only.
    EngineState& state() { return *state_; }
    const EngineState& state() const { return *state_; }

    // Start-up builds these; tests hand in fakes before startup().
    void setServices(std::unique_ptr<EngineServices> services);
    EngineServices& services();

private:
    friend struct EngineServices;
    // First, so that it outlives the services, hosts and console below.
    std::unique_ptr<EngineState> state_;
    std::unique_ptr<EngineServices> services_;
    std::unique_ptr<EngineCommandHost> commandHost_;
    std::unique_ptr<CommandInterpreter> commands_;
    std::unique_ptr<Console> console_;
    std::unique_ptr<SceneHost> sceneHost_;
};

// The one engine object of the process.
Engine* getEngine();
// Replaces the process-wide engine (tests run several engines one after another).
void setEngine(Engine* engine);

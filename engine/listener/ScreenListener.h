// The callback interface through which the engine reports to the current screen. Every operation
// does nothing here; a screen overrides what it needs.
#pragma once

#include "engine/base/FixedString.h"

// Only pointers to these types pass through the interface, so declaring them is enough and the
// header needs none of their definitions.
class Resource;
class Shape;
class Anim;
class Music;
class Button;
class Radio;
class Checkbox;
class Slider;
class Text;

// Each trailing number is an operation's slot, counting from 0 in the order the operations are
// declared, so adding or moving a declaration shifts every slot after it. Because every body is
// empty, a subclass overrides only the operations it handles.
class ScreenListener {
public:
    // The destructor is virtual so that a screen deleted through a ScreenListener pointer runs its
    // own destructor as well.
    virtual ~ScreenListener() = default;

    virtual void onFrame() {}                                        // 0
    virtual void onFrameDrawn() {}                                   // 1
    virtual void onPreDrawNode(Shape* shape) {}                      // 2
    virtual void onPostDrawNode(Shape* shape) {}                     // 3
    virtual void onSceneDrawn() {}                                   // 4
    virtual void onTick() {}                                         // 5
    virtual void onQuit() {}                                         // 6
    virtual void onFocusLost() {}                                    // 7
    virtual void onFocusGained() {}                                  // 8
    virtual void onMouseLeave() {}                                   // 9
    virtual void onMouseMove(int x, int y) {}                        // 10
    virtual void onLeftButtonDown(int x, int y) {}                   // 11
    virtual void onLeftButtonUp(int x, int y) {}                     // 12
    virtual void onRightButtonDown(int x, int y) {}                  // 13
    virtual void onRightButtonUp(int x, int y) {}                    // 14
    virtual void onKeyDown(int key) {}                               // 15
    virtual void onKeyUp(int key) {}                                 // 16
    virtual void onChar(int code) {}                                 // 17
    virtual void onMessage(int id, int param) {}                     // 18
    // `args` is a const reference, so an override that keeps the arguments after it returns must
    // copy them.
    virtual void onCustomCommand(int id, const FixedString& args) {} // 19
    virtual void onButtonDown(Button* button) {}                     // 20
    virtual void onButtonUp(Button* button) {}                       // 21
    virtual void onRadioSelected(Radio* radio) {}                    // 22
    virtual void onRadioDeselected(Radio* radio) {}                  // 23
    virtual void onCheckboxChecked(Checkbox* checkbox) {}            // 24
    virtual void onCheckboxUnchecked(Checkbox* checkbox) {}          // 25
    virtual void onSliderPressed(Slider* slider) {}                  // 26
    virtual void onSliderReleased(Slider* slider) {}                 // 27
    virtual void onSliderChanged(Slider* slider) {}                  // 28
    // Slots 29-31, 34, 36 and 37 exist for arity only; the engine never calls them.
    virtual void unused29(Resource*) {}
    // The parameters are left unnamed because no body reads them.
    virtual void unused30(Resource*) {}
    virtual void unused31(Resource*) {}
    // The node, the anim and `param` arrive together, in the same order as the looped operation
    // below.
    virtual void onAnimFinished(Resource* node, Anim* anim, int param) {}  // 32
    virtual void onAnimLooped(Resource* node, Anim* anim, int param) {}    // 33
    // This has the same three-parameter shape as the anim operations, but slot 34 is one the
    // engine never calls.
    virtual void unused34(Resource*, Anim*, int) {}
    virtual void onMusicFinished(Music* music) {}                    // 35
    virtual void unused36(Resource*, Anim*, int) {}
    virtual void unused37(Resource*, Anim*, int) {}
    // Slot 38 is the last one, so a new operation added after it would take slot 39.
    virtual void onTextEditDone(Text* text) {}                       // 38
};

// The listener the engine uses whenever no screen is set.
ScreenListener* nullListener();

// The catalogue's first visit made ready a few milliseconds at a time from the game's own frames
// while its title and menu show: the session's first set-up and what its opening reads from the
// lists (fonts, cursor, skin, the layout form and a copy of it, the catalogue's records), its
// pictures compiled and loaded, then its background scaled to the size the visit will draw at, so
// a first visit finds them as a second one does; last, the front page's game pictures scaled to
// the size its buttons show them at, which the first visit takes over. Every file is judged at its
// load as any other (time and seal), so what this leaves behind is never trusted for having been
// made here.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

class FrameCompileSteps;
class ScaledFrameBuild;

// One share of the preparation for a visit to a game display of that size: at least one step,
// more while the budget lasts; a step that leaves a file being written on its worker ends the
// share. True while more is left; false once everything is ready for that size, or when there is
// nothing to do now (the library not set up, a session open or opening: its opening does what is
// still missing). A later share for another size makes the background again at that size, the
// pictures staying as they are.
bool ContinueMenuPreparation(std::chrono::microseconds budget, int32_t displayWidth, int32_t displayHeight);
// The opening of a session takes the picture of entry `index` over when the preparation was making
// it (null otherwise); any other picture in the making is dropped.
std::unique_ptr<FrameCompileSteps> TakeMenuPreparation(uint32_t index);
// The same for the background, when the preparation was scaling it to that size.
std::unique_ptr<ScaledFrameBuild> TakeMenuPreparedBackground(int32_t width, int32_t height);
// A visit begins: the front page's pictures it scales itself are not made ahead any more (those
// made already wait for it).
void NoteMenuVisitBegins();
// The library's life ends: what is under way is dropped (a compiled file's write already started
// goes on on its worker, as any other).
void DropMenuPreparation();
// The entries whose picture the preparation has loaded or looked at (tests).
uint32_t GetMenuPreparationProgress();

// The catalogue's pictures compiled ahead of its first visit, a few milliseconds at a time from the
// game's own frames while its title and menu show, so a first visit finds them as a used folder has
// them. The compiled files are judged at their load as any other (time and seal), so what this
// leaves behind is never trusted for having been made here.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

class FrameCompileSteps;

// One share of the preparation: at least one step, more while the budget lasts; a step that leaves a
// compiled file being written on its worker ends the share. True while more is left; false once
// everything is compiled, or when there is nothing to do now or later (the library not set up, a
// session open or opening: its opening compiles what is still missing, and ends the preparation).
bool ContinueMenuPreparation(std::chrono::microseconds budget);
// The opening of a session takes the picture of entry `index` over when the preparation was making
// it (null otherwise); the preparation ends either way, the opening doing the rest.
std::unique_ptr<FrameCompileSteps> TakeMenuPreparation(uint32_t index);
// The library's life ends: what is under way is dropped (a compiled file's write already started
// goes on on its worker, as any other).
void DropMenuPreparation();
// The entries whose compiled file the preparation has looked at or made (tests).
uint32_t GetMenuPreparationProgress();

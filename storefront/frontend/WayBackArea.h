// Where the page in front shows its way back to the game, for a binding that takes the library
// away (an install) and must still honour a click there.
#pragma once

#include <string>

// "left,top,right,bottom" of the first shown button whose action returns to the game on the page
// in front (its modal page first), in the game's window pixels; empty when none is shown.
std::string WayBackAreaText();

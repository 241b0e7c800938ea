// Fatal data errors of the graphics layer: a message box, then the end of the process.
#pragma once

// Shows the box and exits with the code. When a hook is set (tests and fuzzers set one) the hook
// gets the texts instead and the call returns; the caller then fails softly.
void GraphicsFatal(const char* caption, const char* text, int exitCode);
using GraphicsFatalHook = void (*)(const char* caption, const char* text, int exitCode);
void SetGraphicsFatalHook(GraphicsFatalHook hook);

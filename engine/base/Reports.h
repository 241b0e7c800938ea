// The engine's two report routines, usable from every part of the program: a debug line and an
// error box. Each line is cut to 255 characters, then echoed to the console, the standard output
// and the debug sink.
#pragma once

#include <cstdarg>

// One debug line: console, standard output, debug sink.
void debugPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// One error line (console, debug sink, standard output), then a message box captioned "Error".
void showError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// One line about a fault the player must hear of even without a console: standard error and the
// debug sink (not the standard output, so the line shows once in a terminal); cut at 1022 characters.
void reportProblem(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

namespace reports {

// Longest line either routine writes, before its line end.
constexpr int kMaxLine = 255;

// Where the debugger output goes: nowhere by default (no debugger listens); tests and tools may
// install a sink. Null removes it.
using DebugSink = void (*)(const char* line);
void setDebugSink(DebugSink sink);

// Formats into a line of at most kMaxLine characters and appends "\n" (out holds kMaxLine + 2).
void formatLine(char* out, const char* fmt, va_list args);

}  // namespace reports

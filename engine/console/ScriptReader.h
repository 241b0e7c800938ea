// Script text (".asc"): commands ended by ';', carriage returns and line feeds dropped wherever
// they stand, text after the last ';' ignored.
#pragma once

#include <cstddef>

// The command buffer: 511 characters and the terminator; longer commands are cut.
constexpr int kScriptCommandBytes = 512;

// Cuts the next command from text[pos..size) into out (always terminated) and moves pos past its
// ';'. False, with out holding the unterminated tail, when no ';' is left.
bool nextScriptCommand(const char* text, size_t size, size_t& pos, char (&out)[kScriptCommandBytes]);

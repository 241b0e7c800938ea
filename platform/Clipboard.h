// The clipboard: formats by number, each holding a block of bytes. Text goes to the system
// clipboard when the backend reaches one; everything else (and all of it when headless) stays in
// an in-memory store of this process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Win32.h"

// 8-bit text, terminated; Latin-1 on our side, converted to and from UTF-8 at the system clipboard.
constexpr UINT CF_TEXT = 1;

// The format number for a name (case-insensitive), from 0xC000 up; the same name gives the same
// number for the life of the process. 0 for a null or empty name.
UINT RegisterClipboardFormatA(const char* name);

namespace platform {

// Empties the clipboard and puts size bytes under the format.
bool clipboardPut(UINT format, const void* data, size_t size);
// A copy of the bytes under the format; false (and out empty) when there are none.
bool clipboardGet(UINT format, std::vector<uint8_t>* out);
// Empties the in-memory store (tests).
void clipboardClear();

}  // namespace platform

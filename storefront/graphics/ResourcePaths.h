// The one naming rule for resource files and their compiled twins under "Cache".
#pragma once

#include <cstdint>

#include "storefront/core/text/CRefString.h"
#include "storefront/object/ResourceFolders.h"

// Cache/<folder>/<name>.Frame
CRefString FrameSheetPath(const char* folder, const char* name);
// <base>/<name>.frm, .frm16, .frm24 or .frm32 by depth, base the cache folder when inCache; empty
// for any other depth.
CRefString CompiledFramePath(const char* folder, const char* name, bool inCache, uint32_t bitsPerPixel);
// Cache/<folder>/<name>.Sequence: a sequence's frame records and the sheet holding its frames.
CRefString SequenceSheetPath(const char* folder, const char* name);
// Cache/<folder>/<name>.seq, .seq16, .seq24 or .seq32 by depth; empty for any other depth.
CRefString CompiledSequencePath(const char* folder, const char* name, uint32_t bitsPerPixel);
// Compares file times in whole seconds: packs and file systems keep different fractions.
bool SameFileTime(uint64_t a, uint64_t b);

// Scaled copies of pictures made ahead of the control that will ask for them at that size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CFrame;
class CFrameInterface;

// Makes ScaleFrame's copy of `source` at that size and keeps it for the next ask of that very
// picture at that size; nothing when one waits already. A picture's copies go with it (its
// destruction drops them), so the picture asked for is always the one a copy was made of.
void PrepareScaledCopy(const CFrameInterface* source, uint32_t width, uint32_t height);
// The copy made ahead of `source` at that size (once), else null.
std::unique_ptr<CFrame> TakePreparedScaledCopy(const CFrameInterface* source, uint32_t width, uint32_t height);
void DropPreparedScaledCopies();
// The copies of `source`, as it goes.
void DropPreparedScaledCopiesOf(const CFrameInterface* source);
// The copies that wait (tests).
size_t CountPreparedScaledCopies();

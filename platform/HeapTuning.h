// Readies the process heap for a game's start-up, which reads and decodes tens of megabytes of
// pictures and sounds into fresh memory.
#pragma once

namespace platform {

// Once, early in the program: large blocks come from the heap instead of a mapping of their own
// each, the heap grows and shrinks in large steps, and the region it has grown into is offered to
// the kernel for huge pages. A fresh process then faults its memory in 2 MB steps rather than
// 4 KB ones: each page fault costs microseconds (more under virtualisation), and start-up takes
// thousands of them. Without huge pages on the system the call only sets the steps. Does nothing
// under the sanitizers, whose allocators are their own.
void prepareHeapForLoading();

}  // namespace platform

// The mouse cursors as sequences: "MousePointer", "MouseText" and "MouseFinger".
#include "LibraryData.h"

namespace sfgen {

void AuthorCursors(LibraryData& data) {}

}  // namespace sfgen

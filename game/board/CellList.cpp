// The search's ordered cell lists.
#include "game/board/CellList.h"

#include <algorithm>

// Swapping with an empty vector frees the old storage; a negative n leaves capacity 0, so every
// append fails.
void CellList::reserve(int n) {
    std::vector<PathCell*>().swap(items_);
    items_.resize(static_cast<size_t>(std::max(n, 0)), nullptr);
    count_ = 0;
}

bool CellList::append(PathCell* cell) {
    if (count_ >= capacity()) return false;
    items_[static_cast<size_t>(count_++)] = cell;
    return true;
}

// i must be below count(); removing entry 0 from [a, b, c] leaves [b, c].
PathCell* CellList::removeAt(int i) {
    PathCell* taken = items_[static_cast<size_t>(i)];
    std::copy(items_.begin() + i + 1, items_.begin() + count_, items_.begin() + i);
    --count_;
    return taken;
}

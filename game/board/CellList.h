// A fixed-capacity list of grid cells in the order they were added (the search's open and
// closed lists).
#pragma once

#include <cstddef>
#include <vector>

class PathCell;

class CellList {
public:
    // Drops the old storage, makes room for n cells and empties the list.
    void reserve(int n);
    void clear() { count_ = 0; }
    // An append to a full list is ignored (false).
    bool append(PathCell* cell);
    // Takes entry i out; the entries behind it move up one place, keeping their order.
    PathCell* removeAt(int i);
    PathCell* at(int i) const { return items_[static_cast<size_t>(i)]; }
    int count() const { return count_; }
    int capacity() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return count_ < 1; }

private:
    std::vector<PathCell*> items_;
    int count_ = 0;
};

// Every object a host made, in the order made, with the names they hold counted: a new object's
// unique name is found by looking names up, never by a walk over every object.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/PtrArray.h"

class Resource;

class NodeRegistry {
public:
    NodeRegistry() = default;
    NodeRegistry(const NodeRegistry&) = delete;
    NodeRegistry& operator=(const NodeRegistry&) = delete;

    // A node is listed once: appending a listed node again changes nothing.
    void append(Resource* node);
    void remove(Resource* node);
    void removeAt(int32_t index);
    void clear();
    bool contains(const Resource* node) const { return node && members_.count(node) != 0; }
    int32_t count() const { return items_.count(); }
    template <class T>
    T* get(int32_t i) const {
        return items_.get<T>(i);
    }
    // Counts every change of the list (a node listed or let go): positions read at one count
    // still hold while it stays.
    uint64_t changes() const { return changes_; }

    // Whether a listed node holds `name`, compared without ASCII case.
    bool holdsName(const char* name) const;
    // Names looked up by holdsName since the registry was made: the work unique naming did,
    // which tests hold to a bound (a wall-clock bound would fail on a busy machine).
    uint64_t namesProbed() const { return namesProbed_; }
    // A listed node's name changed from `before` to `after` (the node calls this itself).
    void renamed(const char* before, const char* after);

    // The first counter from which a name of `base` may be free, and its update once `counter`
    // was found free: every lower counter's name was held when it was found. Any name let go
    // (a release or a rename) may free a lower one, so that forgets every such start.
    uint32_t searchStart(const char* base) const;
    void noteFirstFree(const char* base, uint32_t counter);

private:
    static std::string key(const char* name);
    void addName(const char* name);
    void dropName(const char* name);

    PtrArray items_{16};
    std::unordered_set<const Resource*> members_;
    std::unordered_map<std::string, int32_t> names_;     // lowered name -> listed nodes holding it
    std::unordered_map<std::string, uint32_t> starts_;   // lowered base -> first counter worth trying
    mutable uint64_t namesProbed_ = 0;
    uint64_t changes_ = 0;
};

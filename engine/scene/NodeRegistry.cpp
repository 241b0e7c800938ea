// The node list and its name counts, kept in step on every change of either.
#include "engine/scene/NodeRegistry.h"

#include "engine/base/AsciiCase.h"
#include "engine/scene/Resource.h"

// ASCII case is folded and null counts as empty, so "Box" and "box" share one count.
std::string NodeRegistry::key(const char* name) { return loweredAscii(name ? name : ""); }

void NodeRegistry::addName(const char* name) { ++names_[key(name)]; }

// A count reaching zero erases its key, so holdsName turns false. Any drop empties the remembered
// starts, so the next searchStart for every base answers 0.
void NodeRegistry::dropName(const char* name) {
    auto it = names_.find(key(name));
    if (it != names_.end() && --it->second <= 0) names_.erase(it);
    // Clearing walks every bucket: a tear-down lets thousands of names go one after another.
    if (!starts_.empty()) starts_.clear();
}

void NodeRegistry::append(Resource* node) {
    // The member set turns away null and repeated nodes, so the list and name counts never hold a
    // node twice. changes_ moves only on a real change.
    if (!node || !members_.insert(node).second) return;
    ++changes_;
    items_.append(node);
    addName(node->getName());
}

void NodeRegistry::remove(Resource* node) {
    if (!node || members_.erase(node) == 0) return;
    ++changes_;
    items_.remove(node);
    dropName(node->getName());
}

void NodeRegistry::removeAt(int32_t index) {
    // An index out of range is ignored.
    if (index < 0 || index >= items_.count()) return;
    Resource* node = items_.get<Resource>(index);
    ++changes_;
    items_.removeAt(index);
    members_.erase(node);
    dropName(node->getName());
}

void NodeRegistry::clear() {
    ++changes_;
    items_.clear();
    members_.clear();
    names_.clear();
    starts_.clear();
}

bool NodeRegistry::holdsName(const char* name) const {
    // Probes are counted even on this const path.
    ++namesProbed_;
    return names_.count(key(name)) != 0;
}

// The caller must pass the name counted before. Renaming to the same key leaves the count
// unchanged.
void NodeRegistry::renamed(const char* before, const char* after) {
    dropName(before);
    addName(after);
}

uint32_t NodeRegistry::searchStart(const char* base) const {
    auto it = starts_.find(key(base));
    return it == starts_.end() ? 0 : it->second;
}

void NodeRegistry::noteFirstFree(const char* base, uint32_t counter) { starts_[key(base)] = counter; }

// Resource base: unique names and plugs.
#include "engine/scene/Resource.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/AsciiCase.h"
#include "engine/base/Reports.h"
#include "engine/files/FileState.h"
#include "engine/files/SceneFiles.h"
#include "engine/scene/NodeRegistry.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/SceneState.h"

namespace {

// The stored name the counter `counter` gives (0 gives the base itself): the counter's digits
// follow the requested name, which gives up its last characters when the two would not fit.
void candidateName(const char* base, unsigned counter, char (&out)[Resource::kNameBytes]) {
    if (counter == 0) {
        std::snprintf(out, sizeof out, "%s", base);
        return;
    }
    char digits[16];
    const int d = std::snprintf(digits, sizeof digits, "%u", counter);
    std::snprintf(out, sizeof out, "%.*s%s", Resource::kNameBytes - 1 - d, base, digits);
}

// The first counter (0 for the base itself, then 1, 2, ...) whose candidate no object holds. The
// names are counted by the host's list, so each try is one lookup, and the search starts where
// the last one for this base ended while no name has been let go since: a name shared by many
// objects costs no more than any other.
unsigned firstFreeCounter(SceneHost* host, const char* base) {
    if (!host) return 0;
    NodeRegistry& nodes = host->allNodes();
    char candidate[Resource::kNameBytes];
    uint32_t counter = nodes.searchStart(base);
    for (;; ++counter) {
        candidateName(base, counter, candidate);
        // Every counter taken: the last one stands, as counting on would wrap to the base.
        if (!nodes.holdsName(candidate) || counter == UINT32_MAX) break;
    }
    nodes.noteFirstFree(base, counter);
    return counter;
}

}  // namespace

bool namesEqual(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
        if (*a == 0) return true;
    }
}

Resource::Resource(SceneHost* host) : host_(host) {}

Resource::~Resource() = default;

void Resource::setName(const char* name) {
    if (!name) name = "";
    // Only kNameBytes - 1 characters are kept, so uniqueness is decided on the name as stored.
    char base[kNameBytes];
    std::snprintf(base, sizeof base, "%s", name);
    if (namesEqual(base, name_)) return;
    char candidate[kNameBytes];
    candidateName(base, firstFreeCounter(host_, base), candidate);
    // A listed object's own former name counted as taken above, as the others' do.
    if (host_ && host_->allNodes().contains(this)) host_->allNodes().renamed(name_, candidate);
    std::memcpy(name_, candidate, sizeof name_);
}

void Resource::addPlug(float* address, const char* name) {
    if (plugs_.size() == plugs_.capacity()) plugs_.reserve(plugs_.capacity() + kPlugStep);
    plugs_.push_back(PlugRecord{name, address, 0});
}

float* Resource::findPlug(const char* name) {
    for (const PlugRecord& p : plugs_)
        if (namesEqual(p.name, name ? name : "")) return p.address;
    debugPrint("Unable to locate plug %s in node %s", name ? name : "", name_);
    static float detachedScratch = 0.0f;
    return host_ ? &host_->scene().plugScratch : &detachedScratch;
}

bool Resource::readTyped(ResourceKind kind, const char* name, std::vector<uint8_t>& out, std::string& path) {
    return readTypedResource(host_ ? &host_->files() : nullptr, host_ ? host_->shortName() : nullptr, kind, name, out,
                             path);
}

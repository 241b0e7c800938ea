// Resource base: unique names and plugs.
#include "engine/scene/Resource.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/Reports.h"
#include "engine/files/FileState.h"
#include "engine/files/SceneFiles.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/SceneState.h"

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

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

// Adds to `used` every counter whose candidate `name` spells (a name near full length can spell
// more than one). The base's length is `baseLength` (below kNameBytes).
void addCountersOf(const char* base, size_t baseLength, const char* name, std::vector<uint32_t>& used) {
    // Every candidate of a non-empty base starts with the base's first letter.
    if (baseLength > 0 && lowerAscii(name[0]) != lowerAscii(base[0])) return;
    const size_t length = std::strlen(name);
    if (length == baseLength && namesEqual(base, name)) used.push_back(0);
    size_t digitsStart = length;
    while (digitsStart > 0 && name[digitsStart - 1] >= '0' && name[digitsStart - 1] <= '9') --digitsStart;
    // The counter is written without leading zeros, and it is at least 1.
    for (size_t start = digitsStart; start < length; ++start) {
        const size_t d = length - start;
        if (name[start] == '0' || d > 10) continue;
        const size_t kept = std::min(baseLength, static_cast<size_t>(Resource::kNameBytes - 1) - d);
        if (start != kept) continue;
        uint64_t value = 0;
        for (size_t i = start; i < length; ++i) value = value * 10 + static_cast<uint64_t>(name[i] - '0');
        if (value > UINT32_MAX) continue;
        bool prefixEqual = true;
        for (size_t i = 0; i < kept && prefixEqual; ++i) prefixEqual = lowerAscii(base[i]) == lowerAscii(name[i]);
        if (prefixEqual) used.push_back(static_cast<uint32_t>(value));
    }
}

// The first counter (0 for the base itself, then 1, 2, ...) whose candidate no object holds: one
// walk over the objects gathers the counters their names already use, so a name shared by many
// objects costs no more than any other.
unsigned firstFreeCounter(SceneHost* host, const char* base) {
    if (!host) return 0;
    const PtrArray& nodes = host->allNodes();
    const size_t baseLength = std::strlen(base);
    std::vector<uint32_t> used;
    for (int32_t i = 0; i < nodes.count(); ++i) addCountersOf(base, baseLength, nodes.get<Resource>(i)->getName(), used);
    std::sort(used.begin(), used.end());
    uint32_t counter = 0;
    for (const uint32_t u : used) {
        if (u > counter) break;
        // Every counter taken: the last one stands, as counting on would wrap to the base.
        if (u == counter && counter == UINT32_MAX) break;
        if (u == counter) ++counter;
    }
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

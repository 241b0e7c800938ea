// Resource base: unique names and plugs.
#include "engine/scene/Resource.h"

#include <cstdio>
#include <cstring>

#include "engine/base/Reports.h"
#include "engine/files/FileState.h"
#include "engine/files/SceneFiles.h"
#include "engine/scene/SceneHost.h"
#include "engine/scene/SceneState.h"

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool nameTaken(SceneHost* host, const char* name) {
    if (!host) return false;
    const PtrArray& nodes = host->allNodes();
    for (int32_t i = 0; i < nodes.count(); ++i)
        if (namesEqual(nodes.get<Resource>(i)->getName(), name)) return true;
    return false;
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
    std::snprintf(candidate, sizeof candidate, "%s", base);
    // The counter always follows the requested name, never a previous candidate; a name at full
    // length gives up its last characters to the counter.
    for (unsigned counter = 1; nameTaken(host_, candidate) && counter != 0; ++counter) {
        char digits[16];
        const int d = std::snprintf(digits, sizeof digits, "%u", counter);
        std::snprintf(candidate, sizeof candidate, "%.*s%s", kNameBytes - 1 - d, base, digits);
    }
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

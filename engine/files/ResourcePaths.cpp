// The typed resource path formats, in their fixed index order.
#include "engine/files/ResourcePaths.h"

#include <cstdio>

namespace {

constexpr const char* kFormats[ResourcePaths::kCount] = {
    "/images/%s.tga", "/sprites/%s.spr", "/fonts/%s.fnt", "/anims/%s.anm",  "/ui/%s.aui",     "/fx/%s.afx",
    "/sounds/%s.wav", "/music/%s.mid",   "/text/%s.atx",  "/configs/%s.cfg", "/scripts/%s.asc",
};

}  // namespace

void ResourcePaths::build() {
    for (int i = 0; i < kCount; ++i) std::snprintf(formats_[i], sizeof formats_[i], "%s", kFormats[i]);
}

char* ResourcePaths::make(ResourceKind kind, const char* name, char* out, int outSize) const {
    if (!out || outSize <= 0) return out;
    const char* fmt = format(kind);
    const char* percent = fmt;
    while (*percent && !(percent[0] == '%' && percent[1] == 's')) ++percent;
    // The format holds exactly one "%s": copy around it rather than hand a built text to printf.
    std::snprintf(out, static_cast<size_t>(outSize), "%.*s%s%s", static_cast<int>(percent - fmt), fmt,
                  name ? name : "", *percent ? percent + 2 : "");
    return out;
}

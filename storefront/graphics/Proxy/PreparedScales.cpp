// The copies made ahead, a few a visit, in a short list.
#include "storefront/graphics/Proxy/PreparedScales.h"

#include <vector>

#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"

namespace {

struct PreparedCopy {
    const CFrameInterface* source = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    std::unique_ptr<CFrame> copy;
};

// Made with the first copy and freed with the last: frames destroyed at the process's end (each
// asks for its copies as it goes) may come after any static of the library, and the library may be
// unloaded before the process ends.
std::vector<PreparedCopy>* g_copies = nullptr;

// The copies that match; a copy going is a frame going, which asks for the copies of it to go, so
// the list is left whole before any copy is destroyed: the caller destroys what this hands back.
std::vector<PreparedCopy> Remove(const CFrameInterface* source, bool anySize, uint32_t width, uint32_t height) {
    std::vector<PreparedCopy> removed;
    if (g_copies == nullptr) return removed;
    std::vector<PreparedCopy>& copies = *g_copies;
    for (size_t i = 0; i < copies.size();) {
        const PreparedCopy& c = copies[i];
        if (source != nullptr && (c.source != source || (!anySize && (c.width != width || c.height != height)))) {
            ++i;
            continue;
        }
        removed.push_back(std::move(copies[i]));
        copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (copies.empty()) {
        delete g_copies;
        g_copies = nullptr;
    }
    return removed;
}

}  // namespace

void PrepareScaledCopy(const CFrameInterface* source, uint32_t width, uint32_t height) {
    if (source == nullptr || width == 0 || height == 0) return;
    if (g_copies != nullptr)
        for (const PreparedCopy& c : *g_copies)
            if (c.source == source && c.width == width && c.height == height) return;
    std::unique_ptr<CFrame> copy(ScaleFrame(source, width, height));
    if (!copy) return;
    if (g_copies == nullptr) g_copies = new std::vector<PreparedCopy>;
    g_copies->push_back(PreparedCopy{source, width, height, std::move(copy)});
}

std::unique_ptr<CFrame> TakePreparedScaledCopy(const CFrameInterface* source, uint32_t width, uint32_t height) {
    if (source == nullptr) return nullptr;
    std::vector<PreparedCopy> taken = Remove(source, false, width, height);
    return taken.empty() ? nullptr : std::move(taken.front().copy);
}

void DropPreparedScaledCopies() { (void)Remove(nullptr, true, 0, 0); }

void DropPreparedScaledCopiesOf(const CFrameInterface* source) {
    if (source != nullptr) (void)Remove(source, true, 0, 0);
}

size_t CountPreparedScaledCopies() { return g_copies != nullptr ? g_copies->size() : 0; }

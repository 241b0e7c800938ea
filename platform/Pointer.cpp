// The process's one pointer source, installed by whoever needs to look past its own windows.
#include "platform/Pointer.h"

namespace {

std::unique_ptr<platform::PointerSource>& slot() {
    static std::unique_ptr<platform::PointerSource> source;
    return source;
}

}  // namespace

namespace platform {

void setPointerSource(std::unique_ptr<PointerSource> source) { slot() = std::move(source); }

PointerSource* currentPointerSource() { return slot().get(); }

}  // namespace platform

bool GetWindowUnderCursor(platform::PointerOver* over) {
    platform::PointerSource* source = platform::currentPointerSource();
    if (!source || !over) return false;
    *over = platform::PointerOver{};
    return source->windowUnderPointer(over);
}

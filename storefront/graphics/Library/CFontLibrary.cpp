// The font library instance and its lookup by name.
#include "storefront/graphics/Library/CFontLibrary.h"

#include <new>

#include "storefront/graphics/Library/LibraryItemCursors.h"

// A function-local static, made on the first call and shared by every later call.
CFontLibrary& GetFontLibrary()
{
    static CFontLibrary library;
    return library;
}

CFont* CFontLibrary::GetFontByName(const char* name)
{
    int32_t index = FindIndexByName(CRefString(name), -1);
    // A negative index means no entry has that name.
    return index >= 0 ? GetFontByIndex(static_cast<uint32_t>(index)) : nullptr;
}

CursorFactory CFontLibrary::GetCursorFactory() const
{
    // The lambda captures nothing, so it converts to the factory type. It answers null if the
    // cursor cannot be allocated.
    return [](CItemTreeSource* source, uint32_t index) -> CLoadableInterface* {
        return new (std::nothrow) CFontItemCursor(source, index);
    };
}

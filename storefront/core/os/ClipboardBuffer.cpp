// Named formats: "Text" (any case) is the plain-text format, every other name a registered one.
#include "storefront/core/os/ClipboardBuffer.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Clipboard.h"

namespace {

UINT FormatFor(const char* name) {
    if (name && strcasecmp(name, "Text") == 0) return CF_TEXT;
    return RegisterClipboardFormatA(name);
}

}  // namespace

void SetClipboardBuffer(const char* formatName, const void* data, uint32_t size) {
    const UINT format = FormatFor(formatName);
    if (format == 0 || (size && !data)) return;  // nothing sensible to put: the clipboard keeps its content
    platform::clipboardPut(format, data, size);
}

void* GetClipboardBuffer(const char* formatName, uint32_t* sizeOut) {
    const UINT format = FormatFor(formatName);
    std::vector<uint8_t> bytes;
    if (format == 0 || !platform::clipboardGet(format, &bytes)) return nullptr;
    if (sizeOut) *sizeOut = static_cast<uint32_t>(bytes.size());
    void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!copy) return nullptr;
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
}

void PutTextOnClipboard(const char* text, uint32_t n) {
    if (!text) return;
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (!buffer) return;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    SetClipboardBuffer("Text", buffer, static_cast<uint32_t>(std::strlen(buffer) + 1));
    std::free(buffer);
}

CClipboardTextHolder::~CClipboardTextHolder() { std::free(m_Text); }

void FetchClipboardText(CClipboardTextHolder& holder) {
    // Another program (or another module of this one) may have put text without its terminating
    // zero: the copy is always terminated, at the first zero or after the last byte.
    uint32_t size = 0;
    char* bytes = static_cast<char*>(GetClipboardBuffer("Text", &size));
    char* text = nullptr;
    if (bytes) {
        text = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
        if (text) {
            std::memcpy(text, bytes, size);
            text[size] = 0;
        }
        std::free(bytes);
    }
    std::free(holder.m_Text);
    holder.m_Text = text;
}

CClipboardTextHolder& GetClipboardTextHolder() {
    static CClipboardTextHolder holder;
    return holder;
}

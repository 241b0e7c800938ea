// Exchanging bytes and text with the clipboard under a named format ("Text" is plain text).
#pragma once

#include <cstdint>

// Puts size bytes on the clipboard under the format, replacing what it held.
void SetClipboardBuffer(const char* formatName, const void* data, uint32_t size);
// A heap copy (release with free()) of the clipboard's data under the format, its size through
// sizeOut when given; null when the clipboard holds none.
void* GetClipboardBuffer(const char* formatName, uint32_t* sizeOut);
// Puts the text (up to its first NUL within n bytes) on the clipboard as "Text", terminated.
void PutTextOnClipboard(const char* text, uint32_t n);

// The last text read from the clipboard, owned by the holder and freed when replaced.
struct CClipboardTextHolder {
    CClipboardTextHolder() = default;
    ~CClipboardTextHolder();
    CClipboardTextHolder(const CClipboardTextHolder&) = delete;
    CClipboardTextHolder& operator=(const CClipboardTextHolder&) = delete;
    char* m_Text = nullptr;
};

// Replaces the holder's text by the clipboard's "Text" (null when it holds none).
void FetchClipboardText(CClipboardTextHolder& holder);
// The process-wide holder the edit boxes paste from.
CClipboardTextHolder& GetClipboardTextHolder();

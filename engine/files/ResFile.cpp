// Resource file operations: reads, lines, formatted text, all bounded by the file's window.
#include "engine/files/ResFile.h"

#include <algorithm>
#include <cstdarg>


ResFile* ResFile::open(const char* name, const char* mode) { return PackSet::current().open(name, mode); }

ResFile* ResFile::openPlain(const char* name, const char* mode) {
    return PackSet::current().openPlain(name, mode);
}

bool ResFile::exists(const char* name) { return PackSet::current().exists(name); }

ResFile::~ResFile() {
    if (stream_) std::fclose(stream_);
}

size_t ResFile::read(void* buffer, size_t itemSize, size_t count) {
    if (!stream_ || !buffer || itemSize == 0 || count == 0 || atEnd()) return 0;
    return std::fread(buffer, itemSize, count, stream_);
}

char* ResFile::readLine(char* buffer, int size) {
    if (!stream_ || !buffer || size <= 1) return nullptr;
    return std::fgets(buffer, size, stream_);
}

int ResFile::printf(const char* fmt, ...) {
    if (!stream_ || !fmt) return 0;
    char line[256];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    if (n < 0) return 0;
    const size_t bytes = std::min<size_t>(static_cast<size_t>(n), sizeof line - 1);
    return static_cast<int>(std::fwrite(line, 1, bytes, stream_));
}

int ResFile::scanf(const char* fmt, ...) {
    if (!stream_ || !fmt) return EOF;
    va_list args;
    va_start(args, fmt);
    int n = std::vfscanf(stream_, fmt, args);
    va_end(args);
    return n;
}

uint32_t ResFile::position() const {
    if (!stream_) return 0;
    long pos = std::ftell(stream_);
    return pos < 0 ? 0 : static_cast<uint32_t>(pos);
}

// Positions count from the start of the window, so the end is `length` for loose and packed files
// alike and a packed read can never run into the next entry.
uint32_t ResFile::remaining() const {
    const uint32_t pos = position();
    return pos >= length_ ? 0 : length_ - pos;
}

bool ResFile::atEnd() const { return !stream_ || position() >= length_; }

void ResFile::close() {
    if (owner_) owner_->forget(this);
    delete this;
}

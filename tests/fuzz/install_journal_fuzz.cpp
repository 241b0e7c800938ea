// The install's journal and tries count as a game starting after a kill reads them from the
// player's folder: any bytes give entries that each name one entry of the library folder (never a
// path out of it), and a count within the tries allowed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lib/StagedInstall.h"

namespace {

bool isLeaf(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos &&
           n.find('\\') == std::string::npos && n.find('\0') == std::string::npos && n.find('\n') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const ombinding::StagedInstall::JournalEntry& e : ombinding::StagedInstall::parseJournal(text))
        if (!isLeaf(e.name) || !isLeaf(e.target)) std::abort();
    const int tries = ombinding::StagedInstall::parseTries(text);
    if (tries < 0 || tries > ombinding::kMaxInstallTries) std::abort();
    return 0;
}

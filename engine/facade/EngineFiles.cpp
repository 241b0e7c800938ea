// Engine facade: resource existence checks and the plain file operations of scripts and the game;
// the start-up and shutdown services that mount the packs and build the typed resource paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/facade/EngineServices.h"
#include "engine/base/Reports.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"

namespace {

std::string narrowed(const FixedString& text) {
    FixedString copy = text;
    return copy.toNarrow();
}

// Plain files named by scripts stay under the working folder: no absolute paths, no climbing out.
bool insideWorkingFolder(const std::string& path) {
    return !path.empty() && path[0] != '/' && path[0] != '\\' && platform::staysInside(".", path);
}

}  // namespace

bool Engine::fileExists(const FixedString& path) {
    const std::string p = narrowed(path);
    if (p.empty()) return false;
    // A folder or a named pipe at the path is no file; opening a pipe to look would wait for a writer.
    const int fd = platform::openRegularFile(platform::resolvePath(p), O_RDONLY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool Engine::resourceExists(const FixedString& name) { return state_->files_.packs.exists(narrowed(name).c_str()); }

bool Engine::animExists(const FixedString& name) {
    char path[600];
    state_->files_.paths.make(ResourceKind::Anim, narrowed(name).c_str(), path, sizeof path);
    return state_->files_.packs.exists(path);
}

std::FILE* Engine::fileOpen(const FixedString& path, const FixedString& mode) {
    const std::string p = narrowed(path);
    const std::string m = narrowed(mode);
    if (m.empty()) return nullptr;
    if (!insideWorkingFolder(p)) {
        debugPrint("fileOpen: %.200s is outside the working folder; refused", p.c_str());
        return nullptr;
    }
    // Regular files only, whatever the mode: a named pipe would hold the game until its other end opens.
    return platform::openRegularStream(platform::resolvePath(p), m.c_str());
}

int Engine::fileWrite(std::FILE* stream, const void* data, int size) {
    if (!stream || !data || size <= 0) return 0;
    return static_cast<int>(std::fwrite(data, static_cast<size_t>(size), 1, stream));
}

int Engine::fileRead(std::FILE* stream, void* data, int size) {
    if (!stream || !data || size <= 0) return 0;
    return static_cast<int>(std::fread(data, static_cast<size_t>(size), 1, stream));
}

int Engine::fileSeek(std::FILE* stream, int position) {
    if (!stream) return -1;
    return std::fseek(stream, position, SEEK_SET);
}

void Engine::fileClose(std::FILE* stream) {
    if (!stream) return;
    // Buffered writes meet a full disk only at the flush here, and the caller gets no answer: say it.
    const bool writeFailed = std::ferror(stream) != 0;
    const bool closeFailed = std::fclose(stream) != 0;
    const int error = errno;
    if (writeFailed || closeFailed)
        debugPrint("fileClose: the file's last writes did not reach the disk (%s); it is incomplete.",
                   std::strerror(error));
}

bool Engine::makeDirectory(const FixedString& path) {
    const std::string p = narrowed(path);
    if (!insideWorkingFolder(p)) {
        debugPrint("makeDirectory: %.200s is outside the working folder; refused", p.c_str());
        return false;
    }
    const std::string real = platform::resolvePath(p);
    struct stat st;
    if (::stat(real.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return ::mkdir(real.c_str(), 0755) == 0;
}

void EngineServices::mountPacks(Engine& engine) { engine.state().files_.packs.mount(engine.shortName()); }

void EngineServices::unmountPacks(Engine& engine) { engine.state().files_.packs.unmountAll(); }

void EngineServices::buildResourcePaths(Engine& engine) { engine.state().files_.paths.build(); }

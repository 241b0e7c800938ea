// Mesa's on-disk shader cache, which the OpenGL renderer loads: turned off for the program alone
// when the folder it would use has no room or cannot be written.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What a filesystem offers a cache folder on it.
struct CacheRoom {
    uint64_t freeBytes = 0;    // for an unprivileged writer
    uint64_t freeFiles = 0;    // inodes for an unprivileged writer
    uint64_t totalFiles = 0;   // 0 where the filesystem counts no inodes
    bool writable = false;     // the folder (or the nearest one that stands, to make it in) takes new files
};

// The folder Mesa puts its shader cache in, by Mesa's own rules: below MESA_SHADER_CACHE_DIR
// (or the older MESA_GLSL_CACHE_DIR), else below XDG_CACHE_HOME, else below the account's home
// folder's ".cache". Empty when none of them is known.
std::string shaderCacheFolder();

// What the filesystem of `folder` offers; for a folder not made yet, of the nearest folder above it
// that stands, where it would be made. False when nothing of the path can be looked at.
bool cacheRoomOf(const std::string& folder, CacheRoom* room);

// Whether Mesa's cache can live there. Mesa maps its cache's index file (1.3 MiB) into memory after
// growing it: on a filesystem that cannot back those pages the first write to them ends the process
// with SIGBUS, before a single frame.
bool shaderCacheFits(const CacheRoom& room);

// Before the renderer is made, while the program has one thread (it sets a variable of the
// process's environment): when the cache's folder cannot take the cache, Mesa's cache is turned off
// for this program, said once on standard error. A value the player set stays as it is; the
// variable the program sets is its own, never handed on to a program it starts.
void avoidUnusableShaderCache();

}  // namespace platform

// Engine facade: files operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"
#include "engine/EngineServices.h"

// Answers false for every path, so code that probes before opening takes its not-found branch.
bool Engine::fileExists(const FixedString& path) {
    return false;
}

bool Engine::resourceExists(const FixedString& name) {
    return false;
}

bool Engine::animExists(const FixedString& name) {
    return false;
}

// Returns null for any path and mode. The read, write, seek and close calls below never
// dereference their handle, so passing this null on to them does nothing.
ResFile* Engine::fileOpen(const FixedString& path, const FixedString& mode) {
    return nullptr;
}

// Reports zero bytes moved for any size, so a loop that reads until a short count ends on its
// first pass.
int Engine::fileWrite(ResFile* file, const void* data, int size) {
    return 0;
}

int Engine::fileRead(ResFile* file, void* data, int size) {
    return 0;
}

int Engine::fileSeek(ResFile* file, int offset, int origin) {
    return 0;
}

void Engine::fileClose(ResFile* file) {
}

bool Engine::makeDirectory(const FixedString& path) {
    return false;
}
// Mounts nothing. unmountPacks and buildResourcePaths below also leave the engine as it was.
void EngineServices::mountPacks(Engine& engine) {}

void EngineServices::unmountPacks(Engine& engine) {}

void EngineServices::buildResourcePaths(Engine& engine) {}

// Engine facade: config operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"
#include "engine/EngineServices.h"

// Ignores both the store and the key and answers false, so a null store, an unknown key and a
// stored false all read the same.
bool Engine::configGetBool(ConfigStore* config, const FixedString& key) {
    return false;
}

int Engine::configGetInt(ConfigStore* config, const FixedString& key) {
    return 0;
}

float Engine::configGetFloat(ConfigStore* config, const FixedString& key) {
    return 0;
}

// Returns a default-constructed FixedString for any key, so a missing key and a stored value
// cannot be told apart by this result.
FixedString Engine::configGetString(ConfigStore* config, const FixedString& key) {
    return FixedString();
}

// Discards the value: a later configGetBool on the same key still answers false, and the other
// setters behave the same way.
void Engine::configSetBool(ConfigStore* config, const FixedString& key, bool value) {
}

void Engine::configSetInt(ConfigStore* config, const FixedString& key, int value) {
}

void Engine::configSetFloat(ConfigStore* config, const FixedString& key, float value) {
}

void Engine::configSetString(ConfigStore* config, const FixedString& key, const FixedString& value) {
}

FixedString Engine::configGetName(ConfigStore* config) {
    return FixedString();
}

void Engine::configSetFileName(ConfigStore* config, const FixedString& fileName) {
}

// Writes nothing and reports false, so a caller that checks the result treats every save as
// failed.
bool Engine::configSave(ConfigStore* config) {
    return false;
}

// Answers false for every key, which matches the getters handing back their neutral values.
bool Engine::configExists(ConfigStore* config, const FixedString& key) {
    return false;
}

// Keeps no variable: the getVar* readers below return their neutral values even right after this
// call, whatever saved says.
void Engine::createVar(const FixedString& name, const FixedString& value, bool saved) {
}

bool Engine::getVarBool(const FixedString& name) {
    return false;
}

int Engine::getVarInt(const FixedString& name) {
    return 0;
}

float Engine::getVarFloat(const FixedString& name) {
    return 0;
}

FixedString Engine::getVarString(const FixedString& name) {
    return FixedString();
}

void Engine::setVarBool(const FixedString& name, bool value) {
}

void Engine::setVarInt(const FixedString& name, int value) {
}

void Engine::setVarFloat(const FixedString& name, float value) {
}

void Engine::setVarString(const FixedString& name, const FixedString& value) {
}

void Engine::setVarSave(const FixedString& name, bool saved) {
}
// Reads no file and leaves the engine as it was.
void EngineServices::readSettingsFiles(Engine& engine) {}

// Writes nothing, so nothing set through setVar* reaches disk.
void EngineServices::writeUserSettings(Engine& engine) {}

// The real engine with level files given as text in the test: loadConfig answers a store built
// from the named file's lines, so level loading runs through the engine's own config reading.
#pragma once

#include <map>
#include <string>

#include "engine/Engine.h"
#include "engine/settings/ConfigStore.h"

class LevelEngine : public Engine {
public:
    // file name ("map3") -> key -> value
    std::map<std::string, std::map<std::string, std::string>> files;
    int released = 0;

    ConfigStore* loadConfig(const FixedString& name) override {
        FixedString n = name;
        auto it = files.find(n.toNarrow());
        if (it == files.end()) return nullptr;
        auto* store = new ConfigStore(&sceneHost());
        for (const auto& [key, value] : it->second) store->create(key.c_str(), FixedString(value.c_str()), false);
        return store;
    }
    void releaseConfig(ConfigStore* config) override {
        ++released;
        delete config;
    }
    void setVar(const char* key, const char* value) {
        createVar(key, value, false);
        setVarString(key, value);
    }
};

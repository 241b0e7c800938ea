// The base of every engine object: the host that made it, a unique case-insensitive name and the named
// float plugs through which anims, resource files and commands reach its numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SceneHost;
enum class ResourceKind;

// Type identifiers answered by getType.
enum ResourceType : int {
    kTypeShape = 2,
    kTypeSprite = 3,
    kTypeFont = 4,
    kTypeAnim = 5,
    kTypeWindow = 6,
    kTypeButton = 7,
    kTypeRadio = 8,
    kTypeCheckbox = 9,
    kTypeSlider = 10,
    kTypeTextbox = 11,
    kTypeEmitter = 12,
    kTypeImage = 13,
    kTypeText = 14,
    kTypeSound = 15,
    kTypeMusic = 16,
    kTypeInstance = 17,
    kTypeConfigStore = 18,
};

struct PlugRecord {
    const char* name;  // constant text, never owned
    float* address;    // a float inside the same object
    uint32_t reserved; // always 0
};

class Resource {
public:
    static constexpr int kNameBytes = 64;
    static constexpr int kPlugStep = 16;

    explicit Resource(SceneHost* host);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    virtual int getType() = 0;
    // Releases the object's contents; the owner calls it before deleting the object.
    virtual void clear() {}
    // Once per fixed step of the main loop. This one does nothing and says so: the loop stops
    // calling a node whose step came here (an override that calls it does nothing more).
    virtual void step() { idleStep_ = true; }
    // True once a step of this node reached the one above.
    bool stepIsIdle() const { return idleStep_; }
    // Lets go of every pointer this object keeps to `gone`, an engine object about to be
    // destroyed, so that no later operation reaches it.
    virtual void forgetLink(Resource* gone) {}

    const char* getName() const { return name_; }
    // Makes the name unique among the engine's objects by appending 1, 2, ... when taken.
    void setName(const char* name);

    void addPlug(float* address, const char* name);
    // The float named so (ignoring case); a missing plug answers the engine's shared scratch float.
    float* findPlug(const char* name);
    int plugCount() const { return static_cast<int>(plugs_.size()); }
    const PlugRecord& plug(int i) const { return plugs_[static_cast<size_t>(i)]; }

    SceneHost* host() const { return host_; }

protected:
    // The typed resource file of `name` through the host's files; false without a host or file.
    bool readTyped(ResourceKind kind, const char* name, std::vector<uint8_t>& out, std::string& path);

    SceneHost* host_;

private:
    char name_[kNameBytes] = {};
    std::vector<PlugRecord> plugs_;
    bool idleStep_ = false;
};

// Narrow name comparison ignoring letter case (ASCII letters only).
bool namesEqual(const char* a, const char* b);

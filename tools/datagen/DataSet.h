// The generated data folder held in memory: every file by its path, written out in one go.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Canvas.h"
#include "PngWriter.h"

namespace datagen {

struct SpritePlace {
    float x = 0, y = 0, depth = 0;
    float r = 1, g = 1, b = 1, a = 1;
    float visible = 1;
    const char* blend = "normal";
};

struct SoundInfo {
    std::string name;
    double seconds = 0;
    double peak = 0;  // of full scale
};

struct SongInfo {
    std::string name;
    double seconds = 0;
    int notes = 0;
    int loudest = 0;  // highest velocity
};

class DataSet {
public:
    void addFile(const std::string& path, std::vector<uint8_t> bytes);
    void addText(const std::string& path, const std::string& text);

    // "images/<name>.tga", 32 bits a pixel.
    void addImage(const std::string& name, const Canvas& picture);
    // A sprite and its frames: one image per frame ("<name>" for one frame, "<name>_NN" for more),
    // plus its ".spr" description.
    void addSprite(const std::string& name, const std::vector<Canvas>& frames, const SpritePlace& place = {});
    void addSprite(const std::string& name, const Canvas& frame, const SpritePlace& place = {});

    void noteSound(SoundInfo info) { sounds_.push_back(std::move(info)); }
    void noteSong(SongInfo info) { songs_.push_back(std::move(info)); }

    const std::map<std::string, std::vector<uint8_t>>& files() const { return files_; }
    const std::map<std::string, Canvas>& pictures() const { return pictures_; }
    const std::vector<SoundInfo>& sounds() const { return sounds_; }
    const std::vector<SongInfo>& songs() const { return songs_; }

    // Writes every file below the folder and removes files that earlier runs made and this one did not.
    bool writeTo(const std::string& folder, std::string& why) const;

private:
    std::map<std::string, std::vector<uint8_t>> files_;
    std::map<std::string, Canvas> pictures_;
    std::vector<SoundInfo> sounds_;
    std::vector<SongInfo> songs_;
};

// Numbers in text files: fixed, short and the same on every run.
std::string num(double v);
std::vector<uint8_t> encodeTga(const Canvas& picture);

}  // namespace datagen

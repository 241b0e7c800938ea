// Review output of a build: a contact sheet of every picture and a summary of the sounds and songs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <fluidsynth.h>

#include "Authors.h"
#include "TypeFace.h"

namespace datagen {

namespace {

// Shrinks a picture nearest-neighbour so its longer side fits limit, and returns a copy unchanged
// if it already fits. For example, 400×200 with limit 148 gives k ≈ 2.70 and a 148×74 result, and
// each output pixel samples source pixel (floor(x·k), floor(y·k)) clamped to the last row and
// column.
Canvas shrink(const Canvas& src, int limit) {
    const int big = std::max(src.width(), src.height());
    if (big <= limit) return src;
    const float k = static_cast<float>(big) / limit;
    // The max(1, …) keeps a very thin picture at least one pixel wide and high.
    Canvas out(std::max(1, static_cast<int>(src.width() / k)), std::max(1, static_cast<int>(src.height() / k)));
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) out.at(x, y) = src.at(std::min(src.width() - 1, static_cast<int>(x * k)), std::min(src.height() - 1, static_cast<int>(y * k)));
    return out;
}

// Returns false if the file cannot be opened, the write is short or the close fails; fclose still
// runs after a short write so the handle is released.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// ok stays false when the SoundFont, the song or playback could not be started; seconds and peak
// are then 0.
struct Rendered {
    bool ok = false;
    double seconds = 0;
    double peak = 0;  // of full scale, the louder channel
};

// Plays a song through FluidSynth with the General MIDI SoundFont, as the game will, and measures it.
Rendered renderSong(const std::vector<uint8_t>& song, const std::string& soundFont) {
    Rendered out;
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 22050.0);
    // The game's own synthesiser level, so the summary's song peaks are the ones a player hears.
    fluid_settings_setnum(settings, "synth.gain", 0.9);
    // Sample timing makes the player's clock follow the frames written below rather than wall
    // time, so a song renders as fast as the loop runs.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_synth_t* synth = new_fluid_synth(settings);
    // A player is only made when the synth exists, and the cleanup below checks each pointer for
    // the same reason.
    fluid_player_t* player = synth ? new_fluid_player(synth) : nullptr;
    // The chain stops at the first failure, leaving out.ok false so the summary prints the song as
    // not rendered.
    if (player && fluid_synth_sfload(synth, soundFont.c_str(), 1) != FLUID_FAILED &&
        fluid_player_add_mem(player, song.data(), song.size()) == FLUID_OK && fluid_player_play(player) == FLUID_OK) {
        float left[1024], right[1024];
        long frames = 0;
        // Ten minutes at the most, so a damaged song cannot hold the build.
        while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING && frames < 22050L * 600) {
            // Renders 1024 stereo frames into the two buffers, with offset 0 and stride 1 for each
            // channel.
            if (fluid_synth_write_float(synth, 1024, left, 0, 1, right, 0, 1) != FLUID_OK) break;
            // The peak is the largest absolute sample of either channel across the whole render.
            for (int i = 0; i < 1024; ++i) out.peak = std::max({out.peak, std::fabs(double{left[i]}), std::fabs(double{right[i]})});
            frames += 1024;
        }
        // Time counts whole 1024-frame blocks, so it can run up to 1024 frames (about 46 ms) past
        // the song's real end.
        out.seconds = frames / 22050.0;
        out.ok = true;
    }
    if (player) delete_fluid_player(player);
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return out;
}

// Full scale 1.0 gives 0 dBFS and 0.5 about −6.02; silence maps to −99 instead of taking the log
// of zero.
double decibels(double peak) { return peak > 0 ? 20.0 * std::log10(peak) : -99.0; }

}  // namespace

// Writes the contact sheet first and stops at the first failed write, filling why. A folder that
// cannot be created only shows up as that write failing. If the font does not open, pictures are
// drawn without names.
bool writeReview(const DataSet& data, const std::string& folder, const std::string& fontFolder,
                 const std::string& soundFont, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    TypeFace label;
    const bool haveLabels = label.open(fontFolder + "/DejaVuSans.ttf", 10);

    // Ten 168-pixel cells per row, with rows rounded up; 23 pictures give 3 rows and a 1680×504
    // sheet.
    const int cell = 168, columns = 10;
    const int count = static_cast<int>(data.pictures().size());
    const int rows = (count + columns - 1) / columns;
    Canvas sheet(columns * cell, rows * cell);
    // A checker shows transparency.
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) {
            // The 8-pixel squares alternate between two greys.
            const float v = ((x / 8 + y / 8) % 2) ? 0.78f : 0.9f;
            sheet.at(x, y) = Rgba{v, v, v, 1};
        }
    int i = 0;
    for (const auto& [name, picture] : data.pictures()) {
        // For example, picture 13 goes to column 3, row 1, so its cell starts at (504, 168).
        const int x0 = (i % columns) * cell, y0 = (i / columns) * cell;
        // Each picture fits a 148-pixel box centred in the cell's upper part, leaving the bottom
        // 20 pixels for its name at y0 + 152.
        const Canvas small = shrink(picture, cell - 20);
        sheet.draw(small, x0 + (cell - small.width()) / 2, y0 + 2 + (cell - 20 - small.height()) / 2);
        if (haveLabels) {
            const Canvas t = label.line(name, Rgba{0.1f, 0.1f, 0.15f, 1}, Rgba{}, 0, 1);
            sheet.draw(shrink(t, cell - 4), x0 + 2, y0 + cell - 16);
        }
        ++i;
    }
    if (!writeBytes(folder + "/contact_sheet.png", encodePng(sheet))) {
        why = "cannot write the contact sheet";
        return false;
    }

    std::string text = "Sounds (22050 Hz, 16-bit mono)\nname seconds peak(dBFS)\n";
    char line[160];
    for (const SoundInfo& s : data.sounds()) {
        std::snprintf(line, sizeof line, "%-24s %6.2f %7.2f\n", s.name.c_str(), s.seconds, decibels(s.peak));
        text += line;
    }
    text += "\nSongs (standard MIDI files, rendered with " + soundFont + ")\n";
    text += "name score-seconds notes loudest-velocity rendered-seconds peak(dBFS)\n";
    for (const SongInfo& s : data.songs()) {
        // Songs are found by the path authorSongs stores them under; a missing file gives a
        // default Rendered and the not-rendered line.
        const auto it = data.files().find("music/" + s.name + ".mid");
        const Rendered r = it != data.files().end() ? renderSong(it->second, soundFont) : Rendered{};
        if (r.ok)
            std::snprintf(line, sizeof line, "%-24s %6.1f %6d %4d %8.1f %7.2f\n", s.name.c_str(), s.seconds, s.notes,
                          s.loudest, r.seconds, decibels(r.peak));
        else
            std::snprintf(line, sizeof line, "%-24s %6.1f %6d %4d   (not rendered)\n", s.name.c_str(), s.seconds, s.notes, s.loudest);
        text += line;
    }
    // The summary is written only after every song has been rendered, as one block of text.
    if (!writeBytes(folder + "/audio_summary.txt", std::vector<uint8_t>(text.begin(), text.end()))) {
        why = "cannot write the audio summary";
        return false;
    }
    return true;
}

}  // namespace datagen

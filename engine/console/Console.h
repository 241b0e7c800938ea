// The drop-down developer console and the frame-rate display: built from ordinary scene nodes
// through the host it is handed, fed by the debug print, driven by typed characters.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/FixedString.h"

class ConsoleHost;
class Shape;
class Sprite;
class Text;

class Console {
public:
    // `enabled` is the "enableConsole" setting read at start-up; nothing happens without it.
    Console(std::unique_ptr<ConsoleHost> host, bool enabled);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void create();
    // Shutdown's first step: no later print reaches nodes that are being released.
    void disable();
    bool enabled() const { return enabled_; }

    // Shows the line as the newest output line; one wider than the room left of the frame-rate
    // figure is broken (at its last blank that fits, else at the last character that fits) and
    // goes on over the next lines.
    void print(const FixedString& line);
    void show();
    void hide();
    bool isVisible();
    void toggle();
    void onChar(int code);
    void updateStats();
    // Writes the history as the script "<name>.asc" in the loose-data folder's "scripts" folder
    // (both made when missing), one command a line. False, said through the debug print, when the
    // name would leave that folder or the file cannot be written.
    bool save(const FixedString& name);

    int lineCount() const { return static_cast<int>(lines_.size()); }
    Text* line(int i) const { return lines_[static_cast<size_t>(i)]; }
    Text* inputText() const { return inputText_; }
    Text* statsText() const { return statsText_; }
    const FixedString& input() const { return input_; }
    int historyCount() const { return static_cast<int>(history_.size()); }
    const FixedString& history(int i) const { return history_[static_cast<size_t>(i)]; }
    int historyCursor() const { return historyCursor_; }

private:
    void enter();
    // Where the output line that starts at `start` ends (exclusive); `atBlank` when it was broken
    // at a blank, which then belongs to neither line.
    int wrapEnd(const char16_t* text, int start, int length, bool& atBlank) const;
    void scrollIn(const FixedString& line);

    std::unique_ptr<ConsoleHost> host_;
    bool enabled_;
    Shape* root_ = nullptr;
    std::vector<Text*> lines_;
    Text* inputText_ = nullptr;
    Sprite* background_ = nullptr;
    Text* statsText_ = nullptr;
    FixedString input_;
    std::vector<FixedString> history_;
    int historyCursor_ = 0;
    int lineWidth_ = 0;  // pixels an output line may take; 0 or less: no limit
};

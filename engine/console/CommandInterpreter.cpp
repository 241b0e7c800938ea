// Splitting a command line, aliases, argument parsing against a command's signature, node
// lookups, and running scripts.
#include "engine/console/CommandInterpreter.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/console/CommandCall.h"
#include "engine/console/CommandHost.h"
#include "engine/base/Reports.h"
#include "engine/files/PlayerFiles.h"
#include "engine/console/CommandSpec.h"
#include "engine/listener/ScreenListener.h"
#include "engine/console/ScriptReader.h"
#include "engine/files/ResFile.h"
#include "engine/scene/Resource.h"

namespace {

// A script larger than this is no script of a player's: its size is judged before it is read.
constexpr uint64_t kMaxScriptBytes = 4u << 20;

void sayScriptTooLarge(const char* name) {
    debugPrint("Script file %s is larger than the %llu bytes a script may hold; not run", name,
               static_cast<unsigned long long>(kMaxScriptBytes));
}

enum class ScriptRead { Missing, Read, Refused };

// In an install the scripts consoleSave wrote are in the player's folder, which the game's own
// lookups do not search; a name that reaches into another folder is left to those lookups, which
// refuse it. Read beneath the folder's handle, never through a link.
ScriptRead readPlayerScript(const char* name, std::vector<char>& text) {
    if (!scriptsInPlayerFolder() || !*name || std::strchr(name, '/') || std::strchr(name, '\\'))
        return ScriptRead::Missing;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return ScriptRead::Missing;
    std::string why;
    const platform::Folder folder = playerScriptsFolder("", why);
    if (!folder.valid()) return ScriptRead::Missing;
    std::vector<uint8_t> bytes;
    if (!folder.readFile(std::string(name) + ".asc", bytes, kMaxScriptBytes)) {
        if (errno != EFBIG) return ScriptRead::Missing;
        sayScriptTooLarge(name);
        return ScriptRead::Refused;
    }
    text.assign(bytes.begin(), bytes.end());
    return ScriptRead::Read;
}

// The script among the game's own files (loose, numbered folders, packs).
ScriptRead readGameScript(const char* name, std::vector<char>& text) {
    char path[FixedString::kUnits + 32];
    std::snprintf(path, sizeof path, "/scripts/%s.asc", name);
    ResFile* file = ResFile::open(path, "rb");
    if (!file) return ScriptRead::Missing;
    const size_t size = file->length();
    if (size > kMaxScriptBytes) {
        file->close();
        sayScriptTooLarge(name);
        return ScriptRead::Refused;
    }
    text.assign(size, 0);
    size_t got = 0;
    if (size > 0 && !file->atEnd()) got = file->read(text.data(), 1, size);
    file->close();
    text.resize(got);
    return ScriptRead::Read;
}

bool isWordEnd(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

bool isNodeLetter(char c) { return std::strchr("AHPIOMWBRQLETXSUCK", c) != nullptr && c != 0; }

bool isCountedItem(char c) { return c == 'i' || c == 'b' || c == 'f' || c == 'w' || c == 'n' || isNodeLetter(c); }

// Whether a node of type `type` is what the signature letter asks for.
bool kindFits(char letter, int type) {
    const bool widget = type >= kTypeWindow && type <= kTypeTextbox;
    switch (letter) {
    case 'A': return true;
    case 'H':
        return type == kTypeShape || type == kTypeSprite || widget || type == kTypeEmitter || type == kTypeText ||
               type == kTypeInstance;
    case 'P': return type == kTypeSprite;
    case 'I': return type == kTypeImage;
    case 'O': return type == kTypeFont;
    case 'M': return type == kTypeAnim;
    case 'W': return widget;
    case 'B': return type == kTypeButton;
    case 'R': return type == kTypeRadio;
    case 'Q': return type == kTypeCheckbox;
    case 'L': return type == kTypeSlider;
    case 'E': return type == kTypeEmitter;
    case 'T': return type == kTypeText;
    case 'X': return type == kTypeTextbox;
    case 'S': return type == kTypeSound;
    case 'U': return type == kTypeMusic;
    case 'C': return type == kTypeConfigStore;
    case 'K': return type == kTypeInstance;
    default: return false;
    }
}

// The text after the first word: what follows the one blank that ends it, leading double quotes
// skipped, up to the next double quote or the end.
FixedString quotedText(const char* args) {
    FixedString text;
    if (!args) return text;
    const char* p = args;
    while (*p == ' ') ++p;
    p = std::strchr(p, ' ');
    if (!p) return text;
    ++p;
    while (*p == '"') ++p;
    const char* end = std::strchr(p, '"');
    const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
    char narrow[FixedString::kUnits];
    const size_t kept = n < sizeof narrow - 1 ? n : sizeof narrow - 1;
    std::memcpy(narrow, p, kept);
    narrow[kept] = 0;
    text.setNarrow(narrow);
    return text;
}

}  // namespace

CommandInterpreter::CommandInterpreter(CommandHost& host) : host_(host) {}

void CommandInterpreter::addAlias(const FixedString& name, int id) {
    FixedString n = name;
    aliases_.push_back({n.toNarrow(), id});
}

bool CommandInterpreter::execute(const FixedString& line) {
    FixedString copy = line;
    char narrow[FixedString::kUnits];
    std::snprintf(narrow, sizeof narrow, "%s", copy.toNarrow());
    if (lineDepth_ >= kMaxLineDepth || unwinding_) {
        if (!unwinding_) debugPrint("Commands nested too deeply: \"%s\"", narrow);
        unwinding_ = true;
        return false;
    }
    ++lineDepth_;
    const bool ok = executeNarrow(narrow);
    if (--lineDepth_ == 0) unwinding_ = false;
    return ok;
}

bool CommandInterpreter::executeNarrow(const char* line) {
    if (line[0] == '#') return true;
    const char* start = line;
    while (*start && isWordEnd(*start)) ++start;
    if (!*start) return true;
    const char* end = start;
    while (*end && !isWordEnd(*end)) ++end;
    char word[FixedString::kUnits];
    std::memcpy(word, start, static_cast<size_t>(end - start));
    word[end - start] = 0;

    // The arguments run from after the character that ended the word to the line's end.
    char argText[FixedString::kUnits];
    const char* args = nullptr;
    if (*end) {
        const char* from = end + 1;
        size_t n = std::strcspn(from, "\r\n");
        std::memcpy(argText, from, n);
        argText[n] = 0;
        args = argText;
    }

    if (runAlias(word, args)) return true;

    const CommandSpec* spec = host_.findCommand(word);
    if (spec) {
        CommandCall call(host_, line, word, args);
        if (parse(*spec, call)) {
            if (!resolve(*spec, call)) return false;
            const Outcome outcome = spec->run(call);
            if (outcome == Outcome::Done) return true;
            if (outcome == Outcome::Quiet) return false;
        }
    }
    debugPrint("Error executing \"%s\".", line);
    return false;
}

bool CommandInterpreter::runAlias(const char* word, const char* args) {
    for (const Alias& a : aliases_) {
        if (strcasecmp(a.name.c_str(), word) != 0) continue;
        FixedString text;
        if (args) text.setNarrow(args);
        host_.listener()->onCustomCommand(a.id, text);
        return true;
    }
    return false;
}

bool CommandInterpreter::parse(const CommandSpec& spec, CommandCall& call) {
    const char* sig = spec.signature;
    const char* args = call.args();
    if (!*sig) return !args || !*args;
    int required = -1;
    int total = 0;
    for (const char* s = sig; *s; ++s) {
        if (*s == '[') required = total;
        if (isCountedItem(*s)) ++total;
    }
    if (required < 0) required = total;
    // A command that runs the rest of the line has nothing to run without one.
    if (std::strchr(sig, 'r')) return args && *args;
    if (!args) return required == 0;

    const char* p = args;
    int count = 0;
    for (const char* s = sig; *s; ++s) {
        const char c = *s;
        if (!isCountedItem(c)) continue;
        int used = 0;
        bool read = false;
        if (c == 'i' || c == 'b') {
            // Read wide and held to the int range: a number typed too large for an int must not
            // wrap into another one (99999999999999 was taken for 276447231).
            long long v = 0;
            read = std::sscanf(p, "%lld%n", &v, &used) == 1;
            call.setInteger(count, static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)));
        } else if (c == 'f') {
            float v = 0.0f;
            read = std::sscanf(p, "%f%n", &v, &used) == 1;
            call.setReal(count, v);
        } else {
            read = std::sscanf(p, "%511s%n", call.wordBuffer(count), &used) == 1;
        }
        if (!read) break;
        p += used;
        ++count;
    }
    call.setCount(count);
    if (count != required && count != total) return false;
    if (std::strchr(sig, 't')) call.setText(quotedText(args));
    return true;
}

bool CommandInterpreter::resolve(const CommandSpec& spec, CommandCall& call) {
    const char* sig = spec.signature;
    int k = 0;
    for (const char* s = sig; *s && k < call.count(); ++s) {
        if (!isCountedItem(*s)) continue;
        if (*s == 'n' && host_.findNode(call.item(k))) {
            debugPrint("%s: name already in use.", call.item(k));
            debugPrint("Error executing \"%s\".", call.line());
            return false;
        }
        ++k;
    }
    // Node items by position, in lookup order.
    int positions[CommandCall::kMaxItems];
    char letters[CommandCall::kMaxItems];
    int nodes = 0;
    k = 0;
    for (const char* s = sig; *s && k < call.count(); ++s) {
        if (!isCountedItem(*s)) continue;
        if (isNodeLetter(*s)) {
            positions[nodes] = k;
            letters[nodes++] = *s;
        }
        ++k;
    }
    for (int j = 0; j < nodes; ++j) {
        const int at = spec.secondFirst && nodes >= 2 && j < 2 ? 1 - j : j;
        Resource* node = host_.findNode(call.item(positions[at]));
        // A node of another kind is as unusable as a missing one: the operation would treat it
        // as something it is not.
        if (!node || !kindFits(letters[at], node->getType())) {
            debugPrint("Invalid node name \"%s\"", call.item(positions[at]));
            return false;
        }
        call.setNode(positions[at], node);
    }
    return true;
}

bool CommandInterpreter::runScript(const FixedString& name) {
    FixedString n = name;
    char narrow[FixedString::kUnits];
    std::snprintf(narrow, sizeof narrow, "%s", n.toNarrow());
    if (scriptDepth_ >= kMaxScriptDepth || unwinding_) {
        if (!unwinding_) debugPrint("Scripts nested too deeply: %s", narrow);
        unwinding_ = true;
        return false;
    }
    std::vector<char> text;
    ScriptRead read = readPlayerScript(narrow, text);
    if (read == ScriptRead::Missing) read = readGameScript(narrow, text);
    if (read == ScriptRead::Refused) return false;
    if (read == ScriptRead::Missing) {
        debugPrint("Unable to locate script file %s", narrow);
        return false;
    }
    const size_t got = text.size();
    text.push_back(0);

    ++scriptDepth_;
    size_t pos = 0;
    char command[kScriptCommandBytes];
    while (!unwinding_ && nextScriptCommand(text.data(), got, pos, command)) {
        FixedString line;
        line.setNarrow(command);
        if (!host_.executeLine(line)) debugPrint("Error in script file %s", narrow);
    }
    --scriptDepth_;
    if (scriptDepth_ == 0 && lineDepth_ == 0) unwinding_ = false;
    return true;
}

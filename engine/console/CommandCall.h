// One command line split into its word and typed arguments, with the named nodes already looked
// up and checked; what a command's handler works with.
#pragma once

#include "engine/base/FixedString.h"

class CommandHost;
class Resource;

// How a handler's run ended: it ran, it did not fit (the caller prints the error line), or it
// already printed why it refused.
enum class Outcome { Done, Error, Quiet };

class CommandCall {
public:
    static constexpr int kMaxItems = 8;
    static constexpr int kWordBytes = FixedString::kUnits;

    CommandCall(CommandHost& host, const char* line, const char* word, const char* args);

    // Whoever runs the command: the table's calls reach their operations through it.
    CommandHost& host() const { return host_; }
    // The whole line as received, the command word, and the argument text (null when none).
    const char* line() const { return line_; }
    const char* word() const { return word_; }
    const char* args() const { return args_; }

    // Items in the order the command reads them; count() says how many were read.
    int count() const { return count_; }
    int integer(int k) const { return ints_[k]; }
    bool flag(int k) const { return ints_[k] != 0; }
    float real(int k) const { return reals_[k]; }
    const char* item(int k) const { return words_[k]; }
    // The node named by item k, already checked to be of the kind the command takes. Every
    // engine object derives from Resource alone, so its address is that of the object itself.
    template <class T>
    T* node(int k) const {
        return reinterpret_cast<T*>(nodes_[k]);
    }
    Resource* resource(int k) const { return nodes_[k]; }
    // The quoted text that follows the first word (double quotes dropped), for the commands
    // that take one.
    const FixedString& text() const { return text_; }

    // Query answers, printed as the result line.
    Outcome result(int value) const;
    Outcome result(double value) const;
    Outcome result(const char* value) const;

    // Filled by the interpreter while it parses.
    void setCount(int count) { count_ = count; }
    void setInteger(int k, int value) { ints_[k] = value; }
    void setReal(int k, float value) { reals_[k] = value; }
    char* wordBuffer(int k) { return words_[k]; }
    void setNode(int k, Resource* node) { nodes_[k] = node; }
    void setText(const FixedString& text) { text_ = text; }

private:
    CommandHost& host_;
    const char* line_;
    const char* word_;
    const char* args_;
    int count_ = 0;
    int ints_[kMaxItems] = {};
    float reals_[kMaxItems] = {};
    char words_[kMaxItems][kWordBytes] = {};
    Resource* nodes_[kMaxItems] = {};
    FixedString text_;
};

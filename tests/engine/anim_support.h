// Shared by the anim, text and resource tests: a listener that records anim and edit reports,
// and a sink that collects debug lines.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/base/Reports.h"
#include "engine/listener/ScreenListener.h"
#include "engine/text/TextNode.h"

struct RecordingListener : ScreenListener {
    // "F<index> <node>" for finished, "L<index> <node>" for looped.
    void onAnimFinished(Resource* node, Anim*, int index) override {
        events.push_back("F" + std::to_string(index) + " " + node->getName());
        if (onFinished) onFinished(node);
    }
    void onAnimLooped(Resource* node, Anim*, int index) override {
        events.push_back("L" + std::to_string(index) + " " + node->getName());
    }
    void onTextEditDone(Text* text) override { editsDone.push_back(text); }

    std::vector<std::string> events;
    std::vector<Text*> editsDone;
    void (*onFinished)(Resource*) = nullptr;
};

// Debug lines written while an object lives.
class DebugLines {
public:
    DebugLines() {
        lines().clear();
        reports::setDebugSink([](const char* line) { lines().push_back(line); });
    }
    ~DebugLines() { reports::setDebugSink(nullptr); }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> all;
        return all;
    }
    bool contains(const std::string& part) const {
        for (const std::string& l : lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

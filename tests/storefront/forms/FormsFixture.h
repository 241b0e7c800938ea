// Shared rig for forms tests: the toolkit rig, a folder of its own per test holding "Kelvane/" and
// "Resources/", a recording menu session, and a form window on a screen.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ToolkitFixture.h"
#include "storefront/forms/CFormSession.h"
#include "storefront/forms/CFormWindow.h"

class RecordingSession : public CFormSession {
public:
    void EndMenuSession() override { ++ends; }
    bool IsAlwaysConnected() const override { return alwaysConnected; }
    void SetAlwaysConnected(bool on) override { alwaysConnected = on; }
    bool DidLastWebAccessSucceed() const override { return lastWebAccess; }
    void SetLastWebAccessSucceeded(bool on) override { lastWebAccess = on; }

    int ends = 0;
    bool alwaysConnected = false;
    bool lastWebAccess = false;
};

class FormsTest : public ToolkitTest {
public:
    void SetUp() override;
    void TearDown() override;

    // Copies a fixture of inputs/ to a path below the test's folder.
    void PutFixture(const char* fixture, const std::string& relative);
    void PutText(const std::string& relative, const std::string& bytes);
    // "Resources/" + name + ".guiform.txt" from the fixture of that name; the list is scanned anew.
    void PutListForm(const char* name);
    void RescanList();
    // A 320 x 240 screen with a form window filling it at scale 1.
    CFormWindow* MakeFormWindow(float scale = 1.0f);
    // The frame window of the current page (null when none).
    CJWindow* CurrentPageWidget() const;
    // Clicks at a window's centre: press, tick, release, tick.
    void ClickOn(CJWindow* window);

    RecordingSession session;
    CFormWindow* window = nullptr;
    std::vector<std::string> fatalMessages;

private:
    std::filesystem::path m_previousFolder;
    CRefString m_previousRoot;
};

std::string ReadInput(const std::string& relative);
std::string RenderCanonical(CObject& object);

// Shared rig for the catalogue screen tests: the forms rig over a folder holding a small catalogue
// (five games, the layout "Main" with three subsets, the manager data) and a layout form with the
// front page, the game list page and the "Game Info" page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FormsFixture.h"
#include "storefront/graphics/CFrame.h"

class CFormAction;

class CatalogueScreensTest : public FormsTest {
public:
    void SetUp() override;
    void TearDown() override;

    // Loads the layout form showing the named page (empty: the front page).
    void ShowLayout(const char* page = "");
    // Replaces a catalogue file of the fixture (or adds one) and has the lists read their files again.
    void PutCatalogueFile(const std::string& name, const std::string& text);
    void RemoveCatalogueFile(const std::string& name);
    void RescanCatalogue();
    // A 16-bit frame of the given size known to the frame library under the name.
    CFrame* AddLibraryFrame(const char* name, uint32_t width, uint32_t height);

    std::string CurrentPageName() const;
    std::string StaticText(const char* control) const;
    std::string PictureName(const char* control) const;
    // The text form of any property of a control found by name.
    std::string PropertyText(const char* control, const char* property) const;
    // The URL of a web action; empty for any other action.
    static std::string WebLink(CFormAction* action);

private:
    std::vector<std::unique_ptr<CFrame>> m_Frames;
    uint32_t m_PreviousDepth = 0;
};

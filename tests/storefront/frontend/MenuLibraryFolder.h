// A library folder for menu sessions run in process: the front end tests' small data set laid into
// it, entered as the current folder, and the library's state as a started library has it; the
// folder goes again at the end.
#pragma once

#include <filesystem>

#include "api/OmbriskApi.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/object/CResourceListRegistry.h"

class MenuLibraryFolder {
public:
    // data: the folder holding "Resources/"; textFace: the TrueType file its font names.
    MenuLibraryFolder(const std::filesystem::path& folder, const char* data, const char* textFace) : m_folder(folder) {
        namespace fs = std::filesystem;
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        fs::copy(data, m_folder, fs::copy_options::recursive);
        fs::copy_file(textFace, m_folder / "Resources" / "!default.ttf");
        m_previous = fs::current_path();
        fs::current_path(m_folder);
        SetDisplayBitDepth(16);
        // As the library's start-up does: every list is made, then each looks in its folder anew.
        MakeCatalogueLists();
        GetResourceListRegistry().RelocateAll();
        CKelvaneState& s = GetKelvaneState();
        s.SetInitialised(true);
        s.SetLibVersion(OM_LIB_VERSION);
        s.SetApplication(1234, "Pelmo Glorpers", 4.5f, 7, 7);
        s.SetFirstSetUpPending(true);
    }
    ~MenuLibraryFolder() {
        CKelvaneState& s = GetKelvaneState();
        s.SetSessionActive(false);
        s.SetInitialised(false);
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    MenuLibraryFolder(const MenuLibraryFolder&) = delete;
    MenuLibraryFolder& operator=(const MenuLibraryFolder&) = delete;

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
};

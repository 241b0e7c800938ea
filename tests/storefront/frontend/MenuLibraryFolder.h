// A library folder for menu sessions run in process: a small data set laid into it, entered as the
// current folder, and the library's state as a started library has it; the folder goes again at
// the end, and the library's lists and display depth are as they were.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <system_error>

#include "api/OmbriskApi.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/object/CResourceListRegistry.h"

// The game the library was started for.
struct MenuLibraryGame {
    uint32_t id = 1234;
    const char* name = "Pelmo Glorpers";
    float version = 4.5f;
};

class MenuLibraryFolder {
public:
    using Dressing = std::function<void(const std::filesystem::path& folder)>;

    // data: the folder holding "Resources/"; textFace: the TrueType file its font names. `dress`,
    // when given, changes the laid-out folder before the library first looks into it.
    MenuLibraryFolder(const std::filesystem::path& folder, const std::filesystem::path& data, const char* textFace,
                      const Dressing& dress = {}, const MenuLibraryGame& game = {})
        : m_folder(folder) {
        namespace fs = std::filesystem;
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        fs::copy(data, m_folder, fs::copy_options::recursive);
        if (dress) dress(m_folder);
        fs::copy_file(textFace, m_folder / "Resources" / "!default.ttf");
        m_previous = fs::current_path();
        fs::current_path(m_folder);
        m_previousDepth = GetDisplayBitDepth();
        SetDisplayBitDepth(16);
        // As the library's start-up does: every list is made, then each looks in its folder anew.
        MakeCatalogueLists();
        GetResourceListRegistry().RelocateAll();
        CKelvaneState& s = GetKelvaneState();
        s.SetInitialised(true);
        s.SetLibVersion(OM_LIB_VERSION);
        s.SetApplication(game.id, game.name, game.version, 7, 7);
        s.SetFirstSetUpPending(true);
    }
    // A session built over the folder is released first (ReleaseMenuSession).
    ~MenuLibraryFolder() {
        CKelvaneState& s = GetKelvaneState();
        s.DeleteSessionObjects();
        s.SetSessionActive(false);
        s.SetInitialised(false);
        SetDisplayBitDepth(m_previousDepth);
        std::filesystem::current_path(m_previous);
        // The lists leave the folder before it goes.
        GetResourceListRegistry().RelocateAll();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    MenuLibraryFolder(const MenuLibraryFolder&) = delete;
    MenuLibraryFolder& operator=(const MenuLibraryFolder&) = delete;

    // Lays the folder as a fresh installation of `source` would be: the compiled copies count only
    // with their sheets' times, so every file keeps the time it has in the source; the source's own
    // "!default.ttf" is taken out so the folder's copy of the same face takes its place.
    static Dressing AsShipped(const std::filesystem::path& source) {
        return [source](const std::filesystem::path& folder) {
            namespace fs = std::filesystem;
            std::error_code ignored;
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source, ignored)) {
                const fs::path copy = folder / fs::relative(entry.path(), source, ignored);
                fs::last_write_time(copy, fs::last_write_time(entry.path(), ignored), ignored);
            }
            fs::remove(folder / "Resources" / "!default.ttf", ignored);
        };
    }
    // "scratch/<suite>.<test>" below the current folder, for the running test (test programs only).
    static std::filesystem::path ScratchForThisTest();

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
    uint32_t m_previousDepth = 0;
};

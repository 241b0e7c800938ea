// The built storefront library loaded as the game loads it, in a scratch game folder with the library
// folder "Ombrisk/" beside it: dlopen, exports bound by name, the library's own initialisation.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "api/OmbriskApi.h"

class LibraryHarness : public ::testing::Test {
protected:
    void SetUp() override {
        // A game folder per test: the tests of this program run side by side under ctest -j.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        game_ = std::filesystem::absolute(std::string("game_") + test->test_suite_name() + "." + test->name());
        lib_ = game_ / "Ombrisk";
        std::filesystem::create_directories(lib_);
        std::filesystem::copy_file(OMBRISK_BUILT_LIBRARY, lib_ / "Ombrisk.dll", std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(chdir(game_.c_str()), 0);
    }
    void TearDown() override {
        Unload();
        ASSERT_EQ(chdir(game_.parent_path().c_str()), 0);
    }

    // The library's data for a menu session: the small fixture data set, and the text face its font
    // names copied in as "!default.ttf".
    void PutMenuData() {
        namespace fs = std::filesystem;
        fs::copy(PELMO_MENU_FIXTURE, lib_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(PELMO_TEXT_FACE, lib_ / "Resources" / "!default.ttf", fs::copy_options::overwrite_existing);
    }

    bool Load() {
        handle_ = dlopen((lib_ / "Ombrisk.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
        return handle_ != nullptr;
    }
    // As a game started from its own folder may load it: by a path relative to the current folder.
    bool LoadRelative() {
        handle_ = dlopen("./Ombrisk/Ombrisk.dll", RTLD_NOW | RTLD_LOCAL);
        return handle_ != nullptr;
    }
    void Unload() {
        if (handle_) dlclose(handle_);
        handle_ = nullptr;
    }
    template <typename F>
    F Bind(const char* name) {
        return reinterpret_cast<F>(dlsym(handle_, name));
    }
    int16_t Initialize(int32_t libVersion) {
        auto init = Bind<PFN_omdll_Initialize>("omdll_Initialize");
        return init(1234, "Harness Game", 7, 9.99f, 0, libVersion);
    }
    std::string LastError() { return Bind<PFN_omdll_GetLastErrorInformation>("omdll_GetLastErrorInformation")(); }
    std::string CurrentFolder() {
        char buffer[4096];
        return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
    }

    std::filesystem::path game_;
    std::filesystem::path lib_;
    void* handle_ = nullptr;
};

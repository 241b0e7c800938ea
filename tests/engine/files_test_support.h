// Shared by the file, pack and settings tests: a fresh working folder per test (tests of one
// binary may run side by side in the same scratch folder) and small file helpers.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/PackFile.h"

class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "files_scratch_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        previous_ = std::filesystem::current_path();
        folder_ = std::filesystem::absolute(pattern);
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    static void writeFile(const std::string& path, const std::string& bytes) {
        std::filesystem::path p(path);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Builds a pack at `packPath` holding {key, content} pairs, through the pack builder's code.
    static void makePack(const std::string& packPath, const std::vector<std::pair<std::string, std::string>>& items) {
        std::vector<pack::Source> sources;
        int n = 0;
        for (const auto& [key, content] : items) {
            std::string src = "pack_src_" + std::to_string(n++);
            writeFile(src, content);
            sources.push_back({key, src});
        }
        std::string why;
        ASSERT_TRUE(pack::writePack(packPath, sources, why)) << why;
        for (const auto& s : sources) std::remove(s.path.c_str());
    }

    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

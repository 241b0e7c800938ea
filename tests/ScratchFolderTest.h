// A test fixture with a scratch folder of its own, made fresh for each case and removed after it,
// with the small helpers the file tests plant their trees with.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "scratch_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = std::filesystem::absolute(pattern);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string at(const std::string& rel) const { return (root_ / rel).string(); }
    // Writes `text` at `rel`, making the folders on the way.
    void plant(const std::string& rel, const std::string& text = "x") const {
        std::filesystem::create_directories(std::filesystem::path(at(rel)).parent_path());
        std::ofstream(at(rel), std::ios::binary) << text;
    }

    std::filesystem::path root_;
};

// Shared set-up of the binding tests: a scratch run folder with its "Ombrisk/" library folder, the
// stand-in library's control record, and captured message boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/lib/fake/FakeControl.h"

struct ShownBox {
    std::string text;
    std::string caption;
};

// Path of a built stand-in library ("fake_ombrisk", "fake_ombrisk_v2", "fake_ombrisk_no_<export>").
std::string fakeLibraryPath(const std::string& name);
std::vector<uint8_t> readAll(const std::string& path);
bool writeAll(const std::string& path, const std::vector<uint8_t>& data);
void makeFolder(const std::string& path);

// Signs with the tests' own update key (the binding is told to trust it by BindingTest).
std::vector<uint8_t> signWithTestKey(const std::vector<uint8_t>& data);
// The test key's public half as the 64 hexadecimal digits of a key file.
std::string testPublicKeyHex();

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Places a stand-in library as the installed "Ombrisk/Ombrisk.dll".
    void installLibrary(const std::string& fakeName);
    // Stages a file (and its signature unless told otherwise) in "Ombrisk/Update/".
    void stage(const std::string& name, const std::vector<uint8_t>& data, bool sign = true);
    int16_t initialize();
    // One draw as the game's loop makes it; a swap of libraries it begins (a step a draw) is drawn
    // through to its end, the workers' reads let finish between the steps.
    void drawThroughSwap(uint32_t* buffer, int32_t pitch);
    // A visit whose library ends its session at its first draw to have the staged update installed:
    // started and drawn until the install is pending (its preparation runs on, or is held by the
    // case's file operations).
    ::testing::AssertionResult enterAVisitThatInstallsTheUpdate(uint32_t* buffer, int32_t pitch);
    // Waits until every thread started since the case began has ended (a shut-down library's
    // workers run on after it: a picture-cache file's write, a value's write, the web client's
    // warming), so nothing of one round or case writes into the next. A generous bound, past which
    // the threads still running are named as a failure.
    void waitForTheCasesWorkers();

    std::string root_;     // the executable's folder for the binding
    std::string lib_;      // root_ + "Ombrisk/"
    FakeControl control_;
    std::vector<ShownBox> boxes_;
    std::set<std::string> threadsBefore_;  // ids of the process's threads as the case began
};

// The built storefront library loaded as the game loads it: every export bound by name, the
// initialisation codes, the game's folder left alone, and a second life in one process.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "api/OmbriskApi.h"
#include "tests/PlantedCases.h"
#include "tests/storefront/frontend/library/LibraryHarness.h"

namespace fs = std::filesystem;

namespace {

// Loads the built library from a scratch game folder through LibraryHarness and drives it only
// through its exported names. The tests cover initialisation codes and error texts, how the
// writability test file is handled (whatever stands at its name), a current folder that never
// changes, settings read from packs built here, and repeated starts in one process. Registry text
// and packs for a case are written before its Load or Initialize. These sixteen names must all be
// found by dlsym.
const char* const kExports[] = {
    "omdll_GetDLLVersionAsString", "omdll_GetDLLVersionAsInt", "omdll_Initialize",
    "omdll_ShutDown", "omdll_EnterMenuSession", "omdll_IsTheMenuSessionComplete",
    "omdll_DrawNextFrameIntoBuffer", "omdll_GetNumberOfRectsToUpdate", "omdll_GetUpdateRect",
    "omdll_HandleWindowsMessage", "omdll_SetPalette", "omdll_GetValueAsString",
    "omdll_GetValueAsInt", "omdll_GetValueAsFloat", "omdll_IsASystemUpdateRequired",
    "omdll_GetLastErrorInformation",
};

// The text returned while no error is recorded. Comparing with it tells a clean start from a
// failure.
const char* const kNoErrorText = "Extended error information is not available for the last error.";

// The file is truncated so that a pack written for an earlier life or case is replaced whole.
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian, as the pack format stores its numbers. Only the low 16 bits of x are written.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(x & 0xFF);
    v.push_back((x >> 8) & 0xFF);
}
// Low half first, so the 32-bit value is little-endian too.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A pack of one stored entry.
std::vector<uint8_t> OneEntryPack(const std::string& name, const std::string& body) {
    // The zlib CRC-32 of the body, written into both the local and the central record.
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    const uint32_t size = static_cast<uint32_t>(body.size());
    std::vector<uint8_t> z;
    Put32(z, 0x04034b50);
    for (uint32_t x : {20u, 0u, 0u, 0u, 0u}) Put16(z, x);
    Put32(z, crc);
    // Compressed and uncompressed sizes are equal, as they are for a stored body.
    Put32(z, size);
    Put32(z, size);
    Put16(z, static_cast<uint32_t>(name.size()));
    Put16(z, 0);
    z.insert(z.end(), name.begin(), name.end());
    z.insert(z.end(), body.begin(), body.end());
    // central is the offset where the central directory starts. The end record gives it below.
    const uint32_t central = static_cast<uint32_t>(z.size());
    Put32(z, 0x02014b50);
    for (uint32_t x : {20u, 20u, 0u, 0u, 0u, 0u}) Put16(z, x);
    Put32(z, crc);
    Put32(z, size);
    Put32(z, size);
    Put16(z, static_cast<uint32_t>(name.size()));
    for (uint32_t x : {0u, 0u, 0u, 0u}) Put16(z, x);
    Put32(z, 0);
    // The offset of the local record is 0, because that record opens the pack.
    Put32(z, 0);
    z.insert(z.end(), name.begin(), name.end());
    // The central directory is everything written since central. For
    // "Resources/Application.nameval.txt" (33 bytes) it is 46 + 33 = 79 bytes.
    const uint32_t centralSize = static_cast<uint32_t>(z.size()) - central;
    Put32(z, 0x06054b50);
    // End record: both disk numbers are zero, with one entry on this disk and one in all. The
    // directory's size and offset follow, then an empty comment.
    for (uint32_t x : {0u, 0u, 1u, 1u}) Put16(z, x);
    Put32(z, centralSize);
    Put32(z, central);
    Put16(z, 0);
    return z;
}

TEST_F(LibraryHarness, EveryExportIsFoundByName) {
    ASSERT_TRUE(Load()) << dlerror();
    for (const char* name : kExports) EXPECT_NE(dlsym(handle_, name), nullptr) << name;
    // Each getter is bound by name through the harness, and the version text and number are
    // compared with fixed values.
    EXPECT_STREQ(Bind<PFN_omdll_GetDLLVersionAsString>("omdll_GetDLLVersionAsString")(),
                 "Quenlow Kelvane DLL Version 1.0 Build 3");
    EXPECT_EQ(Bind<PFN_omdll_GetDLLVersionAsInt>("omdll_GetDLLVersionAsInt")(), 3);
}

TEST_F(LibraryHarness, InitializeAnswersItsCodes) {
    const struct {
        const char* name;
        int32_t libVersion;
        bool blockTestFile;
        int16_t code;
        const char* lastError;
        // Non-empty text is written to Registry/CurrentUser.txt in the library folder as key,
        // value name, type and value, separated by tabs. Empty text means no file is written.
        const char* registry = "";  // the current user's hive of the library's key store
    } cases[] = {
        {"current interface", 6, false, OM_ERROR_CODE_NONE, kNoErrorText},
        {"newer interface", 7, false, OM_ERROR_CODE_NONE, kNoErrorText},
        {"forced failure in the registry", 6, false, OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL,
         "This was a forced OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL runtime error for test purposes.",
         "SOFTWARE\\Ombrisk\\\tDebugMode\tdword\t2\n"},
        {"another game's forced failure is not ours", 6, false, OM_ERROR_CODE_NONE, kNoErrorText,
         "SOFTWARE\\Ombrisk\\99\tDebugMode\tdword\t2\n"},
        {"old interface", 5, false, OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL,
         "Your application is using an old version of the Ombrisk.lib file. Please contact Quenlow to obtain the "
         "latest version of the SDK."},
        {"unwritable folder", 6, true, OM_ERROR_CODE_DESTINATION_NOT_WRITABLE,
         "A test to see if we could write a file the the 'Ombrisk' folder failed. Maybe the application is being "
         "run from a CD or some other read only media."},
    };
    std::string said;
    for (const auto& c : cases) {
        const fs::path testFile = lib_ / "TestDestinationReadibility.txt";
        // remove_all clears whatever the previous case left at that name, whether a file, a link
        // or a folder.
        fs::remove_all(testFile);
        // A folder with a file in it in the test file's place is left as it is, whoever runs the
        // test: nothing is written there.
        if (c.blockTestFile) {
            // A non-empty folder where the test file goes makes the write fail with
            // DESTINATION_NOT_WRITABLE. The folder and its file must survive.
            fs::create_directory(testFile);
            std::ofstream(testFile / "kept.txt") << "kept";
        }
        fs::remove_all(lib_ / "Registry");
        if (*c.registry) {
            fs::create_directories(lib_ / "Registry");
            std::ofstream(lib_ / "Registry" / "CurrentUser.txt") << c.registry;
        }
        ASSERT_TRUE(Load()) << c.name;
        // stderr is captured to find the library's line saying the folder was left alone.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Initialize(c.libVersion), c.code) << c.name;
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(LastError(), c.lastError) << c.name;
        // The test file's name is in use after initialise only when it was the blocking folder.
        // Otherwise the library leaves no test file behind.
        EXPECT_EQ(fs::exists(testFile), c.blockTestFile) << c.name;
        if (c.blockTestFile) {
            EXPECT_EQ(planted::readAll((testFile / "kept.txt").string()), "kept") << c.name;
            EXPECT_NE(said.find(planted::kFolderLeftLine), std::string::npos) << c.name << ": " << said;
        }
        // Initialize must not leave the process in another folder, whether it succeeds or fails.
        EXPECT_EQ(CurrentFolder(), game_.string()) << c.name;
        Bind<PFN_omdll_ShutDown>("omdll_ShutDown")();
        // Unloading between cases makes each Initialize start in a newly loaded library.
        Unload();
        fs::remove_all(testFile);
    }
}

// An empty folder at the test file's name (left by a tool, or by a test file made a folder) holds
// nothing of anyone's: it goes, and the library starts as in a clean folder.
TEST_F(LibraryHarness, AnEmptyFolderAtTheWritabilityTestFileIsCleared) {
    const fs::path testFile = lib_ / "TestDestinationReadibility.txt";
    fs::remove_all(testFile);
    fs::create_directory(testFile);
    ASSERT_TRUE(Load());
    EXPECT_EQ(Initialize(6), OM_ERROR_CODE_NONE) << LastError();
    EXPECT_EQ(LastError(), kNoErrorText);
    // symlink_status makes a link at the name count as well. Nothing at all may remain there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(testFile)));
    Bind<PFN_omdll_ShutDown>("omdll_ShutDown")();
    Unload();
}

TEST_F(LibraryHarness, ALinkAtTheWritabilityTestFileIsNeverFollowed) {
    const fs::path testFile = lib_ / "TestDestinationReadibility.txt";
    const fs::path outside = game_ / "outside.txt";
    const struct {
        const char* name;
        bool dangling;  // the link points at a file not there yet (it must not be made)
    } cases[] = {{"a link at a file", false}, {"a dangling link", true}};
    for (const auto& c : cases) {
        fs::remove(outside);
        if (!c.dangling) std::ofstream(outside) << "kept";
        fs::remove_all(testFile);
        // For the dangling case, outside.txt was just removed, so the link points at nothing.
        fs::create_symlink(outside, testFile);
        ASSERT_TRUE(Load()) << c.name;
        EXPECT_EQ(Initialize(6), OM_ERROR_CODE_NONE) << c.name << ": " << LastError();
        // The library must neither create the link's target nor overwrite it.
        EXPECT_EQ(fs::exists(outside), !c.dangling) << c.name;
        if (!c.dangling) {
            std::ifstream in(outside);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text, "kept") << c.name;
        }
        // The link was taken away with the test file, never what it pointed at.
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(testFile))) << c.name;
        Bind<PFN_omdll_ShutDown>("omdll_ShutDown")();
        Unload();
    }
    fs::remove(outside);
}

TEST_F(LibraryHarness, EveryExportLeavesTheGameFolderAsItFoundIt) {
    // The menu fixture gives enter and draw a session to work on.
    PutMenuData();
    ASSERT_TRUE(Load()) << dlerror();
    uint8_t palette[OM_PALETTE_BYTES] = {};
    // 64 x 48 pixels of 32 bits each, so the pitch passed below is 64 * 4 = 256 bytes per row.
    std::vector<uint32_t> buffer(64 * 48);
    const struct {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"version text", [&] { Bind<PFN_omdll_GetDLLVersionAsString>("omdll_GetDLLVersionAsString")(); }},
        {"version number", [&] { Bind<PFN_omdll_GetDLLVersionAsInt>("omdll_GetDLLVersionAsInt")(); }},
        {"initialize", [&] { EXPECT_EQ(Initialize(6), OM_ERROR_CODE_NONE); }},
        {"enter", [&] { Bind<PFN_omdll_EnterMenuSession>("omdll_EnterMenuSession")(1, 64, 48); }},
        {"draw",
         [&] {
             Bind<PFN_omdll_DrawNextFrameIntoBuffer>("omdll_DrawNextFrameIntoBuffer")(
                 buffer.data(), 64 * 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_MINIMAL, 0, 0);
         }},
        {"rect count", [&] { Bind<PFN_omdll_GetNumberOfRectsToUpdate>("omdll_GetNumberOfRectsToUpdate")(); }},
        {"rect", [&] { Bind<PFN_omdll_GetUpdateRect>("omdll_GetUpdateRect")(0); }},
        {"message", [&] { Bind<PFN_omdll_HandleWindowsMessage>("omdll_HandleWindowsMessage")(nullptr, WM_MOUSEMOVE, 0, 0); }},
        {"palette", [&] { Bind<PFN_omdll_SetPalette>("omdll_SetPalette")(palette); }},
        {"string", [&] { Bind<PFN_omdll_GetValueAsString>("omdll_GetValueAsString")("Colour", "red"); }},
        {"int", [&] { EXPECT_EQ(Bind<PFN_omdll_GetValueAsInt>("omdll_GetValueAsInt")("Speed", 5), 5); }},
        {"float", [&] { Bind<PFN_omdll_GetValueAsFloat>("omdll_GetValueAsFloat")("Speed", 2.5f); }},
        {"complete", [&] { Bind<PFN_omdll_IsTheMenuSessionComplete>("omdll_IsTheMenuSessionComplete")(); }},
        {"update", [&] { EXPECT_EQ(Bind<PFN_omdll_IsASystemUpdateRequired>("omdll_IsASystemUpdateRequired")(), 0); }},
        {"last error", [&] { LastError(); }},
        {"shut down", [&] { Bind<PFN_omdll_ShutDown>("omdll_ShutDown")(); }},
    };
    // The calls run in the listed order, each in the state the previous one left: initialise comes
    // before enter, and shut-down is last. After each call the current folder must still be the
    // game's.
    for (const auto& c : cases) {
        c.call();
        EXPECT_EQ(CurrentFolder(), game_.string()) << c.name;
    }
}

// A settings list file as the library writes it (tabs, CR LF), with name-value pairs.
std::string NameValueFile(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    // Item Count must equal the number of pairs. For example, two pairs give "Item Count=2"
    // followed by two CNameValuePair blocks.
    std::string text = "CNameValuePairList\r\n{\r\n\tName Value Pair List=Array\r\n\t{\r\n\t\tItem Count=" +
                       std::to_string(pairs.size()) + "\r\n";
    for (const auto& [name, value] : pairs)
        text += std::string("\t\tName Value Pair=CNameValuePair\r\n\t\t{\r\n\t\t\tName=") + name +
                "\r\n\t\t\tValue=" + value + "\r\n\t\t}\r\n";
    return text + "\t}\r\n}\r\n";
}

TEST_F(LibraryHarness, InitializeShutDownInitializeInOneProcess) {
    // A pack in the library's Kelvane folder gives Speed 1 and a setting of its own, Kelvane Only
    // 4.
    fs::create_directories(lib_ / "Kelvane");
    WriteFile(lib_ / "Kelvane" / "Base.zip",
              OneEntryPack("Resources/Kelvane.nameval.txt", NameValueFile({{"Speed", "1"}, {"Kelvane Only", "4"}})));
    // The game's channel (7) has its pack only in the shared folder: start-up copies it over, as it
    // is signed with the key of the library folder's "UpdateKey.txt". The pack holds the settings
    // Speed 2 and Depth 20.
    const fs::path sharedChannel = lib_ / "Program Files" / "Ombrisk" / "Channels" / "7" / "Channel.dat";
    // Signed test data from the build. Channel.dat travels with its .sig file and the library
    // folder gets the matching key.
    const fs::path signedData = PELMO_UPDATE_TEST_DATA;
    fs::create_directories(sharedChannel.parent_path());
    fs::copy_file(signedData / "harness" / "Channel.dat", sharedChannel);
    fs::copy_file(signedData / "harness" / "Channel.dat.sig", sharedChannel.string() + ".sig");
    fs::copy_file(signedData / "UpdateKey.txt", lib_ / "UpdateKey.txt");
    ASSERT_TRUE(Load()) << dlerror();
    auto shutDown = Bind<PFN_omdll_ShutDown>("omdll_ShutDown");
    auto getInt = Bind<PFN_omdll_GetValueAsInt>("omdll_GetValueAsInt");
    // Three lives share one loaded library. Life 1 writes Speed 5, so a value kept from the
    // previous life would show.
    for (int life = 0; life < 3; ++life) {
        // Each life has its own game pack; shut-down released the lists read from the last one.
        WriteFile(lib_ / "Application.dat",
                  OneEntryPack("Resources/Application.nameval.txt", NameValueFile({{"Speed", life == 1 ? "5" : "3"}})));
        EXPECT_EQ(Initialize(6), OM_ERROR_CODE_NONE) << "life " << life;
        EXPECT_EQ(LastError(), kNoErrorText) << "life " << life;
        EXPECT_TRUE(fs::exists(lib_ / "Channel.dat")) << "life " << life;
        EXPECT_TRUE(fs::exists(lib_ / "Channel.dat.sig")) << "life " << life;
        // Speed comes from Application.dat (3 or 5), not from the Kelvane pack's 1 or the
        // channel's 2. Depth is asked for as "depth", so names match regardless of case.
        EXPECT_EQ(getInt("Speed", 11), life == 1 ? 5 : 3) << "life " << life;
        EXPECT_EQ(getInt("depth", 11), 20) << "life " << life;
        EXPECT_EQ(getInt("Kelvane Only", 11), 4) << "life " << life;
        // A name found in no list returns the default given.
        EXPECT_EQ(getInt("Absent", 11), 11) << "life " << life;
        shutDown();
    }
    // Initialising twice without a shut-down in between runs the steps again.
    EXPECT_EQ(Initialize(6), OM_ERROR_CODE_NONE);
    EXPECT_EQ(Initialize(6), OM_ERROR_CODE_NONE);
    // Speed 3 comes from life 2's pack, which is still on disk.
    EXPECT_EQ(getInt("Speed", 11), 3);
    shutDown();
}

// The library's settings, registry values and packs are its own folder's however the game named
// the file it loaded.
TEST_F(LibraryHarness, ALibraryLoadedByARelativePathReadsItsOwnFolder) {
    WriteFile(lib_ / "Application.dat",
              OneEntryPack("Resources/Application.nameval.txt", NameValueFile({{"Speed", "3"}})));
    const struct {
        const char* name;
        bool relative;
        const char* registry;
        int16_t code;
    } cases[] = {
        {"absolute path", false, "", OM_ERROR_CODE_NONE},
        {"relative path", true, "", OM_ERROR_CODE_NONE},
        {"absolute path, forced failure", false, "SOFTWARE\\Ombrisk\\\tDebugMode\tdword\t2\n",
         OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL},
        {"relative path, forced failure", true, "SOFTWARE\\Ombrisk\\\tDebugMode\tdword\t2\n",
         OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL},
    };
    for (const auto& c : cases) {
        fs::remove_all(lib_ / "Registry");
        if (*c.registry) {
            fs::create_directories(lib_ / "Registry");
            std::ofstream(lib_ / "Registry" / "CurrentUser.txt") << c.registry;
        }
        // LoadRelative opens the library by a path relative to the game folder. The library must
        // still find Application.dat and Registry in its own folder.
        ASSERT_TRUE(c.relative ? LoadRelative() : Load()) << c.name << ": " << dlerror();
        EXPECT_EQ(Initialize(6), c.code) << c.name;
        // Values are checked only after a successful start.
        if (c.code == OM_ERROR_CODE_NONE)
            EXPECT_EQ(Bind<PFN_omdll_GetValueAsInt>("omdll_GetValueAsInt")("Speed", 11), 3) << c.name;
        EXPECT_EQ(CurrentFolder(), game_.string()) << c.name;
        Bind<PFN_omdll_ShutDown>("omdll_ShutDown")();
        Unload();
    }
}

// Misuse is reported and the game goes on: a menu session asked for before omdll_Initialize, or
// after one that failed, is refused with code 5 and the session counts as complete.
TEST_F(LibraryHarness, AMenuSessionEnteredWithoutASuccessfulInitialiseIsRefused) {
    PutMenuData();
    ASSERT_TRUE(Load()) << dlerror();
    auto enter = Bind<PFN_omdll_EnterMenuSession>("omdll_EnterMenuSession");
    auto complete = Bind<PFN_omdll_IsTheMenuSessionComplete>("omdll_IsTheMenuSessionComplete");
    auto shutDown = Bind<PFN_omdll_ShutDown>("omdll_ShutDown");
    std::vector<uint32_t> buffer(64 * 48);
    const struct {
        const char* name;
        int32_t libVersion;  // 0: no omdll_Initialize
        const char* registry;
        int16_t initCode;
        int16_t enterCode;
    } cases[] = {
        {"before initialise", 0, "", 0, OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL},
        {"after an old interface", 5, "", OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL,
         OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL},
        {"after a forced failure", 6, "SOFTWARE\\Ombrisk\\\tDebugMode\tdword\t2\n",
         OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL, OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL},
        {"after a shut-down", -1, "", 0, OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL},
        {"after a good initialise", 6, "", OM_ERROR_CODE_NONE, OM_ERROR_CODE_NONE},
    };
    for (const auto& c : cases) {
        fs::remove_all(lib_ / "Registry");
        if (*c.registry) {
            fs::create_directories(lib_ / "Registry");
            std::ofstream(lib_ / "Registry" / "CurrentUser.txt") << c.registry;
        }
        if (c.libVersion > 0) EXPECT_EQ(Initialize(c.libVersion), c.initCode) << c.name;
        // A negative version means a good initialise followed by a shut-down, so enter meets a
        // library that was started and then stopped.
        if (c.libVersion < 0) {
            EXPECT_EQ(Initialize(6), OM_ERROR_CODE_NONE) << c.name;
            shutDown();
        }
        EXPECT_EQ(enter(OM_MENU_TYPE_REFERRAL, 64, 48), c.enterCode) << c.name;
        Bind<PFN_omdll_DrawNextFrameIntoBuffer>("omdll_DrawNextFrameIntoBuffer")(
            buffer.data(), 64 * 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL, 1, 0);
        // A refused session counts as complete (1) even after a drawn frame. A session that was
        // entered is still running after one frame.
        EXPECT_EQ(complete(), c.enterCode == OM_ERROR_CODE_NONE ? 0 : 1) << c.name;
        EXPECT_EQ(CurrentFolder(), game_.string()) << c.name;
    }
    // The last case leaves a started library with a session open, and this shut-down ends it.
    shutDown();
}

// Every export called out of order is reported and answered; none ends the game.
TEST_F(LibraryHarness, EveryExportCalledWithoutASuccessfulInitialiseLetsTheGameGoOn) {
    PutMenuData();
    ASSERT_TRUE(Load()) << dlerror();
    uint8_t palette[OM_PALETTE_BYTES] = {};
    std::vector<uint32_t> buffer(64 * 48);
    const struct {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"enter", [&] {
             EXPECT_EQ(Bind<PFN_omdll_EnterMenuSession>("omdll_EnterMenuSession")(1, 64, 48),
                       OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL);
         }},
        {"draw",
         [&] {
             Bind<PFN_omdll_DrawNextFrameIntoBuffer>("omdll_DrawNextFrameIntoBuffer")(
                 buffer.data(), 64 * 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL, 0, 1);
         }},
        {"rect count", [&] { EXPECT_EQ(Bind<PFN_omdll_GetNumberOfRectsToUpdate>("omdll_GetNumberOfRectsToUpdate")(), 0); }},
        {"rect", [&] { EXPECT_EQ(Bind<PFN_omdll_GetUpdateRect>("omdll_GetUpdateRect")(0).right, 1); }},
        {"message",
         [&] { EXPECT_EQ(Bind<PFN_omdll_HandleWindowsMessage>("omdll_HandleWindowsMessage")(nullptr, WM_CLOSE, 0, 0), 0); }},
        {"palette", [&] { Bind<PFN_omdll_SetPalette>("omdll_SetPalette")(palette); }},
        {"string", [&] { EXPECT_STREQ(Bind<PFN_omdll_GetValueAsString>("omdll_GetValueAsString")("Colour", "red"), "red"); }},
        {"int", [&] { EXPECT_EQ(Bind<PFN_omdll_GetValueAsInt>("omdll_GetValueAsInt")("Speed", 5), 5); }},
        {"float", [&] { EXPECT_EQ(Bind<PFN_omdll_GetValueAsFloat>("omdll_GetValueAsFloat")("Speed", 2.5f), 2.5f); }},
        {"complete", [&] { EXPECT_EQ(Bind<PFN_omdll_IsTheMenuSessionComplete>("omdll_IsTheMenuSessionComplete")(), 1); }},
        {"update", [&] { EXPECT_EQ(Bind<PFN_omdll_IsASystemUpdateRequired>("omdll_IsASystemUpdateRequired")(), 0); }},
        {"last error", [&] { LastError(); }},
        {"shut down", [&] { Bind<PFN_omdll_ShutDown>("omdll_ShutDown")(); }},
    };
    // The states run in order on one loaded library. Each starts where the previous state's calls,
    // ending in shut-down, left it.
    const struct {
        const char* name;
        std::function<void()> before;
    } states[] = {
        {"before initialise", [] {}},
        {"after an old interface", [&] { EXPECT_EQ(Initialize(5), OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL); }},
        {"after a forced failure",
         [&] {
             fs::create_directories(lib_ / "Registry");
             std::ofstream(lib_ / "Registry" / "CurrentUser.txt") << "SOFTWARE\\Ombrisk\\\tDebugMode\tdword\t2\n";
             EXPECT_EQ(Initialize(6), OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL);
             // The registry file is removed at once so that later states start without the forced
             // failure.
             fs::remove_all(lib_ / "Registry");
         }},
        {"after a shut-down",
         [&] {
             EXPECT_EQ(Initialize(6), OM_ERROR_CODE_NONE);
             Bind<PFN_omdll_ShutDown>("omdll_ShutDown")();
         }},
    };
    // Every call runs in every state, and after each the current folder must still be the game's.
    for (const auto& state : states) {
        state.before();
        for (const auto& c : calls) {
            c.call();
            EXPECT_EQ(CurrentFolder(), game_.string()) << state.name << ": " << c.name;
        }
    }
}

// Values asked for before the library was started come from no list; the lists read at start-up
// answer every later query.
TEST_F(LibraryHarness, ValuesAskedBeforeInitialiseDoNotHideTheStartedLibrarysValues) {
    WriteFile(lib_ / "Application.dat",
              OneEntryPack("Resources/Application.nameval.txt", NameValueFile({{"Speed", "3"}})));
    // The executable's folder holds no lists; the library folder's are the ones that count.
    ASSERT_TRUE(Load()) << dlerror();
    auto getInt = Bind<PFN_omdll_GetValueAsInt>("omdll_GetValueAsInt");
    // Before Initialize no list has been read, so the default comes back even though
    // Application.dat holds Speed 3.
    EXPECT_EQ(getInt("Speed", 11), 11) << "before initialise";
    ASSERT_EQ(Initialize(6), OM_ERROR_CODE_NONE);
    EXPECT_EQ(getInt("Speed", 11), 3) << "after initialise";
    // The string getter finds "Speed" when asked for "speed" and returns its text.
    EXPECT_STREQ(Bind<PFN_omdll_GetValueAsString>("omdll_GetValueAsString")("speed", "none"), "3");
    Bind<PFN_omdll_ShutDown>("omdll_ShutDown")();
}

TEST_F(LibraryHarness, ALoadAfterAnUnloadStartsFromFreshState) {
    ASSERT_TRUE(Load()) << dlerror();
    // Version 5 is refused, and an error text is recorded.
    EXPECT_EQ(Initialize(5), OM_ERROR_CODE_PROBLEM_INITIALIZING_DLL);
    EXPECT_NE(LastError(), kNoErrorText);
    Unload();
    ASSERT_TRUE(Load()) << dlerror();
    // After dlclose and a new dlopen, the error recorded by the first load is no longer reported.
    EXPECT_EQ(LastError(), kNoErrorText);
}

}  // namespace

// The binding tests' scratch folders, stand-in library control and update signing.
#include "tests/lib/BindingFixture.h"

#include <openssl/evp.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "api/OmbriskApi.h"
#include "lib/UpdateFiles.h"
#include "lib/UpdateInstall.h"
#include "lib/om_apifunctions.h"
#include "platform/MessageBox.h"
#include "tests/ProcessThreads.h"

namespace {

// A fixed test key, so signatures are reproducible.
const uint8_t kTestPrivateKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                     17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// A new Ed25519 key is built from the fixed bytes on each call, and every caller frees it.
EVP_PKEY* testKey() {
    return EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, kTestPrivateKey, sizeof kTestPrivateKey);
}

}  // namespace

// The build supplies FAKE_OMBRISK_DIR; installLibrary copies the ".so" file's bytes under the name
// "Ombrisk.dll".
std::string fakeLibraryPath(const std::string& name) { return std::string(FAKE_OMBRISK_DIR) + "/" + name + ".so"; }

// A file that cannot be opened reads as an empty vector.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The trunc flag replaces any earlier contents; the result is false if opening or writing failed.
bool writeAll(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

void makeFolder(const std::string& path) { std::filesystem::create_directories(path); }

// Each of the 32 public-key bytes becomes two lowercase hex digits, so the result is 64
// characters. The buffer two holds those digits plus the terminator. If extracting the key fails,
// the loop never runs and the string stays empty.
std::string testPublicKeyHex() {
    EVP_PKEY* key = testKey();
    uint8_t pub[32];
    size_t len = sizeof pub;
    const bool ok = EVP_PKEY_get_raw_public_key(key, pub, &len) == 1;
    EVP_PKEY_free(key);
    std::string hex;
    char two[3];
    for (size_t i = 0; ok && i < len; ++i) {
        std::snprintf(two, sizeof two, "%02x", pub[i]);
        hex += two;
    }
    return hex;
}

// Ed25519 takes no digest, so the digest argument is null and the whole message is signed in one
// call. The signature is 64 bytes. If signing fails, the result is an empty vector, so stage
// writes an empty ".sig" file.
std::vector<uint8_t> signWithTestKey(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> sig(64);
    size_t len = sig.size();
    EVP_PKEY* key = testKey();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
              EVP_DigestSign(ctx, sig.data(), &len, data.data(), data.size()) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    if (!ok) sig.clear();
    return sig;
}

void BindingTest::SetUp() {
    // The runtime threads are started before the snapshot is taken, so waitForTheCasesWorkers
    // never counts them as threads the case started.
    startRuntimeThreads();
    threadsBefore_ = threadsOfThisProcess();
    // mkdtemp replaces the X's in place, so the pattern then holds the unique folder's path.
    char pattern[] = "/tmp/pelmo_binding_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = std::string(pattern) + "/";
    lib_ = root_ + "Ombrisk/";
    makeFolder(lib_);
    ombinding::resetForTesting();
    ombinding::setExecutableFolderForTesting(root_);
    ombinding::setFileOps(nullptr);

    // The binding is given the public half of the test key, so files signed by signWithTestKey
    // pass its check.
    EVP_PKEY* key = testKey();
    uint8_t pub[32];
    size_t len = sizeof pub;
    ASSERT_EQ(EVP_PKEY_get_raw_public_key(key, pub, &len), 1);
    EVP_PKEY_free(key);
    ombinding::setUpdatePublicKey(pub);

    // The address of control_ is passed through the environment in hex; 32 characters leave room
    // for 16 digits and the terminator.
    char address[32];
    std::snprintf(address, sizeof address, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&control_)));
    setenv(kFakeControlVariable, address, 1);
    // Each message box is recorded in boxes_ and answered IDOK, with a null text or caption stored
    // as an empty string.
    platform::setMessageBoxHook([this](const char* text, const char* caption, UINT) {
        boxes_.push_back({text ? text : "", caption ? caption : ""});
        return IDOK;
    });
}

// The loop checks every 5 ms, for at most 300 seconds, for threads whose ids were not present at
// SetUp. Each thread still left is reported with its name, read from /proc.
void BindingTest::waitForTheCasesWorkers() {
    std::set<std::string> left;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(300);;) {
        left.clear();
        for (const std::string& id : threadsOfThisProcess())
            if (!threadsBefore_.contains(id)) left.insert(id);
        if (left.empty() || std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const std::string& id : left) {
        std::ifstream comm("/proc/self/task/" + id + "/comm");
        std::string name;
        std::getline(comm, name);
        ADD_FAILURE() << "a thread the case started still runs: " << id << " (" << name << ")";
    }
}

void BindingTest::TearDown() {
    // The binding is reset and the hooks and environment are cleared before waiting for the
    // workers. The folder is removed last, with the error_code form so that a failed removal does
    // not throw.
    ombinding::resetForTesting();
    ombinding::setExecutableFolderForTesting("");
    ombinding::setFileOps(nullptr);
    ombinding::setUpdatePublicKey(nullptr);
    platform::setMessageBoxHook(nullptr);
    unsetenv(kFakeControlVariable);
    waitForTheCasesWorkers();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void BindingTest::installLibrary(const std::string& fakeName) {
    ASSERT_TRUE(writeAll(lib_ + "Ombrisk.dll", readAll(fakeLibraryPath(fakeName)))) << fakeName;
}

void BindingTest::stage(const std::string& name, const std::vector<uint8_t>& data, bool sign) {
    makeFolder(lib_ + "Update");
    ASSERT_TRUE(writeAll(lib_ + "Update/" + name, data));
    if (sign) ASSERT_TRUE(writeAll(lib_ + "Update/" + name + ".sig", signWithTestKey(data)));
}

int16_t BindingTest::initialize() { return OM_Initialize(1234, "Pelmo", 77, 19.95f, 0); }

::testing::AssertionResult BindingTest::enterAVisitThatInstallsTheUpdate(uint32_t* buffer, int32_t pitch) {
    // Both control counts are set before initialize and the menu session. The result reports a
    // start-up code other than none, or the absence of a pending install after the draw.
    control_.completeAfterDraws = 1;
    control_.updateAfterDraws = 1;
    if (const int16_t code = initialize(); code != OM_ERROR_CODE_NONE)
        return ::testing::AssertionFailure() << "the start-up answered " << code;
    OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
    drawThroughSwap(buffer, pitch);
    if (!ombinding::isUpdatePending()) return ::testing::AssertionFailure() << "no install is pending";
    return ::testing::AssertionSuccess();
}

void BindingTest::drawThroughSwap(uint32_t* buffer, int32_t pitch) {
    OM_DrawNextFrameIntoBuffer(buffer, pitch, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
    // A draw that starts no swap is the only draw made.
    if (!ombinding::isSwapping()) return;
    while (ombinding::isSwapping()) {
        // Each swap step waits for the preparation workers to finish their reads before the next
        // draw. The loop ends on the first draw after which isSwapping is false.
        ombinding::waitForUpdatePreparation();
        OM_DrawNextFrameIntoBuffer(buffer, pitch, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
    }
    // The fresh library's first frame, which the swap's last step leaves to the next draw.
    OM_DrawNextFrameIntoBuffer(buffer, pitch, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
}

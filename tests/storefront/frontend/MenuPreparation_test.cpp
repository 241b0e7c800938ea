// The first visit made ready from the game's frames before the click: a visit that comes at any
// point of the preparation still opens its whole page, the same page to the pixel, on the same
// background and with every picture compiled to the byte as a visit with nothing prepared; a
// layout file beside the library is read at the visit as ever; the background and the front
// page's pictures made for the display's size are the visit's, and a visit at another size makes
// its own; a shut-down in the
// middle leaves nothing of it running; and a prepared file damaged before its load is rebuilt by
// that load rather than trusted.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/OmbriskApi.h"
#include "platform/Pointer.h"
#include "storefront/core/os/CHostWindow.h"
#include "storefront/blit/Rect.h"
#include "storefront/forms/CForm.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/FormLookup.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuPreparation.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSessionOpening.h"
#include "storefront/frontend/MenuSessionWindow.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/graphics/ImageFormats/CacheFileWrite.h"
#include "storefront/graphics/ImageFormats/CacheSeal.h"
#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/graphics/Library/CSequenceList.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "storefront/graphics/Proxy/PreparedScales.h"
#include "storefront/object/CResourceListRegistry.h"
#include "storefront/toolkit/input/CMouseState.h"
#include "storefront/toolkit/screen/CScreenWindow.h"
#include "storefront/toolkit/theme/CSkinManager.h"
#include "tests/storefront/frontend/MenuLibraryFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
// A budget every step overruns: each share of the preparation is one step.
constexpr std::chrono::microseconds kOneStep{0};

// Waits, bounded generously, until no compiled picture is being written on a worker.
bool WritesEnded() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (IsCacheFileWriteRunning()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The files the library keeps in its folder's cache whose names end with `ending`.
std::vector<fs::path> CacheFiles(const std::string& ending) {
    std::vector<fs::path> found;
    std::error_code ignored;
    if (!fs::exists("Cache", ignored)) return found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator("Cache", ignored)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name.size() > ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            found.push_back(e.path());
    }
    return found;
}

// The compiled pictures (the display is 16 bits deep), and the background's scaled copies of a size.
std::vector<fs::path> CompiledFiles() { return CacheFiles(".frm16"); }
std::vector<fs::path> ScaledCopies(const char* size) { return CacheFiles(std::string(".frm16.") + size); }

// The menu surface for each display size below: the 1024 x 768 design scaled to the height.
constexpr const char* kSurfaceAt640x480 = "640x480";
constexpr const char* kSurfaceAt800x600 = "800x600";
constexpr const char* kSurfaceAt1280x720 = "960x720";

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The page a visit's first whole frame shows: its pixels, and its windows as they stand and read.
struct Page {
    std::vector<uint32_t> pixels;
    std::vector<std::string> windows;
};

class MenuPreparationTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override {
        End();
        DropMenuPreparation();
        CHostWindow::Instance().m_HostWindow = nullptr;
        platform::stopPointerSource();
    }
    // A fresh library folder (nothing compiled), its library started as the game starts it.
    void Fresh() {
        // The data set the build ships: its pictures come with their sheets, which the preparation
        // compiles (a picture without one is compiled by its load, from its source).
        const fs::path shipped = PELMO_GENERATED_LIBRARY;
        folder_ = std::make_unique<MenuLibraryFolder>(MenuLibraryFolder::ScratchForThisTest(), shipped,
                                                      PELMO_TEXT_FACE, MenuLibraryFolder::AsShipped(shipped));
        GetKelvaneState().SetSetUp(true);
        DropMenuPreparation();
    }
    void End() {
        ReleaseMenuSession();
        GetKelvaneState().SetSetUp(false);
        ASSERT_TRUE(WritesEnded());
        folder_.reset();
    }
    // The library shut down and started again over the same folder, as a game started again:
    // nothing loaded or prepared, the folder's files as the last life left them.
    static void StartedAgain() {
        DropMenuPreparation();
        ReleaseMenuSession();
        ASSERT_TRUE(WritesEnded());
        GetResourceListRegistry().RelocateAll();
        GetKelvaneState().SetFirstSetUpPending(true);
    }
    // Takes `shares` one-step shares of the preparation for a display of that size (or all of it
    // when negative, bounded generously by the clock: shares meanwhile only look at the writes on
    // their workers); the shares that said more was left.
    static int Prepare(int shares, int32_t width = kWidth, int32_t height = kHeight) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int more = 0;
        for (int i = 0; shares < 0 || i < shares; ++i) {
            if (!ContinueMenuPreparation(kOneStep, width, height)) break;
            ++more;
            if (shares < 0 && std::chrono::steady_clock::now() > deadline) break;
        }
        return more;
    }
    // The visit as the game makes it at a display of that size: the opening over frames, then one
    // whole frame; `background` receives the pixels of the background it shows (the page's other
    // parts move with the clock). True when the page opened whole (the session open on its page,
    // every picture of the library loaded).
    static bool Visit(std::vector<uint32_t>* background = nullptr, int32_t width = kWidth, int32_t height = kHeight,
                      Page* page = nullptr) {
        StartMenuSession(OM_MENU_TYPE_REFERRAL, width, height);
        std::vector<uint32_t> buffer(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        for (int frames = 0; IsMenuSessionOpening() && frames < 100000; ++frames)
            DrawMenuFrame(buffer.data(), width * 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_MINIMAL, true, false);
        // The pointer's picture moves with the clock: the page is taken without it.
        if (page != nullptr) CMouseState::Instance().SetCursorVisible(false);
        DrawMenuFrame(buffer.data(), width * 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL, true, false);
        if (page != nullptr) {
            page->pixels.clear();
            for (uint32_t p : buffer) page->pixels.push_back(p & 0xFFFFFFu);
            page->windows.clear();
            if (const CScreenWindow* desktop = MenuSurface::Instance().GetDesktop()) Describe(desktop, page->windows);
        }
        bool whole = GetKelvaneState().IsSessionActive() && !IsMenuSessionOpening() && GetFormWindow() != nullptr &&
                     GetFormWindow()->GetCurrentPage() != nullptr;
        CFrameLibrary& frames = GetFrameLibrary();
        for (uint32_t i = 0; i < frames.GetCount(); ++i) whole = whole && frames.IsItemLoaded(i);
        if (background != nullptr) *background = BackgroundPixels();
        GetKelvaneState().EndMenuSession();
        TickMenuDesktop(kMenuClosingTick);
        return whole;
    }
    // Each window under `window`, depth first: where it stands and what it says.
    static void Describe(const CJWindow* window, std::vector<std::string>& out) {
        for (const CJWindow* child = window->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
            const Rect& r = child->GetScreenRect();
            out.push_back(std::to_string(r.x1) + "," + std::to_string(r.y1) + " " + std::to_string(r.Width()) + "x" +
                          std::to_string(r.Height()) + " " + child->GetText());
            Describe(child, out);
        }
    }
    // The session's background as drawn: the picture scaled to the desktop's size.
    static std::vector<uint32_t> BackgroundPixels() {
        std::vector<uint32_t> pixels;
        const CScreenWindow* desktop = MenuSurface::Instance().GetDesktop();
        const CFrameInterface* shown = desktop ? MenuBackground(desktop->GetWidth(), desktop->GetHeight()) : nullptr;
        if (shown == nullptr) return pixels;
        for (uint32_t y = 0; y < shown->GetHeight(); ++y)
            for (uint32_t x = 0; x < shown->GetWidth(); ++x)
                pixels.push_back(shown->GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
        return pixels;
    }
    // The compiled pictures and the background as a visit with nothing prepared leaves and shows
    // them.
    std::map<std::string, std::vector<uint8_t>> UnpreparedPictures(std::vector<uint32_t>* background = nullptr,
                                                                   int32_t width = kWidth, int32_t height = kHeight,
                                                                   Page* page = nullptr) {
        (void)Visit(background, width, height, page);
        std::map<std::string, std::vector<uint8_t>> pictures = CompiledPictures();
        End();
        Fresh();
        return pictures;
    }
    static std::map<std::string, std::vector<uint8_t>> CompiledPictures() {
        std::map<std::string, std::vector<uint8_t>> pictures;
        for (const fs::path& file : CompiledFiles()) pictures[file.generic_string()] = ReadAll(file);
        return pictures;
    }
    std::unique_ptr<MenuLibraryFolder> folder_;
};

// Differing pixels of two pictures.
size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return a.size() + b.size();
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) ++n;
    return n;
}

// Whatever share of the preparation stood done at the click (part of a picture's decoding or its
// write, the background's scaling under way, all of it), the visit opens its whole page with every
// picture loaded, on the background a visit with nothing prepared shows, and leaves every picture
// compiled, whole, and the same as that visit compiles it.
TEST_F(MenuPreparationTest, AVisitAtAnyPointOfThePreparationShowsTheWholePage) {
    std::vector<uint32_t> unpreparedBackground;
    Page unpreparedPage;
    const auto unprepared = UnpreparedPictures(&unpreparedBackground, kWidth, kHeight, &unpreparedPage);
    ASSERT_FALSE(unpreparedPage.windows.empty());
    const size_t compiledByTheVisit = unprepared.size();
    ASSERT_GT(compiledByTheVisit, 0u);
    const int everyShare = Prepare(-1);
    ASSERT_GT(everyShare, 40);
    EXPECT_FALSE(ContinueMenuPreparation(kOneStep, kWidth, kHeight));
    EXPECT_EQ(CompiledFiles().size(), compiledByTheVisit);
    End();

    // Shares counted in one-step shares (none: the visit as with nothing prepared; the first ones
    // set the session up and load its lists);
    // -4: until the layout form's copy is made; -2: until a compiled picture is being written on
    // its worker; -3: until the background's scaling is under way; -1: all of it.
    for (int shares : {0, 1, 2, 5, -4, 40, -2, -3, -1}) {
        Fresh();
        if (shares == -4) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!HasPreparedListFormCopy() && std::chrono::steady_clock::now() < deadline)
                ASSERT_TRUE(ContinueMenuPreparation(kOneStep, kWidth, kHeight));
            EXPECT_FALSE(GetKelvaneState().IsFirstSetUpPending());
        } else if (shares == -2) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!IsCacheFileWriteRunning() && std::chrono::steady_clock::now() < deadline)
                ASSERT_TRUE(ContinueMenuPreparation(kOneStep, kWidth, kHeight));
        } else if (shares == -3) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (GetMenuPreparationProgress() < GetFrameLibrary().GetCount() &&
                   std::chrono::steady_clock::now() < deadline)
                ASSERT_TRUE(ContinueMenuPreparation(kOneStep, kWidth, kHeight));
            EXPECT_EQ(Prepare(4), 4);
        } else if (shares >= 0) {
            EXPECT_EQ(Prepare(shares), shares);
        } else {
            (void)Prepare(shares);
            EXPECT_FALSE(ContinueMenuPreparation(kOneStep, kWidth, kHeight));
            // The front page's game pictures wait at their buttons' size.
            EXPECT_GT(CountPreparedScaledCopies(), 0u);
        }
        std::vector<uint32_t> background;
        Page page;
        EXPECT_TRUE(Visit(&background, kWidth, kHeight, &page)) << shares << " shares";
        EXPECT_EQ(Differing(background, unpreparedBackground), 0u) << shares << " shares";
        // The page itself, to the pixel and to each window's place and text.
        EXPECT_EQ(Differing(page.pixels, unpreparedPage.pixels), 0u) << shares << " shares";
        EXPECT_EQ(page.windows, unpreparedPage.windows) << shares << " shares";
        // A copy made ahead serves one visit, and the visit took every picture scaled for it.
        EXPECT_FALSE(HasPreparedListFormCopy()) << shares << " shares";
        EXPECT_EQ(CountPreparedScaledCopies(), 0u) << shares << " shares";
        ASSERT_TRUE(WritesEnded());
        const std::vector<fs::path> compiled = CompiledFiles();
        EXPECT_EQ(compiled.size(), compiledByTheVisit) << shares << " shares";
        // Made as the visit would have made them, to the byte.
        EXPECT_TRUE(CompiledPictures() == unprepared) << shares << " shares";
        for (const fs::path& file : compiled) {
            const std::vector<uint8_t> bytes = ReadAll(file);
            EXPECT_EQ(CheckCacheSeal(bytes.data(), static_cast<uint32_t>(bytes.size())), CacheSeal::Whole)
                << file << ", " << shares << " shares";
        }
        // The visit left everything made: the preparation after it finds nothing to do.
        EXPECT_FALSE(ContinueMenuPreparation(kOneStep, kWidth, kHeight)) << shares << " shares";
        End();
    }
}

// What the opening reads from the lists (every font, the cursor's sequences, the window's skin,
// the catalogue's records and every game's) is loaded by the whole preparation, so the click loads
// none of it.
TEST_F(MenuPreparationTest, TheWholePreparationLoadsWhatTheOpeningReads) {
    (void)Prepare(-1);
    ASSERT_FALSE(ContinueMenuPreparation(kOneStep, kWidth, kHeight));
    const struct {
        CResourceListBase& list;
        const char* entry;  // null: every entry
    } read[] = {
        {GetFontLibrary(), nullptr},
        {GetSequenceList(), kMenuPointerSequence},
        {GetSequenceList(), kMenuTextSequence},
        {GetSequenceList(), kMenuFingerSequence},
        {GetSkinManager(), kMenuSessionTheme},
        {GetManagerInformationFiles(), "OMManagerData"},
        {GetApplicationListFiles(), "Main"},
        {GetGameInformationFiles(), nullptr},
    };
    for (const auto& r : read) {
        CRefString title;
        r.list.GetTitle(title);
        const std::string name = std::string(title.c_str()) + (r.entry ? std::string(" ") + r.entry : "");
        ASSERT_GT(r.list.GetCount(), 0u) << name;
        if (r.entry == nullptr) {
            for (uint32_t i = 0; i < r.list.GetCount(); ++i) EXPECT_TRUE(r.list.IsItemLoaded(i)) << name << " " << i;
        } else {
            const int32_t i = r.list.FindIndexByName(CRefString(r.entry), -1);
            ASSERT_GE(i, 0) << name;
            EXPECT_TRUE(r.list.IsItemLoaded(static_cast<uint32_t>(i))) << name;
        }
    }
}

// The background is made ahead at the size the display gives the visit's menu, and that copy is
// the one the visit shows. A visit at a size the preparation was not told of (the display changed
// since) scales its own, the same as with nothing prepared; told of the new size, the
// preparation makes the background again at it, and a second call at that size has nothing to do.
TEST_F(MenuPreparationTest, TheBackgroundIsMadeForTheDisplaySizeAndAgainForAnother) {
    std::vector<uint32_t> unpreparedWideBackground;
    Page unpreparedWidePage;
    (void)UnpreparedPictures(&unpreparedWideBackground, 800, 600, &unpreparedWidePage);
    ASSERT_TRUE(ScaledCopies(kSurfaceAt640x480).empty());

    (void)Prepare(-1);
    ASSERT_TRUE(WritesEnded());
    EXPECT_EQ(ScaledCopies(kSurfaceAt640x480).size(), 1u);
    // Kept by the preparation: the visit's background is that very copy, not one scaled again.
    const CFrameInterface* kept = MenuBackground(kWidth, kHeight);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetWidth(), 640u);
    EXPECT_TRUE(ScaledCopies(kSurfaceAt800x600).empty());

    // The display grew since: the visit takes the full path, its own scaling at its own size, for
    // the background as for the front page's pictures (those made for the smaller page wait).
    std::vector<uint32_t> background;
    const size_t scaledAhead = CountPreparedScaledCopies();
    ASSERT_GT(scaledAhead, 0u);
    Page page;
    EXPECT_TRUE(Visit(&background, 800, 600, &page));
    EXPECT_EQ(Differing(background, unpreparedWideBackground), 0u);
    EXPECT_EQ(Differing(page.pixels, unpreparedWidePage.pixels), 0u);
    EXPECT_EQ(page.windows, unpreparedWidePage.windows);
    EXPECT_EQ(CountPreparedScaledCopies(), scaledAhead);
    ASSERT_TRUE(WritesEnded());
    EXPECT_EQ(ScaledCopies(kSurfaceAt800x600).size(), 1u);

    // Told of a size, the preparation makes the background for it; again at the same size it has
    // nothing left.
    struct Step {
        int32_t width;
        int32_t height;
        bool makes;
    };
    const Step steps[] = {{1280, 720, true}, {1280, 720, false}, {800, 600, true}, {800, 600, false}};
    for (const Step& step : steps) {
        const int more = Prepare(-1, step.width, step.height);
        EXPECT_EQ(more > 0, step.makes) << step.width << "x" << step.height;
        ASSERT_TRUE(WritesEnded());
    }
    EXPECT_EQ(ScaledCopies(kSurfaceAt1280x720).size(), 1u);
    // Made at 800 x 600 last: the visit at that size shows it.
    const CFrameInterface* wide = MenuBackground(800, 600);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetWidth(), 800u);
    EXPECT_TRUE(Visit(&background, 800, 600));
    EXPECT_EQ(MenuBackground(800, 600), wide);
    EXPECT_EQ(Differing(background, unpreparedWideBackground), 0u);
}

// The library's shut-down in the middle of the preparation: nothing more is prepared, no write of
// it outlives the wait a shut-down's caller may make, and the next life prepares from the start.
TEST_F(MenuPreparationTest, AShutDownInTheMiddleEndsIt) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!HasPreparedListFormCopy() && std::chrono::steady_clock::now() < deadline)
        ASSERT_TRUE(ContinueMenuPreparation(kOneStep, kWidth, kHeight));
    ASSERT_GT(Prepare(3), 0);
    omdll_ShutDown();
    EXPECT_EQ(GetMenuPreparationProgress(), 0u);
    // The copy of the layout form goes with the lists it was made of.
    EXPECT_FALSE(HasPreparedListFormCopy());
    EXPECT_FALSE(ContinueMenuPreparation(kOneStep, kWidth, kHeight));
    EXPECT_TRUE(WritesEnded());
    End();
    Fresh();
    EXPECT_GT(Prepare(-1), 3);
    EXPECT_FALSE(CompiledFiles().empty());
}

// A layout form file beside the library at the visit is read as it stands, as with nothing
// prepared: the list form's copy made ahead does not stand in for it, and the next visit without
// the file shows the list's form again.
TEST_F(MenuPreparationTest, ALooseLayoutFileAtTheVisitIsReadInsteadOfThePreparedCopy) {
    (void)Prepare(-1);
    ASSERT_TRUE(HasPreparedListFormCopy());
    std::string text;
    FindListForm(kMenuLayoutForm)->RenderText(text, 0);
    const std::string listed = "Hand-picked games you can try for free";
    const size_t at = text.find(listed);
    ASSERT_NE(at, std::string::npos);
    const std::string loose = "Games from a loose form file";
    text.replace(at, listed.size(), loose);
    fs::create_directories("Kelvane");
    const fs::path file = fs::path("Kelvane") / (std::string(kMenuLayoutForm) + ".guiform.txt");
    std::ofstream(file, std::ios::binary) << text;

    const auto says = [](const Page& page, const std::string& words) {
        for (const std::string& w : page.windows)
            if (w.find(words) != std::string::npos) return true;
        return false;
    };
    Page page;
    EXPECT_TRUE(Visit(nullptr, kWidth, kHeight, &page));
    EXPECT_TRUE(says(page, loose));
    EXPECT_FALSE(says(page, listed));
    fs::remove(file);
    EXPECT_TRUE(Visit(nullptr, kWidth, kHeight, &page));
    EXPECT_TRUE(says(page, listed));
    EXPECT_FALSE(says(page, loose));
}

// The lists read afresh after the layout form's copy was made (a start of the library again, whose
// first set-up gives the forms their folder anew): the visit makes its copy of the form now read,
// drops the one made before, and shows the page a visit with nothing prepared shows.
TEST_F(MenuPreparationTest, ACopyOfAFormReadBeforeTheListsAreReadAgainIsNotShown) {
    Page unpreparedPage;
    (void)UnpreparedPictures(nullptr, kWidth, kHeight, &unpreparedPage);
    (void)Prepare(-1);
    ASSERT_TRUE(HasPreparedListFormCopy());
    ASSERT_TRUE(WritesEnded());
    GetResourceListRegistry().RelocateAll();
    GetKelvaneState().SetFirstSetUpPending(true);
    Page page;
    EXPECT_TRUE(Visit(nullptr, kWidth, kHeight, &page));
    EXPECT_FALSE(HasPreparedListFormCopy());
    EXPECT_EQ(Differing(page.pixels, unpreparedPage.pixels), 0u);
    EXPECT_EQ(page.windows, unpreparedPage.windows);
}

// Files a preparation made, damaged before the next life's preparation loads them (their times
// kept, as a player's disk may leave them): that load finds the compiled pictures' seals and the
// scaled background's check broken and makes each again, to the byte as a visit with nothing
// prepared makes it, and the visit shows the same background.
TEST_F(MenuPreparationTest, ADamagedPreparedFileIsMadeAgainAtItsLoad) {
    std::vector<uint32_t> unpreparedBackground;
    const auto unprepared = UnpreparedPictures(&unpreparedBackground);
    ASSERT_GT(Prepare(-1), 0);
    ASSERT_TRUE(WritesEnded());
    StartedAgain();
    std::vector<fs::path> damaged = CompiledFiles();
    ASSERT_FALSE(damaged.empty());
    const std::vector<fs::path> scaled = ScaledCopies(kSurfaceAt640x480);
    ASSERT_EQ(scaled.size(), 1u);
    const std::vector<uint8_t> scaledBefore = ReadAll(scaled[0]);
    damaged.push_back(scaled[0]);
    for (const fs::path& file : damaged) {
        const fs::file_time_type time = fs::last_write_time(file);
        std::vector<uint8_t> bytes = ReadAll(file);
        ASSERT_GT(bytes.size(), 64u);
        for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 16; ++i) bytes[i] ^= 0x5A;
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                      static_cast<std::streamsize>(bytes.size()));
        fs::last_write_time(file, time);
    }
    ASSERT_GT(Prepare(-1), 0);
    ASSERT_TRUE(WritesEnded());
    EXPECT_TRUE(CompiledPictures() == unprepared);
    for (const fs::path& file : CompiledFiles()) {
        const std::vector<uint8_t> bytes = ReadAll(file);
        EXPECT_EQ(CheckCacheSeal(bytes.data(), static_cast<uint32_t>(bytes.size())), CacheSeal::Whole) << file;
    }
    EXPECT_TRUE(ReadAll(scaled[0]) == scaledBefore);
    std::vector<uint32_t> background;
    EXPECT_TRUE(Visit(&background));
    EXPECT_EQ(Differing(background, unpreparedBackground), 0u);
}

}  // namespace

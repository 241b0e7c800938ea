// Loading frames: TGA sources (rewritten compressed on first load), compiled files rebuilt from sheets.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/FilterKinds.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/FrameCompileSteps.h"
#include "storefront/graphics/GraphicsFatal.h"
#include "storefront/graphics/ImageFormats/CacheSeal.h"
#include "storefront/graphics/ImageFormats/FrameSheetFile.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"
#include "storefront/graphics/ImageFormats/TgaCodec.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "storefront/graphics/ResourcePaths.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/ResourceFolders.h"

namespace {

// The whole-file buffer of TGA loads; it only grows.
uint8_t* s_tgaBuffer = nullptr;
size_t s_tgaCapacity = 0;
// The library is unloaded and loaded again on updates: the buffer goes with it rather than being
// left behind, unreachable, in the game's process.
struct TgaBufferRelease {
    ~TgaBufferRelease()
    {
        std::free(s_tgaBuffer);
        s_tgaBuffer = nullptr;
        s_tgaCapacity = 0;
    }
} s_tgaBufferRelease;
bool s_tgaLoading = false;

bool ReadWholeFile(const char* path, uint32_t openFlags, size_t& length)
{
    length = 0;
    CFileBuf file;
    if (!file.Open(path, openFlags | kFileRead))
        return false;
    int32_t size = file.GetSize();
    if (size < 0)
        return false;
    size_t needed = static_cast<size_t>(size);
    if (needed > s_tgaCapacity || s_tgaBuffer == nullptr) {
        size_t grown = s_tgaCapacity * 2;
        if (grown < 65536)
            grown = 65536;
        if (grown < needed)
            grown = needed;
        auto* bigger = static_cast<uint8_t*>(std::realloc(s_tgaBuffer, grown));
        if (bigger == nullptr)
            return false;
        s_tgaBuffer = bigger;
        s_tgaCapacity = grown;
    }
    length = file.Read(s_tgaBuffer, static_cast<uint32_t>(needed));
    return length == needed;
}

// The picture a sheet is compiled from, as plain 32-bit pixels; false when there is none.
bool ReadSourcePicture(CFrame& picture, const char* folder, const char* name, uint32_t openFlags)
{
    for (const char* ending : {".tga", ".TGA"}) {
        const CRefString path = JoinResourcePath(folder, name, ending);
        size_t length = 0;
        if (!ReadWholeFile(path.c_str(), openFlags, length))
            continue;
        return DecodeSourcePicture(picture, s_tgaBuffer, length);
    }
    return false;
}

// A sheet that is missing, does not read or fails its check is only a lost cache entry: it is
// made again from the source picture, and the frame is read from the new sheet so it matches what
// later loads will see. The frame is read even when the sheet cannot be saved.
bool RebuildSheet(CFrame& frame, const char* folder, const char* name, const char* sheet, uint32_t openFlags)
{
    CFrame picture;
    if (!ReadSourcePicture(picture, folder, name, openFlags))
        return false;
    CFileBuf memory;
    if (!OpenMemoryFile(memory))
        return false;
    if (!MakeFrameSheetFile(picture, 100, true, memory) || !memory.Seek(0) ||
        !ReadFrameSheetFile(frame, memory, UnsealedSheet::Refused))
        return false;
    (void)CopyMemoryFileToPath(memory, sheet, openFlags | kFileMakeFolders);
    return true;
}

}  // namespace

bool CFrame::LoadTga(const char* path, LoadFilterChain* filterChain, const CPalette* palette, uint32_t openFlags)
{
    if (filterChain == nullptr)
        filterChain = BuildFrameLoadFilterChain();
    size_t length = 0;
    if (!ReadWholeFile(path, openFlags, length)) {
        if (palette != nullptr)
            SetPalette(*palette);
        return false;
    }
    if (s_tgaLoading) {
        GraphicsFatal("Fatal Error loading a Frame", "There was load recursion in the TGA loader", -1);
        return false;
    }
    s_tgaLoading = true;
    RemovePalette();
    TgaHeader header;
    bool acceptable = ParseTgaHeader(s_tgaBuffer, length, header);
    bool decoded = false;
    if (!acceptable || header.imageType != 2) {
        decoded = LoadTgaIntoFrame(*this, s_tgaBuffer, length, path, palette, acceptable ? header.pixelDepth : 0);
        (void)filterChain->Apply(*this);
    } else if (VfsIsWritable(path, openFlags)) {
        CFrame compressed;
        if (LoadTgaIntoFrame(compressed, s_tgaBuffer, length, path, palette, header.pixelDepth))
            (void)compressed.SaveTga(path, openFlags);
        decoded = LoadTgaIntoFrame(*this, s_tgaBuffer, length, path, palette, header.pixelDepth);
        (void)filterChain->Apply(*this);
    } else {
        char text[1024];
        std::snprintf(text, sizeof text,
                      "'%s' is an uncompressed TGA and is write protected.\n"
                      "  The game automatically creates compressed TGAs when it finds uncompressed ones.\n"
                      "  This TGA was checked into source safe without being run in the game.\n"
                      "  You need to check it out and re-run the game.",
                      path);
        GraphicsFatal("Fatal Error loading a frame", text, -1);
    }
    if (palette != nullptr)
        SetPalette(*palette);
    s_tgaLoading = false;
    return decoded && GetPixels() != nullptr;
}

bool CFrame::SaveTga(const char* path, uint32_t flags)
{
    if (GetBitsPerPixel() != 16)
        return SaveFrameAsTga(*this, path, flags);
    CFrame wide;
    wide.Create(GetWidth(), GetHeight(), 24);
    Rect from, to{0, 0, static_cast<int32_t>(GetWidth()), static_cast<int32_t>(GetHeight())};
    GetRect(from);
    if (wide.GetPixels() == nullptr || !wide.Blit(this, from, to, &NormalRegistry::Instance()))
        return false;
    return SaveFrameAsTga(wide, path, flags);
}

bool CFrame::LoadByName(const char* folder, const char* name, LoadFilterChain* filterChain, bool inCache,
                        uint32_t openFlags)
{
    RemovePalette();
    FreePixels();
    // The frame's scaled copies in memory and on disk belonged to what it held before.
    ForgetScaledFrame(this);
    uint32_t depth = filterChain != nullptr ? static_cast<uint32_t>(filterChain->GetTargetDepth()) : GetDisplayBitDepth();
    CRefString compiled = CompiledFramePath(folder, name, inCache, depth);
    CRefString sheet = FrameSheetPath(folder, name);
    uint64_t sheetTime = VfsGetFileTime(sheet.c_str(), openFlags, kFileTimeWrite);
    if (!compiled.IsEmpty()) {
        uint64_t compiledTime = VfsGetFileTime(compiled.c_str(), openFlags, kFileTimeWrite);
        CFileBuf file;
        // Read whole to check its seal first; a compiled file of an older layout has none and is
        // only a stale cache too.
        if (SameFileTime(compiledTime, sheetTime) &&
            file.Open(compiled.c_str(), openFlags | kFileRead | kFileWholeInMemory)) {
            bool read = CheckCacheSeal(file) == CacheSeal::Whole && ReadFrameFile(file);
            file.Close();
            // A damaged compiled file is only a stale cache: it is rebuilt below.
            if (read) {
                RememberFrameSource(this, compiled.c_str(), sheetTime, openFlags);
                return true;
            }
            FreePixels();
        }
    }

    CFileBuf source;
    bool read = false;
    // Read whole, so its seal is checked before it is used: a JPEG stream damaged inside still
    // decodes, and would be drawn damaged on every visit. A sheet that has lost its seal is no
    // sheet the cache wrote whole either.
    const bool opened = source.Open(sheet.c_str(), openFlags | kFileRead | kFileWholeInMemory);
    if (opened)
        read = ReadFrameSheetFile(*this, source, UnsealedSheet::Refused);
    if (!read && RebuildSheet(*this, folder, name, sheet.c_str(), openFlags)) {
        read = true;
        sheetTime = VfsGetFileTime(sheet.c_str(), openFlags, kFileTimeWrite);
    }
    // Without its source picture an unsealed sheet is all there is of the frame.
    if (!read && opened && CheckCacheSeal(source) == CacheSeal::Absent && source.Seek(0))
        read = ReadFrameSheetFile(*this, source, UnsealedSheet::Read);
    if (opened)
        source.Close();
    if (!read) {
        FreePixels();
        return false;
    }
    LoadFilterChain convert;
    BuildCompileFilters(convert, filterChain, depth);
    (void)convert.Apply(*this);
    // Nothing is written unless the whole compiled file was made.
    if (!compiled.IsEmpty() &&
        WriteFileSafely(compiled.c_str(), openFlags | kFileMakeFolders,
                        [this](CFileBuf& out) { return WriteFrameFile(out) && AppendCacheSeal(out); }))
        (void)VfsSetFileTime(compiled.c_str(), sheetTime, openFlags, kFileTimeWrite);
    if (!compiled.IsEmpty())
        RememberFrameSource(this, compiled.c_str(), sheetTime, openFlags);
    return true;
}

CFrame* LoadFrameObject(const char* folder, const char* name, LoadFilterChain* filterChain, bool inCache,
                        uint32_t openFlags, CClassInfo* classInfo)
{
    CRefString objectPath = JoinResourcePath(folder, name, ".txt");
    CObject* object = nullptr;
    if (CFileBuf::Exists(objectPath.c_str(), openFlags))
        (void)CreateObjectFromFile(objectPath.c_str(), openFlags, false, &object);
    if (object == nullptr) {
        CClassInfo* info = classInfo != nullptr ? classInfo : CFrame::GetStaticClassInfo();
        object = info->CreateInstance(0, 0);
        if (object != nullptr)
            object->ResetToDefaults();
    }
    if (object == nullptr || !object->IsKindOf(CFrame::GetStaticClassInfo())) {
        delete object;
        return nullptr;
    }
    auto* frame = static_cast<CFrame*>(object);
    if (!frame->LoadByName(folder, name, filterChain, inCache, openFlags)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

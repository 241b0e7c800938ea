// The scaled proxy and the cache of scaled copies of source frames.
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/blit/ScaledRegistry.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/core/pack/CPackCrc32.h"
#include "storefront/graphics/ImageFormats/CacheFileWrite.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"
#include "storefront/graphics/Proxy/PreparedScales.h"
#include "storefront/graphics/ResourcePaths.h"

OM_IMPLEMENT_ABSTRACT_CLASS(CScaledFrameHolder, CObject, 1.0f, nullptr)
OM_IMPLEMENT_CLASS(CScaledProxyFrame, CProxyFrame, 0.0f, nullptr)

namespace {

using HolderMap = std::unordered_map<const CFrameInterface*, CScaledFrameHolder*>;

// Set once the table is gone, so that frames destroyed later (static ones) find nothing to drop.
bool s_holdersGone = false;

// Where a source's compiled file lies, and the sheet time its scaled copies on disk must carry.
struct SourceFile {
    std::string compiled;
    uint64_t sheetTime = 0;
    uint32_t openFlags = 0;
};

// Source -> its holder. Kept beside the frames rather than in a dynamic value of theirs, which would
// be written into a frame's object file whenever it is saved with a copy cached. The table deletes
// the copies it still holds when the library goes.
struct HolderTable {
    HolderMap map;
    std::unordered_map<const CFrameInterface*, SourceFile> sources;
    ~HolderTable()
    {
        for (auto& entry : map)
            delete entry.second;
        map.clear();
        sources.clear();
        s_holdersGone = true;
    }
};

HolderTable* Table()
{
    if (s_holdersGone)
        return nullptr;
    static HolderTable table;
    return &table;
}

HolderMap* Holders()
{
    HolderTable* table = Table();
    return table != nullptr ? &table->map : nullptr;
}

void DropHolder(const CFrameInterface* source)
{
    HolderMap* holders = Holders();
    if (holders == nullptr || holders->empty())
        return;
    auto found = holders->find(source);
    if (found == holders->end())
        return;
    CScaledFrameHolder* holder = found->second;
    holders->erase(found);
    delete holder;
}

const SourceFile* FindSourceFile(const CFrameInterface* source)
{
    HolderTable* table = Table();
    if (table == nullptr)
        return nullptr;
    auto found = table->sources.find(source);
    return found != table->sources.end() ? &found->second : nullptr;
}

std::string ScaledCopyPath(const SourceFile& file, uint32_t width, uint32_t height)
{
    return file.compiled + "." + std::to_string(width) + "x" + std::to_string(height);
}

// A saved copy is its marker, the length of the frame file that follows and that file's CRC-32
// (little-endian), then the frame file. A copy whose bytes were damaged after it was written would
// otherwise be drawn on every visit, and the length lets a reader turn away a file of the wrong
// size (a huge one planted at the name) before it reads more than the header. Files of the older
// layouts, without this marker, are scaled afresh like any stale copy.
constexpr uint8_t kScaledCopyMarker[4] = {'O', 'S', 'C', 2};
constexpr uint32_t kScaledCopyHeader = 12;

uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// How long the frame file of a plain (not run-length coded) frame of this size and depth is: its
// 36-byte header, its pixels and its row table.
uint64_t PlainFrameFileBytes(uint32_t width, uint32_t height, uint32_t bitsPerPixel)
{
    return 36 + static_cast<uint64_t>(width) * height * (bitsPerPixel / 8) + static_cast<uint64_t>(height) * 4;
}

// The copy saved by an earlier scaling, when it is whole, still belongs to the sheet and has the
// size and depth asked for; null otherwise (the caller scales afresh). Only the header is read
// before the file's length is known to be that of such a copy.
CFrame* ReadScaledCopy(const SourceFile& file, uint32_t width, uint32_t height)
{
    const std::string path = ScaledCopyPath(file, width, height);
    if (!SameFileTime(VfsGetFileTime(path.c_str(), file.openFlags, kFileTimeWrite), file.sheetTime))
        return nullptr;
    CFileBuf in;
    if (!in.Open(path.c_str(), file.openFlags | kFileRead))
        return nullptr;
    uint8_t head[kScaledCopyHeader];
    if (in.Read(head, kScaledCopyHeader) != kScaledCopyHeader ||
        std::memcmp(head, kScaledCopyMarker, sizeof kScaledCopyMarker) != 0)
        return nullptr;
    const uint32_t length = GetU32(head + 4);
    const uint32_t stored = GetU32(head + 8);
    if (length != PlainFrameFileBytes(width, height, GetDisplayBitDepth()) ||
        static_cast<int64_t>(in.GetSize()) != static_cast<int64_t>(kScaledCopyHeader) + length)
        return nullptr;
    auto* bytes = static_cast<uint8_t*>(std::malloc(length));
    if (bytes == nullptr)
        return nullptr;
    if (in.Read(bytes, length) != length || stored != Crc32(bytes, length)) {
        std::free(bytes);
        return nullptr;
    }
    in.Close();
    CFileBuf body;
    if (!body.Attach(new CMemoryStream(bytes, length), kFileRead))
        return nullptr;
    auto* copy = new CFrame;
    const bool read = copy->ReadFrameFile(body);
    if (read && copy->GetWidth() == width && copy->GetHeight() == height &&
        copy->GetBitsPerPixel() == GetDisplayBitDepth() &&
        (copy->GetFormat() & (PixelFormat::kRunLength8 | PixelFormat::kRunLengthWide)) == 0)
        return copy;
    delete copy;
    return nullptr;
}

bool WriteScaledCopy(const CFrame& copy, CFileBuf& out)
{
    if (out.Write(kScaledCopyMarker, sizeof kScaledCopyMarker) != sizeof kScaledCopyMarker)
        return false;
    out.WriteU32(0);
    out.WriteU32(0);
    if (out.Tell() != static_cast<int32_t>(kScaledCopyHeader))
        return false;
    if (!copy.WriteFrameFile(out))
        return false;
    const CStream* stream = out.GetStream();
    if (stream == nullptr || !stream->IsMemory())
        return false;
    const int32_t size = out.GetSize();
    const uint8_t* bytes = static_cast<const CMemoryStream*>(stream)->GetData();
    const uint32_t length = static_cast<uint32_t>(size) - kScaledCopyHeader;
    const uint32_t crc = Crc32(bytes + kScaledCopyHeader, length);
    if (!out.Seek(4))
        return false;
    out.WriteU32(length);
    out.WriteU32(crc);
    return out.Tell() == static_cast<int32_t>(kScaledCopyHeader);
}

// The copy's file written from its encoded bytes; a failed save only costs the next visit a scaling.
void WriteEncodedCopy(const SourceFile& file, const CFrame& copy, CFileBuf& encoded)
{
    const std::string path = ScaledCopyPath(file, copy.GetWidth(), copy.GetHeight());
    if (CopyMemoryFileToPath(encoded, path.c_str(), file.openFlags | kFileMakeFolders))
        (void)VfsSetFileTime(path.c_str(), file.sheetTime, file.openFlags, kFileTimeWrite);
}

// The source at the display depth, unscaled: what the resampling reads.
std::unique_ptr<CFrame> FlattenSource(const CFrameInterface* source)
{
    auto flat = std::make_unique<CFrame>();
    flat->Create(source->GetWidth(), source->GetHeight(), GetDisplayBitDepth());
    if (flat->GetPixels() == nullptr)
        return nullptr;
    Rect from;
    source->GetRect(from);
    Rect to{0, 0, static_cast<int32_t>(source->GetWidth()), static_cast<int32_t>(source->GetHeight())};
    (void)flat->Blit(source, from, to, &NormalRegistry::Instance());
    return flat;
}

bool ScalableSize(const CFrameInterface* source, uint32_t width, uint32_t height)
{
    return source != nullptr && width != 0 && height != 0 && width <= 0xFFFF && height <= 0xFFFF &&
           source->GetWidth() != 0 && source->GetHeight() != 0;
}

void SaveScaledCopy(const SourceFile& file, const CFrame& copy)
{
    const std::string path = ScaledCopyPath(file, copy.GetWidth(), copy.GetHeight());
    // Nothing is left unless the whole file was written; a failed save only costs the next visit a scaling.
    if (WriteFileSafely(path.c_str(), file.openFlags | kFileMakeFolders,
                        [&copy](CFileBuf& out) { return WriteScaledCopy(copy, out); }))
        (void)VfsSetFileTime(path.c_str(), file.sheetTime, file.openFlags, kFileTimeWrite);
}

}  // namespace

CScaledFrameHolder::~CScaledFrameHolder()
{
    delete m_copy;
    m_copy = nullptr;
    DestroyProperties();
}

CFrame* ScaleFrame(const CFrameInterface* source, uint32_t width, uint32_t height)
{
    if (!ScalableSize(source, width, height))
        return nullptr;
    std::unique_ptr<CFrame> flat = FlattenSource(source);
    if (flat == nullptr)
        return nullptr;
    auto* result = new CFrame;
    result->Create(width, height, GetDisplayBitDepth());
    if (result->GetPixels() == nullptr) {
        delete result;
        return nullptr;
    }
    const Rect whole{0, 0, static_cast<int32_t>(flat->GetWidth()), static_cast<int32_t>(flat->GetHeight())};
    const Rect scaled{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    result->BlitConverted(flat.get(), whole, scaled, &ScaledRegistry::Instance());
    return result;
}

namespace {

// Keeps copy as the source's one scaled copy.
void KeepScaledCopy(const CFrameInterface* source, CFrame* copy)
{
    HolderMap* holders = Holders();
    if (holders == nullptr) {
        delete copy;
        return;
    }
    DropHolder(source);
    (*holders)[source] = new CScaledFrameHolder(copy);
}

// The copy already kept for the source at that size, or null.
CFrame* KeptScaledCopy(const CFrameInterface* source, uint32_t width, uint32_t height)
{
    HolderMap* holders = Holders();
    if (holders == nullptr)
        return nullptr;
    auto found = holders->find(source);
    if (found == holders->end())
        return nullptr;
    CFrame* copy = found->second->GetCopy();
    return copy != nullptr && copy->GetWidth() == width && copy->GetHeight() == height ? copy : nullptr;
}

} // namespace

CFrame* GetScaledFrame(const CFrameInterface* source, uint32_t width, uint32_t height)
{
    if (source == nullptr || Holders() == nullptr)
        return nullptr;
    if (CFrame* kept = KeptScaledCopy(source, width, height))
        return kept;
    const SourceFile* file = FindSourceFile(source);
    CFrame* copy = file != nullptr ? ReadScaledCopy(*file, width, height) : nullptr;
    if (copy == nullptr) {
        copy = ScaleFrame(source, width, height);
        if (copy == nullptr)
            return nullptr;
        if (file != nullptr)
            SaveScaledCopy(*file, *copy);
    }
    KeepScaledCopy(source, copy);
    return copy;
}

ScaledFrameBuild::ScaledFrameBuild(const CFrameInterface* source, uint32_t width, uint32_t height)
    : m_source(source), m_width(width), m_height(height)
{
}

ScaledFrameBuild::~ScaledFrameBuild() = default;

bool ScaledFrameBuild::Step()
{
    if (m_stage == Stage::kDone)
        return true;
    ++m_steps;
    switch (m_stage) {
    case Stage::kStart:
        if (m_source == nullptr || Holders() == nullptr || KeptScaledCopy(m_source, m_width, m_height) != nullptr ||
            !ScalableSize(m_source, m_width, m_height))
            m_stage = Stage::kDone;
        else
            m_stage = FindSourceFile(m_source) != nullptr ? Stage::kRead : Stage::kFlatten;
        break;
    case Stage::kRead: {
        const SourceFile* file = FindSourceFile(m_source);
        CFrame* saved = file != nullptr ? ReadScaledCopy(*file, m_width, m_height) : nullptr;
        if (saved != nullptr) {
            KeepScaledCopy(m_source, saved);
            m_stage = Stage::kDone;
        } else {
            m_stage = Stage::kFlatten;
        }
        break;
    }
    case Stage::kFlatten:
        m_flat = FlattenSource(m_source);
        m_stage = m_flat != nullptr ? Stage::kBegin : Stage::kDone;
        break;
    case Stage::kBegin: {
        m_copy = std::make_unique<CFrame>();
        m_copy->Create(m_width, m_height, GetDisplayBitDepth());
        if (m_copy->GetPixels() == nullptr) {
            m_stage = Stage::kDone;
            break;
        }
        // The routine a whole blit would take; without one the copy stays as made, as it would.
        const PixelView from = m_flat->GetPixelView();
        const PixelView to = m_copy->GetPixelView();
        ScaledRegistry& registry = ScaledRegistry::Instance();
        if (registry.SelectFor(&from, &to) != nullptr) {
            const Rect whole{0, 0, static_cast<int32_t>(m_flat->GetWidth()), static_cast<int32_t>(m_flat->GetHeight())};
            const Rect scaled{0, 0, static_cast<int32_t>(m_width), static_cast<int32_t>(m_height)};
            m_scale = std::make_unique<SteppedScaledBlit>(from, whole, to, scaled, &registry);
        }
        m_flat.reset();
        m_stage = Stage::kScale;
        break;
    }
    case Stage::kScale:
        if (m_scale == nullptr || m_scale->Continue(kLinesPerStep)) {
            m_scale.reset();
            m_stage = FindSourceFile(m_source) != nullptr ? Stage::kEncode : Stage::kDone;
            if (m_stage == Stage::kDone)
                Keep();
        }
        break;
    case Stage::kEncode:
        m_encoded = std::make_unique<CFileBuf>();
        if (!OpenMemoryFile(*m_encoded) || !WriteScaledCopy(*m_copy, *m_encoded))
            m_encoded.reset();
        m_stage = Stage::kWrite;
        break;
    case Stage::kWrite: {
        if (m_write) {
            // The copy is kept once its file is in place; until then each step only looks.
            if (m_write->Poll()) {
                m_write.reset();
                Keep();
            }
            break;
        }
        const SourceFile* file = FindSourceFile(m_source);
        if (m_encoded != nullptr && file != nullptr) {
            // A synced write beside a busy disk would hold the frame: a worker writes a cache file.
            const std::string path = ScaledCopyPath(*file, m_copy->GetWidth(), m_copy->GetHeight());
            m_write = CacheFileWrite::Start(path.c_str(), file->openFlags, *m_encoded, file->sheetTime);
            if (!m_write)
                WriteEncodedCopy(*file, *m_copy, *m_encoded);
        }
        m_encoded.reset();
        if (!m_write)
            Keep();
        break;
    }
    case Stage::kDone:
        break;
    }
    return m_stage == Stage::kDone;
}

bool ScaledFrameBuild::IsWaitingOnDisk() const { return m_write && !m_write->IsDone(); }

void ScaledFrameBuild::Keep()
{
    KeepScaledCopy(m_source, m_copy.release());
    m_stage = Stage::kDone;
}

void ForgetScaledFrame(const CFrameInterface* source)
{
    DropPreparedScaledCopiesOf(source);
    DropHolder(source);
    HolderTable* table = Table();
    if (table != nullptr && !table->sources.empty())
        table->sources.erase(source);
}

void RememberFrameSource(const CFrameInterface* frame, const char* compiledPath, uint64_t sheetTime, uint32_t openFlags)
{
    HolderTable* table = Table();
    if (table == nullptr || frame == nullptr)
        return;
    // Without a sheet time there is nothing to tie a saved copy to.
    if (compiledPath == nullptr || *compiledPath == 0 || sheetTime == 0) {
        table->sources.erase(frame);
        return;
    }
    table->sources[frame] = SourceFile{compiledPath, sheetTime, openFlags};
}

Rect CScaledProxyFrame::ScaleRect(const Rect& rect, float sx, float sy)
{
    const auto w = static_cast<int32_t>(static_cast<float>(rect.x2 - rect.x1) * sx);
    const auto h = static_cast<int32_t>(static_cast<float>(rect.y2 - rect.y1) * sy);
    Rect out;
    out.x1 = static_cast<int32_t>(static_cast<float>(rect.x1) * sx);
    out.y1 = static_cast<int32_t>(static_cast<float>(rect.y1) * sy);
    out.x2 = out.x1 + w;
    out.y2 = out.y1 + h;
    return out;
}

bool CScaledProxyFrame::SetScale(float x, float y)
{
    // Zero, negative or endless scales would divide by zero or overflow the truncations.
    if (!(std::isfinite(x) && std::isfinite(y) && x > 0.0f && y > 0.0f && x < 65536.0f && y < 65536.0f))
        return false;
    m_scaleX = x;
    m_scaleY = y;
    return true;
}

bool CScaledProxyFrame::Blit(const CFrameInterface* source, Rect& sourceRect, Rect& destRect,
                             ConverterRegistry* registry)
{
    if (source == nullptr)
        return false;
    Rect scaledSource = Scaled(sourceRect);
    Rect scaledDest = Scaled(destRect);
    const auto width = static_cast<uint32_t>(static_cast<float>(source->GetWidth()) * m_scaleX);
    const auto height = static_cast<uint32_t>(static_cast<float>(source->GetHeight()) * m_scaleY);
    CFrame* copy = GetScaledFrame(source, width, height);
    if (copy == nullptr)
        return false;
    scaledSource.Offset(-ScaledX(source->GetX()), -ScaledY(source->GetY()));
    return m_target->Blit(copy, scaledSource, scaledDest, registry);
}

void CScaledProxyFrame::GetRect(Rect& out) const
{
    Rect target;
    m_target->GetRect(target);
    out = ScaleRect(target, 1.0f / m_scaleX, 1.0f / m_scaleY);
}

int32_t CScaledProxyFrame::GetX() const { return static_cast<int32_t>(static_cast<float>(m_target->GetX()) / m_scaleX); }
int32_t CScaledProxyFrame::GetY() const { return static_cast<int32_t>(static_cast<float>(m_target->GetY()) / m_scaleY); }

void CScaledProxyFrame::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour)
{
    m_target->DrawLine(ScaledX(x1), ScaledY(y1), ScaledX(x2), ScaledY(y2), colour);
}

void CScaledProxyFrame::DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour)
{
    m_target->DrawAntiAliasedLine(x1 * m_scaleX, y1 * m_scaleY, x2 * m_scaleX, y2 * m_scaleY, colour);
}

bool CScaledProxyFrame::GetPixelColour(int32_t x, int32_t y, CColour& out) const
{
    return m_target->GetPixelColour(ScaledX(x), ScaledY(y), out);
}

uint32_t CScaledProxyFrame::GetPixel(int32_t x, int32_t y) const { return m_target->GetPixel(ScaledX(x), ScaledY(y)); }

void CScaledProxyFrame::SetPixel(int32_t x, int32_t y, CColour& colour)
{
    m_target->SetPixel(ScaledX(x), ScaledY(y), colour);
}

bool CScaledProxyFrame::IsPixelOpaque(int32_t x, int32_t y) const
{
    return m_target->IsPixelOpaque(ScaledX(x), ScaledY(y));
}

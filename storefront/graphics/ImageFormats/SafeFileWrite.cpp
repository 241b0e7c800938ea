// The in-memory file and its copy over the target path.
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"

#include <new>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CMemoryStream.h"

bool OpenMemoryFile(CFileBuf& file)
{
    auto* stream = new CMemoryStream;
    // Attached for reading, writing and creation, so an encoder can write, seek back to patch, and
    // read the result again.
    return stream != nullptr && file.Attach(stream, kFileRead | kFileWrite | kFileCreate);
}

bool CopyMemoryFileToPath(CFileBuf& memory, const char* path, uint32_t mode)
{
    // Strips the read, write, create and whole-in-memory flags from mode before copying; the
    // memory file is closed whether or not the copy worked.
    bool ok = memory.CopyToPath(path, mode & ~(kFileRead | kFileWrite | kFileCreate | kFileWholeInMemory), nullptr);
    memory.Close();
    return ok;
}

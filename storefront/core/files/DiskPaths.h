// Paths on disk: existence, writability, folder creation, the read-only attribute, and joining
// and splitting of path texts. Paths accept '\' and '/'; joins write '/'.
#pragma once

#include "storefront/core/text/CRefString.h"

bool PathExists(const char* path);
// An existing path is writable unless read-only; a missing one when its folder exists.
bool IsPathWritable(const char* path);
// Creates the folder and every missing folder above it; true when the folder is there.
bool CreateDirectoryPath(const char* path);
// Deletes the file (taken verbatim, never through a link) unless another open file holds its
// lock (flock), as a transfer still writing it does. The lock is taken for the deletion itself, so
// nobody takes the file between the look and the delete. A file that cannot be opened to look at
// its lock (another user's transfer) is left. True when it was deleted.
bool DeleteFileUnlessLocked(const char* path);
// Read-only means that nobody may write the file (no write permission bits).
bool IsReadOnly(const char* path);
void SetReadOnly(const char* path, bool on);

// out = folder, then '/' unless the folder is empty or ends in a separator, then name.
void MakePath(CRefString& out, const char* folder, const char* name);
void AppendPath(CRefString& path, const char* name);
// The text after the last '\' or '/', or the whole path; "In Path Name Null!" for null.
const char* GetFileNamePart(const char* path);
// Keeps the path up to and including its last separator; no separator leaves it empty.
void KeepFolderPart(CRefString* path);
void KeepFolderPart(char* path);

// The named-list lookups shared by every list, and the fatal reports of a missing or doubled item.
#include "storefront/core/memory/CNamedList.h"

#include "storefront/core/files/DiskPaths.h"
#include "storefront/core/files/FolderUtil.h"

namespace {

// Shared by every list, so ids follow the order of first GetUniqueId calls, not the order the
// lists were built.
int32_t g_nextListId = 0;

// A null key is searched as the empty string, so the char overloads never pass null to CRefString.
const char* NameOrEmpty(const char* name) { return name ? name : ""; }

// The list sentence of a report: the title, and the folder when it says something more.
void AppendWhere(const CNamedList& list, CRefString& text, const char* listFormat, const char* folderOnlyFormat) {
    CRefString title;
    list.GetTitle(title);
    const char* folder = list.GetFolder();
    const bool hasFolder = folder && *folder;
    // With no title only the folder sentence can be written, and only when a format for it is
    // given; CheckDuplicateNames passes none, so an untitled list adds nothing.
    if (title.IsEmpty()) {
        if (hasFolder && folderOnlyFormat) text.AppendFormat(folderOnlyFormat, folder);
        return;
    }
    text.AppendFormat(listFormat, title.c_str());
    // The folder is named only when it differs from the title without case: title "Sounds" in
    // folder "sounds" gives one sentence.
    if (hasFolder && title.CompareNoCase(folder) != 0) text.AppendFormat(" located in the \"%s\" folder", folder);
}

}  // namespace

CNamedList::~CNamedList() = default;

// Built on first call; callers assign through the returned reference, and the report reads
// whatever was set last.
CRefString& CNamedList::CurrentObjectFileName() {
    static CRefString name("Program.EXE");
    return name;
}

// Lists without item text answer one shared empty string for every index.
const CRefString& CNamedList::GetItemText(uint32_t) const {
    static const CRefString empty;
    return empty;
}

int32_t CNamedList::GetUniqueId() {
    // -1 marks an id not yet given; the first call takes the counter's value and later calls
    // answer the same id.
    if (m_uniqueId < 0) m_uniqueId = g_nextListId++;
    return m_uniqueId;
}

int32_t CNamedList::BinarySearch(const CRefString& key, int32_t hint) const {
    const uint32_t count = GetCount();
    if (count == 0) return -1;
    // A key beginning with "!" sorts before letters, so the search starts at the front.
    int32_t probe = hint;
    // A valid hint is the first probe instead of the middle; bisection still holds because low and
    // high narrow from every probe. With 7 items and hint -1 the probe is 3; a key above item 3
    // sets low 4 and the next probe is 5.
    if (hint < 0 || static_cast<uint32_t>(hint) >= count) probe = static_cast<int32_t>((count - 1) / 2);
    if (key.Length() > 0 && key.GetAt(0) == '!') probe = 0;
    int32_t low = 0, high = static_cast<int32_t>(count) - 1;
    CRefString name;
    for (;;) {
        GetItemNameString(name, static_cast<uint32_t>(probe));
        const int c = name.CompareNoCase(key);
        // The list must be sorted ascending by the same case-blind comparison; otherwise halves
        // are dropped wrongly and present items give -1.
        if (c == 0) return probe;
        if (c < 0)
            low = probe + 1;
        else
            high = probe - 1;
        // The bounds cross once every candidate is ruled out, so the loop ends after about
        // log2(count) probes.
        if (high < low) return -1;
        probe = (low + high) / 2;
    }
}

int32_t CNamedList::BinarySearch(const char* key, int32_t hint) const {
    return BinarySearch(CRefString(NameOrEmpty(key)), hint);
}

int32_t CNamedList::FindSorted(const CRefString& key, int32_t hint) const {
    const int32_t at = BinarySearch(key, hint);
    // When bisection misses, a key that differs only in its folder part is still found by the
    // linear file-name pass.
    return at >= 0 ? at : FindByFileName(key);
}

int32_t CNamedList::FindSorted(const char* key, int32_t hint) const {
    const int32_t at = BinarySearch(key, hint);
    return at >= 0 ? at : FindByFileName(key);
}

int32_t CNamedList::FindByFileName(const CRefString& key) const {
    // Each item's file-name part is compared with the key's; the scan is linear and the lowest
    // index wins.
    const char* wanted = GetFileNamePart(key.c_str());
    const CRefString part(wanted);
    const uint32_t count = GetCount();
    CRefString name;
    for (uint32_t i = 0; i < count; ++i) {
        GetItemNameString(name, i);
        if (part.CompareNoCase(GetFileNamePart(name.c_str())) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t CNamedList::FindByFileName(const char* key) const { return FindByFileName(CRefString(NameOrEmpty(key))); }

int32_t CNamedList::FindIndexOrFail(const CRefString& name, int32_t hint) const {
    // FindIndexByName follows the subclass's own lookup rules; only -1 counts as missing, and
    // ReportMissing does not return.
    const int32_t at = FindIndexByName(name, hint);
    if (at != -1) return at;
    ReportMissing(name.c_str());
}

int32_t CNamedList::FindIndexOrFail(const char* name, int32_t hint) const {
    const int32_t at = FindIndexByName(name, hint);
    if (at != -1) return at;
    ReportMissing(NameOrEmpty(name));
}

void CNamedList::ReportMissing(const char* key) const {
    CRefString text;
    text.Format("The game is looking for some data or a file but can not find it.  The item we are looking for is \"%s\"",
                key);
    // The report grows in order: the key, the list or folder, up to ten item names, the referring
    // file, two likely causes, then the fatal stop.
    AppendWhere(*this, text, " which should be in the \"%s\" list", " which should be in the \"%s\" folder");
    const uint32_t count = GetCount();
    if (count == 0) {
        text.Append("\r\n\r\n***List contains no items*** ");
    } else {
        text.AppendFormat("\r\n\r\nThat list does contain the following items but \"%s\" is missing:", key);
        CRefString name;
        for (uint32_t i = 0; i < count; ++i) {
            // Items 0 to 9 are listed; an eleventh item is replaced by a single ellipsis line.
            if (i == 10) {
                text.Append("\r\n ...");
                break;
            }
            GetItemNameString(name, i);
            text.AppendFormat("\r\n %d) %s", static_cast<int>(i), name.c_str());
        }
    }
    // An empty referrer name gets its own sentence; the causes below still print r, which is then
    // empty.
    const CRefString referrer = CurrentObjectFileName();
    if (referrer.IsEmpty())
        text.Append("\r\n\r\nThe item was referenced by an unknown source");
    else
        text.AppendFormat("\r\n\r\nThe item was referenced by \"%s\"", referrer.c_str());
    const char* r = referrer.c_str();
    text.Append("\r\n\r\nThis could mean:");
    text.AppendFormat("\r\n\r\n   A) You recently got a new file, some art or a new proram EXE, possible \"%s\", and the new "
                      "file requires some other new file, \"%s\", to make them work.  You should be able to get these "
                      "other files by doing a get.  It is also possable that someone else did not check these files in "
                      "yet.  If doing a get doesn't fix the problem them find out who changed \"%s\" and ask them to add "
                      "the new \"%s\" files.",
                      r, key, r, key);
    text.Append("\r\n\r\n or");
    text.AppendFormat("\r\n\r\n   B) You (or someone else) deleted \"%s\" but it is being used by \"%s\".  You need to "
                      "un-delete \"%s\" or manually edit the text for \"%s\" to make it no longer reference \"%s\"",
                      key, r, key, r, key);
    folderutil::FatalStop("Fatal Not Found Error", text.c_str());
}

void CNamedList::CheckDuplicateNames() const {
    const uint32_t count = GetCount();
    CRefString a, b;
    // Every pair is compared once by file-name part, count·(count-1)/2 comparisons; the first
    // duplicate found stops the process.
    for (uint32_t i = 0; i < count; ++i) {
        GetItemNameString(a, i);
        const CRefString partA(GetFileNamePart(a.c_str()));
        for (uint32_t j = i + 1; j < count; ++j) {
            GetItemNameString(b, j);
            if (partA.CompareNoCase(GetFileNamePart(b.c_str())) != 0) continue;
            CRefString text("Found two items with the same name.\r\n\r\n");
            text.Append(a);
            text.Append("\r\n");
            text.Append(b);
            AppendWhere(*this, text, "\r\n\r\nThe problem is in the \"%s\" list", nullptr);
            folderutil::FatalStop("Fatal Error", text.c_str());
        }
    }
}

// ---- sortable lists ----

int32_t CSortableNamedList::FindIndexLinear(const CRefString& key, int32_t hint) const {
    const uint32_t count = GetCount();
    CRefString name;
    // The hinted item is tried first so a correct hint costs one comparison; then the whole list
    // by full name, then by file-name part.
    if (hint >= 0 && static_cast<uint32_t>(hint) < count) {
        GetItemNameString(name, static_cast<uint32_t>(hint));
        if (name.CompareNoCase(key) == 0) return hint;
    }
    for (uint32_t i = 0; i < count; ++i) {
        GetItemNameString(name, i);
        if (name.CompareNoCase(key) == 0) return static_cast<int32_t>(i);
    }
    return FindByFileName(key);
}

int32_t CSortableNamedList::FindIndexByName(const CRefString& name, int32_t hint) const {
    // The sorted flag alone chooses bisection; setting it on a list that is not sorted makes
    // lookups miss.
    return m_sorted ? FindSorted(name, hint) : FindIndexLinear(name, hint);
}

int32_t CSortableNamedList::FindIndexByName(const char* name, int32_t hint) const {
    return m_sorted ? FindSorted(name, hint) : FindIndexLinear(CRefString(NameOrEmpty(name)), hint);
}

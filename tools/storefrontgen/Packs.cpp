// The three data packs beside the library and the records they carry: the service pack
// "Kelvane.dat", the channel pack "Channel.dat" and the game's pack "Application.dat", each with its
// version record (which the updater compares) and its name-value list.
#include <string>
#include <utility>
#include <vector>

#include "LibraryData.h"
#include "ObjectFiles.h"
#include "PackFiles.h"

namespace sfgen {

std::string VersionRecordText(int number, const char* info);
std::string NameValueListText(const std::vector<std::pair<const char*, const char*>>& pairs);

namespace {

struct PackContent {
    const char* pack;     // file in the library folder
    const char* scope;    // the records' names: "Kelvane", "Channel", "Application"
    int version;
    const char* info;
    std::vector<std::pair<const char*, const char*>> values;
};

// The game asks for settings by name; the channel's and the game's lists override the service's.
const PackContent kPacks[] = {
    {"Kelvane.dat", "Kelvane", 1, "Kelvane service data, first release",
     {{"ServiceName", "Kelvane"},
      {"CatalogueHost", "127.0.0.1:8642"},
      {"ChannelName", "Direct"},
      {"RetrySeconds", "30"},
      {"MenuFadeSeconds", "0.25"}}},
    {"Channel.dat", "Channel", 1, "Direct channel data, first release",
     {{"ChannelName", "Pelmo Direct"}, {"ChannelID", "1"}, {"SupportAddress", "http://127.0.0.1:8642/support"}}},
    {"Application.dat", "Application", 1, "Pelmo catalogue data, first release",
     {{"ApplicationTitle", "Pelmo"}, {"RetrySeconds", "45"}, {"ShowCatalogueOnExit", "1"}}},
};

// The record's canonical text, as the library writes it.
std::string RecordBytes(LibraryData& data, const std::string& authored)
{
    std::string why;
    std::string text = CanonicalText(authored, why);
    if (text.empty()) data.fail(why);
    return text;
}

}  // namespace

void AuthorPacks(LibraryData& data)
{
    for (const PackContent& content : kPacks) {
        const std::string scope = content.scope;
        const std::string version = RecordBytes(data, VersionRecordText(content.version, content.info));
        const std::string values = RecordBytes(data, NameValueListText(content.values));
        const std::vector<PackEntry> entries = {
            {"Resources/" + scope + ".version.txt", version},
            {"Resources/" + scope + ".nameval.txt", values},
        };
        std::string why;
        if (!WritePack(data.path(content.pack), entries, why)) data.fail(why);
        // The start-up mounts the game's and the channel's packs but not the service pack beside the
        // library (the updater only compares and copies it), so the service's records lie loose too.
        if (scope == "Kelvane")
            for (const PackEntry& entry : entries) data.bytes(entry.name, entry.bytes);
    }
}

}  // namespace sfgen

// The catalogue's records: one file per game, the "Main" layout with its filters, the manager data
// with every web link, the version records and the name-value lists.
#include <string>
#include <vector>

#include "Catalogue.h"
#include "LibraryData.h"
#include "ObjectFiles.h"

namespace sfgen {

namespace {

// AuthorCatalogue gives each {{name}} placeholder a value, so each field of a game's record sits
// on one line.
const char* const kGameText = R"(CKelvaneApplicationInformation
{
  Game Display Name={{name}}
  ApplicationID={{id}}
  Application Description Short={{short}}
  Application Description Medium={{medium}}
  Application Description Long={{long}}
  Bitmap Name={{picture}}
  Developer Logo Bitmap Name={{logo}}
  ESRB Bitmap Name={{rating}}
  Developer Information={{developer}}
  Machine Requirements={{requirements}}
  Download Size={{size}}
  Price={{price}}
}
)";

// Every link is the root, the redirect addition and one of these; the redirect endpoint sends the
// player on to dest_url. "<%ChosenApplicationID%>" is the game of the row or page.
const char* const kManagerText = R"(CKelvaneManagerData
{
  Manager Information Version=1
  URL Root={{root}}
  URL Redirect Addition=/cgi-bin/redirect.pl?
  URL Redirect Update Client Addition=dest_url={{root}}/updates/Update.red&handel=<%ApplicationID%>
  URL Redirect Download Application Addition=dest_url={{root}}/games/<%ChosenApplicationID%>/download&handel=<%ApplicationID%>
  URL Redirect Download Featured Application Addition=dest_url={{root}}/games/<%FeaturedApplicationID%>/download&handel=<%ApplicationID%>
  URL Redirect Application Web Site Addition=dest_url={{root}}/games/<%ChosenApplicationID%>&handel=<%ApplicationID%>
  URL Redirect Featured Application Web Site Addition=dest_url={{root}}/games/<%FeaturedApplicationID%>&handel=<%ApplicationID%>
  URL Redirect Kelvane Web Site Addition=dest_url={{root}}/&handel=<%ApplicationID%>
}
)";

// VersionRecordText fills this with a number and an info string.
const char* const kVersionText = R"(CAssetVersionInfo
{
  Version Number={{number}}
  Info String={{info}}
}
)";

// A subset of the main layout: its name is shown as it stands, and its genre is compared with each
// game's genre as a whole string.
struct Filter {
    const char* name;
    const char* genre;  // null: every game
};

// Subsets are written in this order; only the first, which has no genre, lists all twelve games.
const Filter kFilters[] = {
    {"All Games", nullptr}, {"Puzzle", "Puzzle"}, {"Action", "Action"},
    {"Adventure", "Adventure"}, {"Strategy and Sim", "Strategy and Sim"},
};

// The featured game, then the top and other lists, are written into the layout in the order given
// here.
const int kFeatured = 1007;
const int kTop[] = {1001, 1008, 1003, 1010, 1012, 1006, 1009, 1002, 1005, 1011};
const int kOther[] = {1004, 1002, 1011, 1005, 1009};

// Item Count comes from the vector's size, so it always matches the lines below it: IdArray("Top
// ApplicationID List", "Top ApplicationID", {1001, 1008}) gives "Item Count=2", then "Top
// ApplicationID=1001" and "Top ApplicationID=1008", then the closing brace. An empty vector gives
// Item Count=0 and an empty body.
std::string IdArray(const char* property, const char* element, const std::vector<int>& ids)
{
    std::string text = std::string(property) + "=Array\n{\nItem Count=" + std::to_string(ids.size()) + "\n";
    for (int id : ids) text += std::string(element) + "=" + std::to_string(id) + "\n";
    return text + "}\n";
}

std::string MainLayoutText()
{
    std::string text = "CKelvaneApplicationList\n{\n";
    text += "Application Subset List=Array\n{\nItem Count=" + std::to_string(std::size(kFilters)) + "\n";
    for (const Filter& filter : kFilters) {
        std::vector<int> ids;
        // Ids follow kGames order, so "Puzzle" gets 1001, 1005, 1007 and 1009.
        for (const Game& game : kGames)
            if (filter.genre == nullptr || std::string(filter.genre) == game.genre) ids.push_back(game.id);
        text += "Application Subset=CKelvaneApplicationSubset\n{\nSubset Display Name=" + std::string(filter.name) + "\n" +
                IdArray("ApplicationID List", "ApplicationID", ids) + "}\n";
    }
    // Closes the subset array; the featured id and the two id lists sit directly inside the layout
    // object.
    text += "}\n";
    text += "Featured ApplicationID=" + std::to_string(kFeatured) + "\n";
    text += IdArray("Top ApplicationID List", "Top ApplicationID", std::vector<int>(std::begin(kTop), std::end(kTop)));
    text += IdArray("Other ApplicationID List", "Other ApplicationID",
                    std::vector<int>(std::begin(kOther), std::end(kOther)));
    return text + "}\n";
}

}  // namespace

// A version record that holds the number as decimal text.
std::string VersionRecordText(int number, const char* info)
{
    return Fill(kVersionText, {{"number", std::to_string(number)}, {"info", info}});
}

// Each pair becomes one CNameValuePair, with its name and value inserted unchanged; the two final
// braces close the array and then the list object.
std::string NameValueListText(const std::vector<std::pair<const char*, const char*>>& pairs)
{
    std::string text = "CNameValuePairList\n{\nName Value Pair List=Array\n{\nItem Count=" + std::to_string(pairs.size()) + "\n";
    for (const auto& [name, value] : pairs)
        text += std::string("Name Value Pair=CNameValuePair\n{\nName=") + name + "\nValue=" + value + "\n}\n";
    return text + "}\n}\n";
}

void AuthorCatalogue(LibraryData& data)
{
    // One record per game, named by its id, as 1001 becomes Resources/Games/1001.gameinfo.txt.
    for (const Game& game : kGames) {
        // A developer name with no match in kDevelopers falls back to that array's first entry.
        const Developer& developer = DeveloperOf(game);
        data.object("Resources/Games/" + std::to_string(game.id) + ".gameinfo.txt",
                    Fill(kGameText, {{"name", game.name},
                                     {"id", std::to_string(game.id)},
                                     {"short", game.shortText},
                                     {"medium", game.mediumText},
                                     {"long", game.longText},
                                     {"picture", GamePictureName(game)},
                                     {"logo", developer.logo},
                                     {"rating", game.rating},
                                     {"developer", developer.about},
                                     {"requirements", game.requirements},
                                     {"size", game.size},
                                     {"price", game.price}}));
    }
    data.object("Resources/Main.applicationlist.txt", MainLayoutText());
    // Every {{root}} in the manager text becomes kTestEndpoint, so every link the catalogue offers
    // leads to the local test endpoint.
    data.object("Resources/OMManagerData.managerinfo.txt", Fill(kManagerText, {{"root", kTestEndpoint}}));
}

}  // namespace sfgen

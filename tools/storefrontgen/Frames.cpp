// Every picture of the frame library: the menu background, radio marks, window textures, the tree
// list's icons, the games' pictures, developer logos and rating badges.
#include <string>

#include "Canvas.h"
#include "Catalogue.h"
#include "LibraryData.h"
#include "Pictures.h"
#include "TypeFace.h"

namespace sfgen {

void AuthorFrames(LibraryData& data)
{
    datagen::TypeFace title, label, badge;
    const std::string bold = data.dejavu() + "/DejaVuSans-Bold.ttf";
    if (!title.open(bold, 15) || !label.open(bold, 13) || !badge.open(bold, 14)) {
        data.fail("cannot open " + bold);
        return;
    }
    // The background is large and smooth; it may be stored lossy when that is much smaller.
    data.frame("Referral_Background", ReferralBackground(), false);
    // A picture control whose image is not in the library shows "!None": nothing at all.
    data.frame("!None", datagen::Canvas(8, 8));
    data.frame("Main_Radio_Normal", RadioMark(false));
    data.frame("Main_Radio_Pressed", RadioMark(true));
    data.frame("Window Texture", WindowTexture(true));
    data.frame("Inactive Window Texture", WindowTexture(false));
    data.frame("Window Title Tile", TitleTile(true));
    data.frame("Inactive Window Title Tile", TitleTile(false));
    data.frame("Folder Closed Icon", FolderIcon(false));
    data.frame("Folder Open Icon", FolderIcon(true));
    data.frame("File Icon", FileIcon());
    for (const Game& game : kGames) data.frame(GamePictureName(game), GamePicture(game, title), false);
    for (const Developer& developer : kDevelopers) data.frame(developer.logo, DeveloperLogo(developer, label));
    for (const Rating& rating : kRatings) data.frame(rating.picture, RatingBadge(rating, badge));
}

}  // namespace sfgen

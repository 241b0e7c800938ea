// The catalogue's content: the dozen fictional games, their developers and ratings, the filters.
#pragma once

namespace sfgen {

struct Game {
    int id;
    const char* name;
    const char* genre;      // the filter it belongs to besides "All Games"
    const char* developer;  // index into kDevelopers by name
    const char* rating;     // rating picture name
    const char* price;
    const char* size;
    const char* shortText;
    const char* mediumText;
    const char* longText;
    const char* requirements;
    unsigned hue;           // the picture's main colour, 0xRRGGBB
    int motif;              // which picture recipe draws it
};

struct Developer {
    const char* logo;  // frame name
    const char* name;
    const char* about;
    unsigned colour;
};

struct Rating {
    const char* picture;  // frame name
    const char* mark;     // text on the badge
    unsigned colour;
};

extern const Game kGames[12];
extern const Developer kDevelopers[4];
extern const Rating kRatings[3];

// The frame name of a game's picture: its ApplicationID followed by "L".
const char* GamePictureName(const Game& game);
const Developer& DeveloperOf(const Game& game);

// The local test endpoint every web link of the catalogue points at.
constexpr const char* kTestEndpoint = "http://127.0.0.1:8642";

}  // namespace sfgen

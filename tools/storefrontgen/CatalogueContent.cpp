// The catalogue's games: names, texts and pictures' looks, all invented for this data set.
#include <cstring>
#include <string>

#include "Catalogue.h"

namespace sfgen {

// DeveloperOf finds a game's developer by comparing the game's developer string with the second
// field here, so that string must match a name exactly. The first field is the frame name written
// as each game's Developer Logo Bitmap Name, and the third is the text written as its Developer
// Information. Order matters for the fallback: an unmatched name gets the first entry.
const Developer kDevelopers[4] = {
    {"DevLogo_Bramblewell", "Bramblewell Studio",
     "Bramblewell Studio is four friends in a converted boathouse who make gentle, clever puzzle games.", 0x4f8a3c},
    {"DevLogo_Ninefold", "Ninefold Games",
     "Ninefold Games builds quick, bright action games that are easy to start and hard to put down.", 0xd05a2a},
    {"DevLogo_Copperleaf", "Copperleaf Works",
     "Copperleaf Works has made story-driven adventures and tinkerer's strategy games since its first garage demo.",
     0xb87333},
    {"DevLogo_Lumenlane", "Lumen Lane",
     "Lumen Lane is a small team that loves cosy management games, warm colours and long tea breaks.", 0x7a5cc8},
};

// Each game's rating field repeats one of these picture names, and AuthorCatalogue writes it
// unchanged as the game's ESRB Bitmap Name; the mark is the text shown on the badge.
const Rating kRatings[3] = {
    {"Rating_AllAges", "ALL", 0x2e9e4f},
    {"Rating_TenPlus", "10+", 0x2f78c4},
    {"Rating_TeenPlus", "13+", 0xc8662a},
};

// Twelve games with ids 1001 to 1012 in order; this order sets the order of ids inside every
// subset of the main layout and indexes GamePictureName's cache. A game appears in a filter only
// if its genre equals that filter's genre word for word, and its developer must equal a name in
// kDevelopers. Price, size and the three texts go into the record as written, each on one line, so
// none holds a line break. The hue 0xf2a541 has red 0xf2, green 0xa5 and blue 0x41; motifs run 0
// to 11, one per game.
const Game kGames[12] = {
    {1001, "Lanternfall", "Puzzle", "Bramblewell Studio", "Rating_AllAges", "$19.99", "14.2 MB",
     "Guide a string of paper lanterns down a windy cliff before the festival begins.",
     "A calm puzzle game of wind, rope and light across 120 cliffside levels.",
     "The harbour festival starts at dusk and every lantern must reach the water. Tilt the wind vanes, tie and "
     "cut the ropes, and steer each lantern past gulls, sparks and sudden gusts. 120 levels, a relaxed mode "
     "without a clock and a level editor for your own cliffs.",
     "Any 1 GHz processor, 256 MB memory, 64 MB video memory, 40 MB disk space.", 0xf2a541, 0},
    {1002, "Brass Orchard", "Strategy and Sim", "Copperleaf Works", "Rating_AllAges", "$24.99", "38.6 MB",
     "Grow clockwork fruit trees and keep the steam pumps of your orchard running.",
     "A farming strategy game of gears, steam and very mechanical apples.",
     "Your great-aunt left you an orchard where the trees are made of brass and the apples tick. Plan the pipe "
     "network, trade gears at the market and wind every tree before the frost. Three seasons of campaign, an "
     "endless mode and twenty machines to build.",
     "1.4 GHz processor, 512 MB memory, 128 MB video memory, 90 MB disk space.", 0xc9a227, 1},
    {1003, "Tidewhistle", "Action", "Ninefold Games", "Rating_AllAges", "$14.99", "21.0 MB",
     "Race a little rescue boat through the surf and pick up stranded swimmers.",
     "An arcade rescue race over rolling waves, with a whistle for every save.",
     "Storms keep catching the holiday crowd off guard, and only your boat is fast enough. Ride the swell, jump "
     "the breakers and bring everyone home before the tide turns. Forty bays, boat upgrades and a two-player "
     "race on one keyboard.",
     "1 GHz processor, 256 MB memory, 64 MB video memory, 50 MB disk space.", 0x2b9ed8, 2},
    {1004, "Moss and Marrow", "Adventure", "Copperleaf Works", "Rating_TenPlus", "$19.99", "64.3 MB",
     "A lost gardener and a talking turnip search an overgrown castle for the way home.",
     "A hand-drawn adventure of riddles, odd friends and very tall weeds.",
     "Something in the castle garden has grown far too big, and the gardener who planted it has vanished. Explore "
     "thirty rooms of vines and stone, talk to the snails who run the place, and solve riddles with a turnip who "
     "thinks he is a knight. About eight hours of story.",
     "1.6 GHz processor, 512 MB memory, 128 MB video memory, 160 MB disk space.", 0x5b8c3a, 3},
    {1005, "Quillstorm", "Puzzle", "Bramblewell Studio", "Rating_AllAges", "$9.99", "9.8 MB",
     "Catch falling letters with your quill and spell words before the ink runs dry.",
     "A quick word game where the alphabet rains from the sky.",
     "Letters tumble down the page and your quill can hold only seven. Spell long words for bonus ink, chain "
     "short ones for speed, and clear the ink blots before they cover the page. Daily puzzles, a calm mode and "
     "a dictionary of 60,000 words.",
     "Any 800 MHz processor, 128 MB memory, 32 MB video memory, 25 MB disk space.", 0x3c5a9a, 4},
    {1006, "Cinder Hopper", "Action", "Ninefold Games", "Rating_TenPlus", "$14.99", "27.5 MB",
     "Hop a spark of flame across cooling lava before it fades out for good.",
     "A fast platformer about a very small fire with very big jumps.",
     "You are the last spark of a sleepy volcano. Jump from ember to ember, grow brighter on coal and steam, and "
     "dodge the dripping caves on the way to the summit. Seventy levels, secret paths and a speed-run clock.",
     "1.2 GHz processor, 256 MB memory, 64 MB video memory, 60 MB disk space.", 0xe4572e, 5},
    {1007, "Starloom", "Puzzle", "Lumen Lane", "Rating_AllAges", "$12.99", "18.4 MB",
     "Weave threads of starlight into constellations on a loom the size of the sky.",
     "A relaxing puzzle of patterns, threads and night skies.",
     "The night weaver has lost her patterns and the sky is coming apart. Cross and knot threads of light to "
     "rebuild each constellation, then hang the finished cloth among the stars. Over 150 patterns and a free "
     "weaving mode with no rules at all.",
     "Any 1 GHz processor, 256 MB memory, 64 MB video memory, 45 MB disk space.", 0x5d4cb8, 6},
    {1008, "Parcel Panic", "Strategy and Sim", "Lumen Lane", "Rating_AllAges", "$19.99", "33.1 MB",
     "Sort, stamp and deliver a town's mail before the last bell of the day.",
     "A busy time-management game at the smallest post office in the valley.",
     "The postmistress has sprained her wrist and the whole valley's mail is now your job. Sort parcels by size "
     "and street, hire cycling couriers, and upgrade the office from one counter to a busy depot. Sixty days of "
     "campaign and an endless rush mode.",
     "1.2 GHz processor, 512 MB memory, 64 MB video memory, 80 MB disk space.", 0xd94f70, 7},
    {1009, "Glimmerdeep", "Puzzle", "Bramblewell Studio", "Rating_TenPlus", "$14.99", "24.7 MB",
     "Match glowing crystals to dig a mine that goes deeper than any map.",
     "A match-three dig for gems, fossils and the lights at the bottom of the world.",
     "Every match cracks the rock a little further. Swap crystals to clear the way, collect fossils for the "
     "museum, and light the lamps before the dark creeps back. Five mines of thirty levels each and a daily "
     "dig with its own board.",
     "1 GHz processor, 256 MB memory, 64 MB video memory, 55 MB disk space.", 0x1fa39a, 8},
    {1010, "Kettle Kingdom", "Strategy and Sim", "Lumen Lane", "Rating_AllAges", "$19.99", "41.9 MB",
     "Brew tea for a kingdom of fussy nobles and grow your stall into a palace tea room.",
     "A cosy tea-shop game with recipes, regulars and one very demanding queen.",
     "Every noble in the kingdom has a favourite blend, and none of them will say what it is. Mix leaves and "
     "spices, learn your regulars' tastes, and turn a market stall into the royal tea room. Forty recipes, "
     "eighty guests and a festival week.",
     "1.2 GHz processor, 512 MB memory, 64 MB video memory, 100 MB disk space.", 0xa8553e, 9},
    {1011, "Pebblewick Derby", "Action", "Ninefold Games", "Rating_AllAges", "$9.99", "16.3 MB",
     "Cheer on racing snails in the slowest, loudest derby of the village year.",
     "A silly racing game of snails, shortcuts and lettuce boosts.",
     "Pebblewick's snail derby is the event of the year, and your snail, Duchess, wants the cup. Train on "
     "garden tracks, pick the right lettuce, and nudge Duchess through puddles and flowerpots. Twelve tracks, "
     "hats for every snail and a four-player party mode.",
     "Any 1 GHz processor, 256 MB memory, 64 MB video memory, 40 MB disk space.", 0x8bb83f, 10},
    {1012, "Hushwood Mysteries", "Adventure", "Copperleaf Works", "Rating_TeenPlus", "$24.99", "72.8 MB",
     "Find the hidden clues of a quiet forest town where every clock has stopped.",
     "A hidden-object mystery in a town that woke up one hour late.",
     "At nine o'clock every clock in Hushwood stopped, and nobody remembers the hour before. Search the bakery, "
     "the library and the old mill for clues, piece together the night, and wind the town back to life. Forty "
     "scenes and six endings.",
     "1.6 GHz processor, 512 MB memory, 128 MB video memory, 180 MB disk space.", 0x3e6b5a, 11},
};

// Builds the name once per game and keeps it, so the pointer it returns stays usable after the
// call; game 1007 gives "1007L", which becomes that game's Bitmap Name.
const char* GamePictureName(const Game& game)
{
    // One string per kGames entry, living for the whole program, which keeps every returned
    // pointer valid.
    static std::string names[12];
    // The index is the game's place in kGames, so the argument must be an element of that array:
    // &kGames[6] uses names[6].
    std::string& name = names[&game - kGames];
    // An empty string means the name is not built yet; a built name always holds the id's digits
    // and "L", so each slot is filled once and then left alone.
    if (name.empty()) name = std::to_string(game.id) + "L";
    // The string never changes after its first fill, so this pointer stays valid across later
    // calls too.
    return name.c_str();
}

// A linear search over the four developers that compares names with strcmp and returns the first
// match.
const Developer& DeveloperOf(const Game& game)
{
    for (const Developer& d : kDevelopers)
        if (std::strcmp(d.name, game.developer) == 0) return d;
    // A name that matches no developer gets the first entry instead of an error, so the caller
    // always receives a developer to use.
    return kDevelopers[0];
}

}  // namespace sfgen

// Every author of the data set: each writes its own kind of files into the data set.
#pragma once

#include <string>

#include "DataSet.h"

namespace datagen {

void authorConfig(DataSet& data);      // game.cfg and the level files
void authorBoard(DataSet& data);       // background, grid, tiles, arrows, goal marker, cursor
void authorCreatures(DataSet& data);   // glorpers, chomper, shadow, ice cube, talker, podium
void authorFood(DataSet& data);        // food kinds, bonus items and their glows
void authorInterface(DataSet& data, const std::string& fontFolder);  // meters, panels, buttons, splash
void authorEffects(DataSet& data);     // lightning, rain, clouds, particles
bool authorFonts(DataSet& data, const std::string& fontFolder);
void authorAnims(DataSet& data);
void authorWidgets(DataSet& data);     // ".aui" files (their pictures come from authorInterface)
void authorEmitters(DataSet& data);
void authorTexts(DataSet& data);
void authorSounds(DataSet& data);
void authorSongs(DataSet& data);

// For review: a contact sheet of every picture and a summary of the sounds and songs (the songs
// rendered with the SoundFont the game plays them with).
bool writeReview(const DataSet& data, const std::string& folder, const std::string& fontFolder,
                 const std::string& soundFont, std::string& why);

}  // namespace datagen

// The menu's song loops on every screen that shows while it plays, not on the menu alone: a screen
// that left its end unanswered left the game silent until another song was asked for, which at the
// title or the high-score table never comes.
#pragma once

class GameShared;
class Music;

// Plays the song that ended again when it is the menu's (each screen that plays it loaded its own);
// any other song (a level's jingle) is left ended.
void loopMenuSong(GameShared& shared, Music* ended);

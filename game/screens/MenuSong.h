// The menu's song loops on every screen that shows while it plays, not on the menu alone: a screen
// that left its end unanswered left the game silent until another song was asked for, which at the
// title or the high-score table never comes.
#pragma once

class Engine;
class Music;

// Plays the menu's song ("menuloop") again when it is the song that ended; any other song (a
// level's jingle) is left ended.
void loopMenuSong(Engine& engine, Music* ended);

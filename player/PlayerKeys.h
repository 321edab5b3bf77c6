#pragma once
// The player window's keys, in one table: the window's key handling (PlayerKeys.cpp) runs it, and
// the help's keyboard page (help/keys.html) and the README's "Keys" line show it row for row, in
// its order and with its words (a test holds the three together).

#include <QKeyCombination>
#include <QString>

#include <vector>

namespace td {

struct WindowKey {
    // What the key does.
    enum class Does {
        Command,      // runs the button `command`'s command, under that button's rules
        PlayOrPause,  // Play, or Pause while the film plays
        EitherOf,     // runs whichever of `command` and `other` is enabled and shown (a mode's two buttons)
        Volume,       // steps the volume slider by `step`
        Escape,       // leaves full screen; elsewhere ends the dialog as a Cancel does
        PressFocused, // presses the button that has the keyboard focus
        PictureMenu,  // opens the picture's context menu over the picture
        SliderPage,   // handled on the focused position or volume slider itself
        Deinterlace,  // deinterlacing on or off (no button has it)
        SoundTrack,   // the next sound track (no button has it)
    };

    QString label;  // the key as the help and the README name it
    QString what;   // what it does, as the help and the README say it
    std::vector<QKeyCombination> keys;  // the keys the row stands for (the keypad's count as these)
    Does does = Does::Command;
    int command = 0;
    int other = 0;
    int step = 0;
    bool repeats = false;  // held down, the key keeps acting
};

// Every key of the window, in the order the help and the README list them.
const std::vector<WindowKey>& WindowKeys();

}  // namespace td

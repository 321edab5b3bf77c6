#pragma once
// What the player window needs from outside, handed to it at construction so that tests can give
// it fakes: the playback engine, the prompts, the master volume, the CD-ROM drives, the colour
// schemes and help.

#include "media/MediaEngine.h"
#include "platform/CdromDrives.h"
#include "platform/Prompts.h"
#include "platform/WaveVolume.h"

#include <QString>

#include <functional>

class QWidget;

namespace td {

class IScreenSaverInhibit;

struct PlayerServices {
    IMediaEngine* engine = nullptr;   // not owned; outlives the window
    IPrompts* prompts = nullptr;      // not owned
    IWaveVolume* volume = nullptr;    // not owned
    ICdromDrives* drives = nullptr;   // not owned; null: no CD-ROM drives
    IScreenSaverInhibit* screenSaver = nullptr;  // not owned; null: the screen may blank
    // Applies one of the eight dialog colour schemes of the application.
    std::function<void(int scheme)> setColorScheme;
    // Opens the help file "decoder.chm" without waiting; does nothing when it cannot.
    std::function<void(QWidget* owner)> showHelp;
    // Ends the process at once with the status (the start-up logo clip is missing).
    std::function<void(int status)> exitProcess;
};

}  // namespace td

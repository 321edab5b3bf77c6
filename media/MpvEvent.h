#pragma once
// The part of one libmpv event the engine uses, copied off libmpv's event thread. It carries our
// own kinds instead of libmpv's numbers, so the code that reacts to events (and its tests) needs
// no libmpv header.

#include <cstdint>

namespace td {

struct MpvEvent {
    enum class Kind {
        StartFile,        // a playlist entry starts opening
        FileLoaded,       // the file is open; size, length and rate can be read
        EndFile,          // an entry ended (see endReason)
        PlaybackRestart,  // a seek or a start has shown its first picture
        EofReached,       // the eof-reached flag changed (see flag)
        Seek,             // libmpv starts carrying out the seek queued last
        CommandReply,     // an asynchronous command has run (see reply and error)
    };
    enum class EndReason { Eof, Stop, Quit, Error, Redirect, Other };

    Kind kind = Kind::StartFile;
    int64_t entry = -1;                 // playlist entry of a start or an end of a file
    EndReason endReason = EndReason::Other;
    int endError = 0;                   // libmpv's error code when endReason is Error
    bool flag = false;                  // the new value of a flag property
    uint64_t reply = 0;                 // the number given to the command a reply answers
    int error = 0;                      // libmpv's error code of a command's reply (0: done)
};

}  // namespace td

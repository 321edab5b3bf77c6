#pragma once
// The playback engine behind the media control (control 1019).
//
// The player window never talks to an engine directly: it uses CMediaPlayer, which turns the
// control's properties (FileName, DisplayMode, Duration, CurrentPosition, ...) into calls on this
// interface. One real implementation plays through libmpv (MpvEngine); window tests use a fake.
//
// Threading: every function is called on the GUI thread only and returns promptly, except Load,
// which returns after at most the engine's bounded load wait and may run the event loop while it
// waits (as the play loop does): other handlers of the program can then run inside Load. Callbacks
// given to the engine are invoked on the GUI thread, never from inside a call on this interface.
//
// Units: positions and lengths are given both in seconds and in frames. Frame numbers count the
// pictures of the file from 0; the frame count is the number of pictures. A position written as
// frame N shows exactly picture N. Seconds are measured from the first picture (time 0).

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace td {

enum class EngineState { Stopped, Paused, Playing };

// One sound track of a file, as the file describes it. Any text the file does not give is empty,
// any number it does not give is 0.
struct SoundTrack {
    QString language;  // the file's language tag ("fra", "en", ...)
    QString title;     // the file's name for the track
    QString codec;     // the coding, in the playback library's short words ("mp2", "ac3", ...)
    int channels = 0;
    int sampleRate = 0;  // samples a second
};

struct LoadResult {
    bool ok = false;
    QString reason;   // the engine's words when ok is false ("unrecognized file format", ...)
    // The loaded file's length in bytes as the engine reads it (0 after a failure). For a Video CD
    // track read from the disc's device this is the length a copy from the disc has (its RIFF
    // header and raw sectors): the mounted file system counts those sectors as 2048-byte ones.
    int64_t bytes = 0;
    // True when the file was refused before anything was closed: the file loaded before it (if
    // any) is still loaded, in the state and at the place it had.
    bool keptPrevious = false;
};

class IMediaEngine {
public:
    virtual ~IMediaEngine() = default;

    // Loads the file (a bare name resolves against the current directory, a path as given) and
    // returns when it is loaded or has failed, or when the bounded wait has passed (a failure).
    // A loaded file does not start: it shows its first picture and reports Stopped until Play.
    // A file refused from what the file system and its first bytes tell (missing, unreadable, not
    // a regular file, not of a kind the engine plays) leaves the previous file as it was, playing
    // or not, and says so (LoadResult::keptPrevious). Otherwise the previous file is closed first,
    // and after a failure nothing is loaded (width 0, duration 0): a file that turns out to have
    // no picture, or that libmpv cannot open.
    //
    // While Load waits, the previous file stays loaded as it was until the new file's facts are
    // read (a refusal keeps it), and nothing is loaded from then on; every other call behaves
    // accordingly. A nested Load fails at once, changing nothing, and CancelLoad (from a handler
    // run inside Load) makes Load give up and return a failure soon, with nothing loaded.
    virtual LoadResult Load(const QString& path) = 0;
    virtual void CancelLoad() = 0;

    // Picture size of the loaded file in pixels; 0 x 0 when nothing is loaded or it has no picture.
    virtual int VideoWidth() const = 0;
    virtual int VideoHeight() const = 0;

    virtual double FrameRate() const = 0;        // pictures per second; 0 when unknown
    virtual double DurationSeconds() const = 0;  // length in seconds; 0 when nothing is loaded
    virtual int64_t FrameCount() const = 0;      // number of pictures; 0 when nothing is loaded

    virtual double PositionSeconds() const = 0;  // time of the picture shown
    virtual int64_t PositionFrame() const = 0;   // number of the picture shown, 0..FrameCount()-1

    // Exact seeks. Values below 0 go to 0; values past the end go to the last picture. A time in
    // seconds shows the picture of that time: frame round(seconds * FrameRate()). The state does
    // not change. Nothing happens while no file is loaded.
    virtual void SeekSeconds(double seconds) = 0;
    virtual void SeekFrame(int64_t frame) = 0;

    virtual void SetRate(double rate) = 0;      // 1.0 normal speed
    virtual void SetLoop(bool endless) = 0;      // true: play the file again and again
    virtual void SetVolume(double percent) = 0; // audio output volume, 0..100

    // Play starts or resumes; after the end of the file it restarts from the start.
    virtual void Play() = 0;
    // Pause holds the picture shown and reports Paused from any state of a loaded file, Stopped
    // included (a seek then shows its picture paused).
    virtual void Pause() = 0;
    // Stop halts playback; the position stays where it is until it is written.
    virtual void Stop() = 0;
    virtual EngineState State() const = 0;       // Stopped also once the end of the file is reached

    // Interlaced pictures. While on (the default), each picture the file flags as interlaced is
    // deinterlaced as it is drawn: one picture out for each picture in, at its own time, so frame
    // numbers, steps and seeks are as without it; pictures flagged progressive are drawn as they
    // are stored. The setting holds for the file loaded and every later one until changed; where a
    // change alters the loaded file's pictures, the picture at the position shown is drawn again
    // the new way (the position and the state do not change).
    virtual void SetDeinterlace(bool on) = 0;
    virtual bool Deinterlace() const = 0;

    // The loaded file's sound tracks in the file's order (empty when nothing is loaded or the
    // file has no sound), the index in that list of the one that plays (-1 when none does), and
    // the choice of another: it plays from the position shown on, the position and the state do
    // not change, and an index out of the list does nothing. Each load starts with the file's own
    // choice of track (the one
    // it marks as its default, otherwise its first).
    virtual std::vector<SoundTrack> SoundTracks() const = 0;
    virtual int CurrentSoundTrack() const = 0;
    virtual void SelectSoundTrack(int index) = 0;

    // Video output. The callback runs on the GUI thread whenever a new picture is ready to be drawn:
    // after a load, after each seek and for each picture played. It is posted, never called from
    // inside a call on this interface; an empty callback detaches.
    virtual void SetFrameReadyCallback(std::function<void()> callback) = 0;
    // Draws the current picture into target (Format_RGB32, any size), scaled to fit with its aspect
    // kept and black bars around it. Returns false when there is no picture to draw.
    virtual bool RenderFrame(QImage& target) = 0;
};

}  // namespace td

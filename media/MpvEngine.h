#pragma once
// The playback engine on libmpv: one mpv instance, its software renderer, and the file facts the
// media control needs (picture size, frame rate, length, frame count).
//
// Threading: construct, use and destroy on the GUI thread. One event thread of the engine's own
// blocks in libmpv's event wait; it copies each event it cares about into a queue and posts one
// queued call to this object, which the GUI thread runs to take the queue. The render-update
// callback arrives on libmpv's video thread and also only posts a queued call. Neither touches
// the engine's state. Load waits on the queue and the render signal (5 s at most), so it wakes
// as soon as there is something to do and never polls. Nothing on the GUI thread waits inside
// libmpv's event call: with a zero timeout that call still sleeps the thread briefly.
//
// Frames: a position written as frame N becomes an exact seek to the time of picture N; the frame
// shown is the time of the picture shown, counted in pictures from the first. While playing that
// time is read once per new picture, as the picture arrives; until a seek is carried out its
// target stands in for it. Files of MPEG program streams, Video CD tracks and elementary MPEG
// video seek with a demuxer offset so that exact seeks and back steps land on the asked picture.
// Elementary streams get their frame count and length from their own picture index, program
// streams from their own first and last time stamps (one without any is played as its bare video
// stream, timed by its pictures). Video CD track files (RIFF/CDXA) are read through the sector
// reader, and a Video CD track on a mounted CD-ROM from the disc's device through the track
// reader. In an AVI whose index leaves slots empty, frame N is a slot: it shows the last real
// picture at or before it, and the position stays N until playback reaches the next picture.
//
// Video: nothing is drawn unless asked. Whoever shows the video should call RenderFrame from the
// frame-ready callback; while no callback is set the engine takes each new picture itself, without
// drawing it, so that playback keeps time with nobody watching.

#include "media/MediaEngine.h"
#include "platform/CdromDrives.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;
class QElapsedTimer;

namespace td {

class MpvEngine final : public QObject, public IMediaEngine {
    Q_OBJECT
public:
    // How long Load waits for libmpv to open a file before it reports a failure.
    static constexpr int kLoadTimeoutMs = 5000;

    explicit MpvEngine(QObject* parent = nullptr);
    ~MpvEngine() override;
    MpvEngine(const MpvEngine&) = delete;
    MpvEngine& operator=(const MpvEngine&) = delete;

    // Where Load looks up whether a file lies on a mounted CD-ROM (not owned; it must outlive the
    // engine). Null restores the engine's own view of the system's drives.
    void SetCdromDrives(const ICdromDrives* drives);

    // False when libmpv could not be started; every Load then fails with the reason.
    bool IsValid() const { return m_mpv != nullptr; }

    LoadResult Load(const QString& path) override;

    // The value libmpv holds for one of its options, as text ("" when unknown), so that the
    // configuration the engine starts with can be checked.
    QString OptionValue(const char* name) const;

    int VideoWidth() const override { return m_width; }
    int VideoHeight() const override { return m_height; }
    double FrameRate() const override { return m_fps; }
    double DurationSeconds() const override { return m_duration; }
    int64_t FrameCount() const override { return m_frames; }

    double PositionSeconds() const override;
    int64_t PositionFrame() const override;

    void SeekSeconds(double seconds) override;
    void SeekFrame(int64_t frame) override;

    void SetRate(double rate) override;
    void SetLoop(bool endless) override;
    void SetVolume(double percent) override;

    void Play() override;
    void Pause() override;
    void Stop() override;
    EngineState State() const override;

    void SetFrameReadyCallback(std::function<void()> callback) override;
    bool RenderFrame(QImage& target) override;

private:
    struct FileFacts;
    // The part of one libmpv event the engine uses, copied off the event thread.
    struct Event {
        enum class Property { Other, EofReached };
        int id = 0;                 // mpv_event_id
        int64_t entry = -1;         // playlist entry of a start or an end of a file
        int endReason = 0;          // how a file ended
        int endError = 0;           // and with what error
        Property property = Property::Other;
        double value = 0;           // its value (a flag as 0 or 1; 0 when it has none)
    };

    void CreateMpv();
    void StopEventThread();
    void EventLoop();
    static std::optional<Event> CopyEvent(const mpv_event& event);
    void Unload();
    void DrainEvents();
    // Brings the observed values up to date from the getters: events only, no call into the core.
    void CatchUp() const { const_cast<MpvEngine*>(this)->DrainEvents(); }
    void HandleEvent(const Event& event);
    double ShownTime() const;
    double PictureTime() const;
    void OnRenderUpdate();
    bool ReadFileFacts(const FileFacts& known);
    void SeekExact(double seconds);
    std::optional<Event> WaitEvent(const QElapsedTimer& clock, qint64 deadlineMs);
    bool RenderPicture(QImage& target);
    void SkipPicture();

    bool GetFlag(const char* name) const;
    double GetDouble(const char* name, double fallback) const;
    int64_t GetInt(const char* name, int64_t fallback) const;
    void SetFlag(const char* name, bool value);
    void SetDouble(const char* name, double value);

    static void RenderUpdateCallback(void* self);

    std::unique_ptr<CdromDrives> m_ownDrives;
    const ICdromDrives* m_drives = nullptr;
    mpv_handle* m_mpv = nullptr;
    mpv_render_context* m_render = nullptr;
    QString m_startError;
    std::atomic<bool> m_renderPending{false};

    // Between the event thread, the render-update callback and the GUI thread.
    std::thread m_eventThread;
    std::atomic<bool> m_quitting{false};
    std::mutex m_queueLock;
    std::condition_variable m_queueSignal;
    std::deque<Event> m_queue;      // events not yet taken by the GUI thread
    bool m_drainPosted = false;     // a queued call to take them is on its way
    bool m_newPicture = false;      // a render update came since Load last looked
    std::function<void()> m_frameReady;
    bool m_pictureWhileLoading = false;

    // The loaded file; all zero when nothing is loaded.
    bool m_loaded = false;
    int m_width = 0;
    int m_height = 0;
    double m_fps = 0;
    double m_duration = 0;
    int64_t m_frames = 0;
    double m_origin = 0;    // libmpv's time of the first picture (not 0 in elementary streams)
    bool m_stopped = true;      // Stop, the end or a fresh load hold the state at Stopped until Play
    bool m_paused = true;       // what the engine last asked of libmpv's pause
    bool m_restarting = false;  // Play after the end: seeking back to the start

    // While playing, the time of the picture last taken for drawing, so that the play loop's
    // frequent questions need no round trip into libmpv's core. Not a number: ask libmpv.
    double m_frameTime = std::numeric_limits<double>::quiet_NaN();
    // An exact seek asked for and not yet carried out: until libmpv reports the seek done, the
    // position is the seek's target (within a bounded wait).
    double m_seekTarget = std::numeric_limits<double>::quiet_NaN();
    std::unique_ptr<QElapsedTimer> m_seekClock;
    // A sparse AVI's slots that hold a picture (empty for every other file), and the time of the
    // slot last asked for when it holds none: the position until playback passes it. Not a number
    // when none is held.
    std::vector<int64_t> m_realSlots;
    mutable double m_heldTime = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace td

#pragma once
// The playback engine on libmpv: one mpv instance, its software renderer, and the file facts the
// media control needs (picture size, frame rate, length, frame count).
//
// Threading: construct, use and destroy on the GUI thread. libmpv's wakeup and render-update
// callbacks arrive on libmpv's own threads; they only post a queued call to this object (at most
// one pending of each kind) and the GUI thread then drains libmpv's events or reports the new
// picture. Load drains libmpv's events on the calling thread while it waits (5 s at most).
//
// Frames: a position written as frame N becomes an exact seek to the time of picture N; the frame
// shown is read back from libmpv's estimated frame number. Files of MPEG program streams, Video CD
// tracks and elementary MPEG video seek with a demuxer offset so that exact seeks and back steps
// land on the asked picture. Elementary streams get their frame count and length from their own
// picture index, and Video CD track files (RIFF/CDXA) are read through the sector reader. A Video
// CD track on a mounted CD-ROM is read from the disc's device through the track reader.
//
// Video: nothing is drawn unless asked. Whoever shows the video should call RenderFrame from the
// frame-ready callback; while no callback is set the engine takes each new picture itself (into a
// tiny scratch image) so that playback keeps time with nobody watching.

#include "media/MediaEngine.h"
#include "platform/CdromDrives.h"

#include <QObject>

#include <atomic>
#include <memory>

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

    void CreateMpv();
    void Unload();
    void DrainEvents();
    void HandleEvent(const mpv_event& event);
    void OnRenderUpdate();
    bool ReadFileFacts(const FileFacts& known);
    void SeekExact(double seconds);
    mpv_event* WaitEvent(const QElapsedTimer& clock, qint64 deadlineMs);
    bool RenderPicture(QImage& target);

    bool GetFlag(const char* name) const;
    double GetDouble(const char* name, double fallback) const;
    int64_t GetInt(const char* name, int64_t fallback) const;
    void SetFlag(const char* name, bool value);
    void SetDouble(const char* name, double value);

    static void WakeupCallback(void* self);
    static void RenderUpdateCallback(void* self);

    std::unique_ptr<CdromDrives> m_ownDrives;
    const ICdromDrives* m_drives = nullptr;
    mpv_handle* m_mpv = nullptr;
    mpv_render_context* m_render = nullptr;
    QString m_startError;
    std::atomic<bool> m_wakeupPending{false};
    std::atomic<bool> m_renderPending{false};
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
    mutable bool m_stopped = true;  // Stop, the end or a fresh load hold the state at Stopped until Play
    bool m_restarting = false;  // Play after the end: seeking back to the start
};

}  // namespace td

#include "media/MpvEngine.h"

#include "media/AviSlots.h"
#include "media/EventPump.h"
#include "media/FileClassifier.h"
#include "media/FileFactReader.h"
#include "media/MpvCore.h"
#include "media/MpvEventSource.h"
#include "media/MpvNames.h"
#include "media/MpvSoftwareRender.h"
#include "media/MpvStreamAdapter.h"
#include "media/PictureKeeper.h"
#include "media/OpenPlan.h"
#include "media/PlaybackState.h"
#include "platform/CdromDrives.h"
#include "platform/MessagePump.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace td {

namespace n = mpvname;

namespace {

// How far before an exact seek's target the demuxer starts reading in MPEG streams, so that the
// group of pictures holding the target is decoded from its start (seconds).
constexpr double kMpegDemuxerOffset = 1.5;
// After a file is open, how long Load waits at most for its first picture.
constexpr int kFirstPictureWaitMs = 1500;
// A first picture later than this is taken as a time stamp oddity, not as the file's time 0.
constexpr double kMaxOrigin = 1.0;
// How long a seek's target stands in for the position while libmpv has not reported that seek
// done. Every seek is followed to its own restart, a refusal or the file's end (PlaybackState.h),
// so this only bounds what a libmpv that never answers would do; a seek on a slow, loaded machine
// (under the sanitizers) can take over a second.
constexpr qint64 kSeekReportMs = 5000;

constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();
// How long a picture handed over may wait for the GUI thread before the keeper takes it
// (PictureKeeper.h): well above the time a busy GUI thread takes to get to it, well below the
// 200 ms after which libmpv gives up on it.
constexpr std::chrono::milliseconds kPicturePatience{40};

OpenPlan PlanOpen(const FileSource& source);

// One of an open's reads of the file, on a thread of its own. The thread and the engine share
// this, so either may leave first: an engine that gives up on a stalled read (a drive that stops
// answering) goes on at once, and the thread ends by itself once its read comes back, touching
// nothing but this and what it was given.
template <typename Result>
struct BackgroundRead {
    using Read = std::function<Result(const std::stop_token&, ReadProgress&)>;
    std::stop_source stop;
    ReadProgress progress;
    std::mutex lock;
    bool done = false;
    Result result{};
    // Called under the lock when the read is done, while the engine waits for it.
    std::function<void()> wake;

    static void Run(const std::shared_ptr<BackgroundRead>& job, const Read& read)
    {
        Result result = read(job->stop.get_token(), job->progress);
        const std::lock_guard hold(job->lock);
        job->result = std::move(result);
        job->done = true;
        if (job->wake)
            job->wake();
    }
};

}  // namespace

class MpvEngine::Impl {
public:
    Impl();
    ~Impl();

    LoadResult Load(const QString& path);
    double PositionSeconds() const;
    int64_t PositionFrame() const;
    void SeekSeconds(double seconds);
    void SeekFrame(int64_t frame);
    void Play();
    void Pause();
    void Stop();
    EngineState State() const;
    bool RenderFrame(QImage& target);
    void SetDeinterlace(bool on);
    // The file's sound tracks, with libmpv's number of each in `numbers` and the index of the one
    // that plays in `current` (-1 when none does).
    std::vector<SoundTrack> ReadSoundTracks(std::vector<int64_t>* numbers, int* current) const;
    void SelectSoundTrack(int index);

    // Load, step by step.
    std::optional<OpenPlan> ReadPlan(const QString& absolute, const QElapsedTimer& clock, QString& failure);
    template <typename Result>
    std::optional<Result> ReadInBackground(const std::function<Result(const std::stop_token&, ReadProgress&)>& read,
                                           const QElapsedTimer& clock, QString& failure);
    bool WaitWithEventsRunning(const QElapsedTimer& clock, qint64 deadlineMs, const std::function<bool()>& ready);
    QString SendLoadfile(const OpenPlan& plan, int64_t& entryId);
    QString WaitUntilOpen(int64_t entryId, const QElapsedTimer& clock);
    QString ShowFirstPicture(const OpenPlan& plan, const QElapsedTimer& clock);
    enum class FirstPicture { Shown, Missing, Ended };
    FirstPicture WaitForPicture(const QElapsedTimer& clock);
    bool ReadFileFacts(const OpenPlan& plan);
    void EndAtLastPicture(const OpenPlan& plan);
    LoadResult Abandon(const QString& failure);
    void Unload();

    std::optional<MpvEvent> WaitEvent(const QElapsedTimer& clock, qint64 deadlineMs);
    void DrainEvents();
    void TakeLoadingPicture();
    // The playback as it stands once the events already queued are taken into account; the
    // queue itself is left for the GUI thread's own call.
    Playback Current() const;
    double ShownTime() const;
    double PictureTime() const;
    void SeekExact(double seconds);
    void OnRenderUpdate();
    static void RenderUpdateCallback(void* self);
    bool TakeLeftPicture();
    void AskToDraw();
    void SkipHandedPicture();

    std::unique_ptr<CdromDrives> ownDrives = std::make_unique<CdromDrives>();
    const ICdromDrives* drives = ownDrives.get();
    QString startError;

    // Declared in the order of their dependencies, so that they are freed in the right order:
    // the pump's thread ends while the core is alive, the render context goes before the core,
    // and calls posted to the GUI thread are dropped only after nothing can post any more.
    QObject gui;
    MpvHandle mpv;
    MpvRenderContext render;
    // While a load waits for libmpv, its events stay queued for the load itself, which takes them
    // in order.
    EventPump pump{&gui, [this] {
                       if (!loadWaiting)
                           DrainEvents();
                   }};
    // Last, so that its thread ends first.
    std::unique_ptr<PictureKeeper> keeper;

    std::atomic<bool> renderPending{false};
    std::function<void()> frameReady;
    bool pictureWhileLoading = false;
    // A Load is under way, with the event loop running; the handlers run by that loop may ask it
    // to give up (CancelLoad). Until the file before is closed it stays as it was, shown and
    // followed as ever; from then on the load waits for libmpv and takes its pictures itself.
    bool opening = false;
    bool cancelRequested = false;
    bool loadWaiting = false;

    // The loaded file; all zero when nothing is loaded.
    bool loaded = false;
    int width = 0;
    int height = 0;
    double fps = 0;
    double duration = 0;
    int64_t frames = 0;
    double origin = 0;    // libmpv's time of frame 0 (not 0 in elementary streams)
    double pictureLead = 0;  // how far before picture n's time n / fps a seek to it aims (seconds)
    // libmpv's time of the first picture: the origin, but earlier in an AVI whose writer left a
    // lead-in of empty slots after its first picture (OpenPlan::leadInSlots). A seek to frame 0
    // goes there: a seek to the origin would show the next picture.
    double start = 0;
    bool paused = true;   // what the engine last asked of libmpv's pause
    Playback play;
    uint64_t seeksSent = 0;  // numbers the seeks, across files, so that no late reply is taken
    QElapsedTimer seekClock;
    // A sparse AVI's slots that hold a picture (empty for every other file), and the time of the
    // slot last asked for when it holds none: the position until playback passes it. Not a
    // number when none is held.
    std::vector<int64_t> realSlots;
    double heldTime = kNoTime;
    // Whether interlaced pictures are deinterlaced; for the engine's whole life, not per file.
    bool deinterlace = true;
    // Whether the loaded file can hold interlaced pictures (its plan's), and whether the
    // deinterlacer is in its video chain: while both the choice and the file ask for it.
    bool fileMayInterlace = true;
    bool deinterlacerIn = false;
    // The film was at its end when the deinterlacing changed: libmpv draws the last picture again
    // by seeking to it, which ends its report of the end, but Play must still start from the
    // start. Until the next seek.
    bool endBeforeRedraw = false;
};

MpvEngine::Impl::Impl()
{
    mpv = CreateEmbeddedMpv(startError);
    if (!mpv)
        return;
    int error = 0;
    render = CreateSoftwareRenderContext(mpv.get(), error);
    if (!render) {
        startError = QString::fromUtf8(mpv_error_string(error));
        mpv.reset();
        return;
    }
    // Reaching the end is a stop, even once the position is moved away from the end again.
    mpv_observe_property(mpv.get(), 0, n::kEofReached, MPV_FORMAT_FLAG);
    keeper = std::make_unique<PictureKeeper>(kPicturePatience, [this] { return TakeLeftPicture(); });
    mpv_render_context_set_update_callback(render.get(), &Impl::RenderUpdateCallback, this);
    pump.Start(MpvEventSource(mpv.get()), MpvEventWake(mpv.get()));
}

MpvEngine::Impl::~Impl()
{
    // No callback runs once this returns: what it uses is freed next.
    if (render)
        mpv_render_context_set_update_callback(render.get(), nullptr, nullptr);
}

// --- Events ------------------------------------------------------------------------------------

// Runs on libmpv's video thread: post to the GUI thread, never call libmpv here.
void MpvEngine::Impl::RenderUpdateCallback(void* self)
{
    auto* impl = static_cast<Impl*>(self);
    impl->keeper->Handed();
    if (impl->renderPending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        &impl->gui,
        [impl] {
            impl->renderPending = false;
            impl->OnRenderUpdate();
        },
        Qt::QueuedConnection);
}

void MpvEngine::Impl::DrainEvents()
{
    for (const MpvEvent& event : pump.Take())
        play.Apply(event);
    // A film that has played to its end is stopped, and libmpv must hold it. libmpv pauses at the
    // end only once the audio has drained; a seek made before that (a rewind right after the
    // end) would otherwise play on from the new place while the engine reports the stop.
    if (loaded && play.stopped && !play.restarting && !paused) {
        SetFlag(mpv.get(), n::kPause, true);
        paused = true;
    }
}

Playback MpvEngine::Impl::Current() const
{
    Playback current = play;
    pump.ForEachQueued([&current](const MpvEvent& event) { current.Apply(event); });
    return current;
}

void MpvEngine::Impl::OnRenderUpdate()
{
    if (!render)
        return;
    uint64_t flags = 0;
    {
        std::lock_guard<std::mutex> lock(keeper->RenderLock());
        flags = mpv_render_context_update(render.get());
    }
    if (!(flags & MPV_RENDER_UPDATE_FRAME))
        return;
    if (loadWaiting) {
        TakeLoadingPicture();
        return;
    }
    // The time of the picture about to be drawn. libmpv's core has finished handing it over by
    // the time it answers, so while playing, the position reported is the picture on screen, and
    // the window's counter changes together with the picture (one repaint for both).
    if (loaded && !play.stopped && !paused) {
        play.frameTime = GetDouble(mpv.get(), n::kTimePos, kNoTime);
        // Once playback reaches the next real picture, the slot asked for no longer stands in.
        if (std::isfinite(heldTime) && play.frameTime >= heldTime)
            heldTime = kNoTime;
    }
    if (frameReady) {
        frameReady();
        return;
    }
    // Nobody shows the video: take the picture anyway, or libmpv waits for it on every frame.
    SkipHandedPicture();
}

void MpvEngine::Impl::SkipHandedPicture()
{
    PictureKeeper::Taking taking(*keeper);
    SkipPicture(render.get());
    taking.Done();
}

// On the keeper's thread, with the render lock held: the GUI thread has left a picture waiting.
bool MpvEngine::Impl::TakeLeftPicture()
{
    if (!(mpv_render_context_update(render.get()) & MPV_RENDER_UPDATE_FRAME))
        return false;
    SkipPicture(render.get());
    // libmpv keeps it as its current picture; whoever shows the video draws it from there. The
    // GUI thread's own call for it may already have found it gone, so it is asked again.
    AskToDraw();
    return true;
}

// From any thread: once the GUI thread gets there, whoever shows the video draws libmpv's current
// picture, if a file is still loaded.
void MpvEngine::Impl::AskToDraw()
{
    QMetaObject::invokeMethod(
        &gui,
        [this] {
            if (frameReady && loaded)
                frameReady();
        },
        Qt::QueuedConnection);
}

// libmpv's video output waits for each new picture to be taken before it goes on (and gives up
// only after 200 ms). While a file opens nobody draws: the GUI thread takes each picture as the
// render-update call for it runs in the open's loop, with the render lock of the keeper held.
void MpvEngine::Impl::TakeLoadingPicture()
{
    PictureKeeper::Taking taking(*keeper);
    SkipPicture(render.get());
    taking.Done();
    pictureWhileLoading = true;
}

// Runs the event loop until `ready` holds (true), or the open is given up or its deadline passes
// (false). Every handler of the program may run in between, as in the play loop; the wake-ups
// are libmpv's events and pictures, the plan's end and the program's own events.
bool MpvEngine::Impl::WaitWithEventsRunning(const QElapsedTimer& clock, qint64 deadlineMs,
                                            const std::function<bool()>& ready)
{
    for (;;) {
        if (ready())
            return true;
        const qint64 left = deadlineMs - clock.elapsed();
        if (cancelRequested || left <= 0)
            return false;
        WaitForNextEvent(static_cast<int>(left));
    }
}

std::optional<MpvEvent> MpvEngine::Impl::WaitEvent(const QElapsedTimer& clock, qint64 deadlineMs)
{
    std::optional<MpvEvent> event;
    WaitWithEventsRunning(clock, deadlineMs, [&] { return (event = pump.TakeOne()).has_value(); });
    return event;
}

// --- Loading -----------------------------------------------------------------------------------

void MpvEngine::Impl::Unload()
{
    loaded = false;
    width = height = 0;
    fps = 0;
    duration = 0;
    frames = 0;
    origin = 0;
    pictureLead = 0;
    start = 0;
    paused = true;
    play = Playback{};
    realSlots.clear();
    heldTime = kNoTime;
    endBeforeRedraw = false;
}

LoadResult MpvEngine::Impl::Load(const QString& path)
{
    // Handlers run while a file opens; none may start another open inside it.
    if (opening)
        return {false, QStringLiteral("another file is still opening"), 0, true};
    if (!mpv) {
        Unload();
        return {false, startError};
    }

    // From here the load waits with the event loop running: a handler it runs may ask it to give
    // up, and must not start another.
    opening = true;
    cancelRequested = false;
    struct Opening {
        Impl& impl;
        ~Opening()
        {
            impl.opening = impl.loadWaiting = false;
            // Events the load left queued (their call ran while it waited) are taken as ever.
            QMetaObject::invokeMethod(
                &impl.gui,
                [&impl = impl] {
                    if (!impl.loadWaiting)
                        impl.DrainEvents();
                },
                Qt::QueuedConnection);
        }
    } whileOpening{*this};
    QElapsedTimer clock;
    clock.start();
    QString failure;
    const std::optional<OpenPlan> read = ReadPlan(QFileInfo(path).absoluteFilePath(), clock, failure);
    if (!read) {
        Unload();
        return Abandon(failure);
    }
    const OpenPlan& plan = *read;
    // A file refused before it reaches libmpv leaves the film before it loaded and as it was:
    // the window goes on showing it.
    if (plan.refusal)
        return {false, *plan.refusal, 0, true};
    Unload();
    pictureWhileLoading = false;
    loadWaiting = true;
    // libmpv's open has the whole bound of its own.
    clock.restart();

    // A loaded file must not start by itself.
    SetFlag(mpv.get(), n::kPause, true);
    SetDouble(mpv.get(), n::kHrSeekDemuxerOffset, plan.mpegVideo ? kMpegDemuxerOffset : plan.seekLead);
    // Events of earlier files must not be mistaken for this load's.
    DrainEvents();

    int64_t entryId = -1;
    if (QString error = SendLoadfile(plan, entryId); !error.isEmpty())
        return Abandon(error);
    failure = WaitUntilOpen(entryId, clock);
    if (failure.isEmpty())
        failure = ShowFirstPicture(plan, clock);
    if (failure.isEmpty() && !ReadFileFacts(plan))
        failure = QStringLiteral("the file has no video");
    if (failure.isEmpty() && cancelRequested)
        failure = QStringLiteral("the open was given up");
    if (!failure.isEmpty())
        return Abandon(failure);
    EndAtLastPicture(plan);

    loaded = true;
    const LoadResult opened{true, {}, plan.bytes};
    if (pictureWhileLoading) {
        // The first picture was taken while loading; let whoever shows the video draw it now.
        AskToDraw();
    }
    return opened;
}

namespace {

// On a thread of the open's own: everything Load learns about the file before libmpv opens it.
OpenPlan PlanOpen(const FileSource& source)
{
    // Each kind in turn, by its own rules (media/kinds/): the first that recognises the file and
    // plans it opens it. A track on a mounted disc is known from where it lies.
    const QString& absolute = source.path;
    for (const FileKindRules* rules : FileKinds()) {
        if (!rules->recognises(source))
            continue;
        OpenPlan plan;
        plan.url = QFile::encodeName(absolute);
        plan.bytes = QFileInfo(absolute).size();
        plan.mpegVideo = rules->demuxerOffset;
        plan.demuxer = rules->demuxer;
        if (rules->plan(source, plan))
            return plan;
    }
    // Whatever else a file holds (a playlist, a list of other files, a network session, another
    // container) libmpv never sees it.
    OpenPlan refused;
    refused.refusal = UnplayableKindReason(FileKind::Other);
    return refused;
}

}  // namespace

template <typename Result>
std::optional<Result> MpvEngine::Impl::ReadInBackground(const std::function<Result(const std::stop_token&, ReadProgress&)>& read,
                                                        const QElapsedTimer& clock, QString& failure)
{
    using Job = BackgroundRead<Result>;
    auto job = std::make_shared<Job>();
    job->wake = [this] { QMetaObject::invokeMethod(&gui, [] {}, Qt::QueuedConnection); };
    try {
        std::thread(&Job::Run, job, read).detach();
    } catch (const std::system_error& error) {
        failure = QStringLiteral("no thread could be started to read the file (%1)").arg(QString::fromLocal8Bit(error.what()));
        return std::nullopt;
    }
    // Slow storage is waited for as long as its reads keep coming; storage that gives nothing for
    // the open's whole bound has stopped answering.
    const auto finished = [&job] {
        const std::lock_guard hold(job->lock);
        return job->done;
    };
    bool done = false;
    while (!done && !cancelRequested) {
        const qint64 quiet = job->progress.QuietMs();
        if (quiet >= kLoadTimeoutMs)
            break;
        done = WaitWithEventsRunning(clock, clock.elapsed() + kLoadTimeoutMs - quiet, finished);
    }
    const std::lock_guard hold(job->lock);
    // Nothing may post to the engine once the wait is over.
    job->wake = nullptr;
    if (done)
        return std::move(job->result);
    job->stop.request_stop();
    failure = cancelRequested ? QStringLiteral("the open was given up")
                              : QStringLiteral("timed out while reading the file (the drive does not answer)");
    return std::nullopt;
}

std::optional<OpenPlan> MpvEngine::Impl::ReadPlan(const QString& absolute, const QElapsedTimer& clock,
                                                  QString& failure)
{
    // First the name: on storage that stopped answering even looking it up waits. Its folders'
    // entries are then in memory for the disc lookup below.
    const auto found = ReadInBackground<std::optional<QString>>(
        [absolute](const std::stop_token&, ReadProgress& progress) {
            std::optional<QString> refusal = UnplayableReason(absolute);
            if (!refusal)
                QFileInfo(absolute).canonicalFilePath();
            progress.Arrived();
            return refusal;
        },
        clock, failure);
    if (!found)
        return std::nullopt;
    if (*found) {
        OpenPlan refused;
        refused.refusal = *found;
        return refused;
    }
    // Which disc the file lies on is looked up on this thread: the drives' owner need not
    // outlive a read that is given up.
    const std::optional<CdromFile> onDisc = drives->Locate(absolute);
    return ReadInBackground<OpenPlan>(
        [absolute, onDisc](const std::stop_token& stop, ReadProgress& progress) {
            return PlanOpen(FileSource{absolute, onDisc, stop, &progress});
        },
        clock, failure);
}

QString MpvEngine::Impl::SendLoadfile(const OpenPlan& plan, int64_t& entryId)
{
    // The path goes as an argument of its own, never inside a command string. Options given
    // with the file hold for this file only.
    QByteArrayList options;
    if (plan.SmallPicture())
        options << n::kOneDecodingThread;
    if (plan.DemuxInline())
        options << n::kNoDemuxerThread << n::kNoCache;
    // Only libavformat reads the file, with the demuxers FileClassifier allows (MpvCore.cpp).
    options << n::kLavfOnly << n::kEndNone;
    if (plan.demuxer)
        options << QByteArray(n::kDemuxerFormat) + '=' + plan.demuxer;
    // The video chain of this file: with the deinterlacer where it may have work.
    fileMayInterlace = plan.mayInterlace;
    deinterlacerIn = deinterlace && fileMayInterlace;
    options << QByteArray(n::kVideoFilters) + '=' + (deinterlacerIn ? n::kDeinterlaceFilter : "");
    const QByteArray joined = options.join(',');
    const char* command[] = {n::kLoadfile, plan.url.constData(), n::kReplace,
                             joined.isEmpty() ? nullptr : joined.constData(), nullptr};
    MpvNode result;
    const int error = mpv_command_ret(mpv.get(), command, result.get());
    if (error < 0)
        return QString::fromUtf8(mpv_error_string(error));
    const mpv_node& map = *result;
    if (map.format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < map.u.list->num; ++i) {
            const mpv_node& value = map.u.list->values[i];
            if (qstrcmp(map.u.list->keys[i], n::kPlaylistEntryId) == 0 && value.format == MPV_FORMAT_INT64)
                entryId = value.u.int64;
        }
    }
    return {};
}

QString MpvEngine::Impl::WaitUntilOpen(int64_t entryId, const QElapsedTimer& clock)
{
    // This entry's start, then its FILE_LOADED or its END_FILE (a new load first ends the old
    // file with reason "stop").
    bool started = false;
    for (;;) {
        if (cancelRequested)
            return QStringLiteral("the open was given up");
        if (clock.elapsed() >= kLoadTimeoutMs)
            return QStringLiteral("timed out while opening the file");
        const std::optional<MpvEvent> event = WaitEvent(clock, kLoadTimeoutMs);
        if (!event)
            continue;
        switch (event->kind) {
        case MpvEvent::Kind::StartFile:
            if (entryId < 0 || event->entry == entryId) {
                entryId = event->entry;
                started = true;
            }
            break;
        case MpvEvent::Kind::FileLoaded:
            if (started)
                return {};
            break;
        case MpvEvent::Kind::EndFile:
            if (event->entry != entryId)
                break;  // the previous file ending
            if (event->endReason == MpvEvent::EndReason::Error)
                return QString::fromUtf8(mpv_error_string(event->endError));
            if (event->endReason == MpvEvent::EndReason::Redirect)
                return QStringLiteral("the file is a playlist, not a media file");
            return QStringLiteral("the file was closed while opening");
        default:
            play.Apply(*event);
            break;
        }
    }
}

MpvEngine::Impl::FirstPicture MpvEngine::Impl::WaitForPicture(const QElapsedTimer& clock)
{
    const qint64 deadline = std::min<qint64>(clock.elapsed() + kFirstPictureWaitMs, kLoadTimeoutMs);
    while (clock.elapsed() < deadline) {
        const std::optional<MpvEvent> event = WaitEvent(clock, deadline);
        if (!event)
            break;
        if (event->kind == MpvEvent::Kind::EndFile)
            return FirstPicture::Ended;
        play.Apply(*event);
        // The start's restart, or that of the seek asked last (not of an earlier one).
        if (event->kind == MpvEvent::Kind::PlaybackRestart && !play.SeekInFlight())
            return FirstPicture::Shown;
    }
    return FirstPicture::Missing;
}

QString MpvEngine::Impl::ShowFirstPicture(const OpenPlan& plan, const QElapsedTimer& clock)
{
    // The first picture is decoded after the file is open; its time is the file's time 0.
    // Elementary streams carry no time stamps: libmpv numbers their pictures from 0 when a file
    // opens but from one picture later after any seek, so they are seeked to their start once
    // here and every later position is measured on that second scale.
    FirstPicture shown = WaitForPicture(clock);
    if (shown == FirstPicture::Shown && plan.stream) {
        SeekExact(0);
        shown = WaitForPicture(clock);
    }
    if (shown == FirstPicture::Ended)
        return QStringLiteral("the file ended while opening");
    if (shown == FirstPicture::Shown) {
        const double first = GetDouble(mpv.get(), n::kTimePos, 0);
        origin = first > 0 && first < kMaxOrigin ? first : 0;
    }
    start = origin;
    return {};
}

bool MpvEngine::Impl::ReadFileFacts(const OpenPlan& plan)
{
    width = static_cast<int>(GetInt(mpv.get(), n::kVideoWidth, 0));
    height = static_cast<int>(GetInt(mpv.get(), n::kVideoHeight, 0));
    if (width <= 0 || height <= 0) {
        width = static_cast<int>(GetInt(mpv.get(), n::kDecodedWidth, 0));
        height = static_cast<int>(GetInt(mpv.get(), n::kDecodedHeight, 0));
    }
    if (width <= 0 || height <= 0) {
        width = height = 0;
        return false;
    }
    fps = std::max(0.0, GetDouble(mpv.get(), n::kContainerFps, 0));
    duration = std::max(0.0, GetDouble(mpv.get(), n::kDuration, 0));
    realSlots = plan.realSlots;
    // The kind's own length where it has one (libmpv's is a guess for elementary streams, short
    // of the last pictures of program streams, the longest stream's or the header's in an AVI),
    // at its own rate or, where it gives none, at the container's.
    if (plan.length && (plan.length->frameRate > 0 || fps > 0)) {
        if (plan.length->frameRate > 0)
            fps = plan.length->frameRate;
        frames = plan.length->frames;
        duration = frames / fps;
        pictureLead = plan.length->seekLead / fps;
    } else {
        frames = fps > 0 ? std::llround(duration * fps) : 0;
    }
    // libmpv shows an AVI's first picture before the lead-in of empty slots after it ends: the
    // slots are the writer's delay, frame 1 is the picture after them and frame 0 the first one.
    // (Where an encoder's delay made them, libmpv already shows the first picture at their end.)
    if (plan.leadInSlots > 0 && fps > 0 && frames > plan.leadInSlots &&
        origin < (plan.leadInSlots - 0.5) / fps) {
        origin += plan.leadInSlots / fps;
        if (plan.length && frames == plan.length->frames)
            frames -= plan.leadInSlots;
        duration = frames / fps;
        realSlots.clear();
    }
    return true;
}

void MpvEngine::Impl::EndAtLastPicture(const OpenPlan& plan)
{
    // An AVI's sound may run on past its last picture, and a file cut short ends inside a
    // picture's chunk, which decodes as a broken picture after the last whole one: playback ends
    // half a picture after the last one counted, so that the end shows that picture.
    const int64_t leadIn = start < origin ? plan.leadInSlots : 0;
    if (!plan.endAtLastPicture || !plan.length || frames != plan.length->frames - leadIn || fps <= 0)
        return;
    const QByteArray end = QByteArray::number(origin + (frames - 0.5) / fps, 'f', 6);
    mpv_set_property_string(mpv.get(), n::kEnd, end.constData());
}

LoadResult MpvEngine::Impl::Abandon(const QString& failure)
{
    // Leave nothing half open: a playlist would otherwise go on to its entries.
    const char* stop[] = {n::kStop, nullptr};
    mpv_command(mpv.get(), stop);
    Unload();
    return {false, failure};
}

// --- Position and seeking ----------------------------------------------------------------------

double MpvEngine::Impl::ShownTime() const
{
    const double picture = PictureTime();
    // In a sparse AVI the slot asked for stands for the earlier picture shown there, until
    // playback reaches the next picture.
    if (std::isfinite(heldTime) && (Current().stopped || paused || picture < heldTime))
        return heldTime;
    return picture;
}

double MpvEngine::Impl::PictureTime() const
{
    const Playback current = Current();
    if (std::isfinite(current.seekTarget) && seekClock.isValid() && seekClock.elapsed() < kSeekReportMs)
        return current.seekTarget;
    // While playing: the picture last taken for drawing, read once per picture. Otherwise the
    // position must be exact at any moment, so libmpv is asked.
    if (!current.stopped && !paused && std::isfinite(current.frameTime))
        return current.frameTime;
    return GetDouble(mpv.get(), n::kTimePos, origin);
}

double MpvEngine::Impl::PositionSeconds() const
{
    if (!loaded)
        return 0;
    return std::clamp(ShownTime() - origin, 0.0, duration);
}

int64_t MpvEngine::Impl::PositionFrame() const
{
    if (!loaded || frames <= 0 || fps <= 0)
        return 0;
    // The time of the picture shown, counted in pictures from the first one. libmpv's own
    // estimated-frame-number scales by its idea of the length, which is only a guess for
    // elementary streams.
    const double time = ShownTime() - origin;
    return std::clamp<int64_t>(std::llround(time * fps), 0, frames - 1);
}

void MpvEngine::Impl::SeekExact(double seconds)
{
    mpv_node args[3];
    args[0].format = MPV_FORMAT_STRING;
    args[0].u.string = const_cast<char*>(n::kSeek);
    args[1].format = MPV_FORMAT_DOUBLE;
    args[1].u.double_ = seconds;
    args[2].format = MPV_FORMAT_STRING;
    args[2].u.string = const_cast<char*>(n::kAbsoluteExact);
    mpv_node_list list{3, args, nullptr};
    mpv_node command;
    command.format = MPV_FORMAT_NODE_ARRAY;
    command.u.list = &list;
    // Sent without waiting, under a number of its own, so that libmpv's reply marks in its event
    // order where this seek stands against the restarts of earlier ones.
    const uint64_t number = ++seeksSent;
    if (mpv_command_node_async(mpv.get(), number, &command) < 0)
        return;
    play.AskSeek(seconds, number);
    heldTime = kNoTime;
    endBeforeRedraw = false;
    seekClock.start();
}

void MpvEngine::Impl::SeekSeconds(double seconds)
{
    if (!loaded)
        return;
    // Every command acts on the playback as libmpv last reported it: a seek finished earlier
    // must not be taken for this one.
    DrainEvents();
    if (frames > 0 && fps > 0 && seconds * fps > frames - 1) {
        SeekFrame(frames - 1);
        return;
    }
    seconds = std::max(0.0, seconds);
    if (start < origin && fps > 0 && seconds * fps < 0.5) {
        // Nearer frame 0 than frame 1 in an AVI with a writer's lead-in: its first picture (a
        // seek to the time itself would show the picture after the empty slots).
        SeekExact(start);
        heldTime = origin + seconds;
        return;
    }
    if (!realSlots.empty() && fps > 0) {
        // The picture seen at that time in a sparse AVI: the last real one at or before it.
        const auto slot = static_cast<int64_t>(std::floor(seconds * fps + 1e-6));
        SeekExact(origin + AviSlots::ShownSlot(realSlots, slot) / fps);
        heldTime = origin + seconds;
        return;
    }
    SeekExact(origin + seconds);
}

void MpvEngine::Impl::SeekFrame(int64_t frame)
{
    if (!loaded || frames <= 0 || fps <= 0)
        return;
    DrainEvents();
    frame = std::clamp<int64_t>(frame, 0, frames - 1);
    // In a sparse AVI a slot without a picture shows the last real one before it.
    const int64_t shown = AviSlots::ShownSlot(realSlots, frame);
    // Never before the first picture: libmpv takes a negative time as counted from the end.
    SeekExact(shown == 0 ? start : std::max(origin, origin + shown / fps - pictureLead));
    if (shown != frame)
        heldTime = origin + frame / fps;
}

// --- Transport ---------------------------------------------------------------------------------

void MpvEngine::Impl::Play()
{
    if (!loaded)
        return;
    DrainEvents();  // a stop libmpv reported before this Play is overruled by it
    // At the end, Play starts again from the beginning; but a seek asked for and not yet carried
    // out (fast forward's, to the last second) takes the film away from the end by itself, and
    // libmpv reports the end until it runs.
    if (!play.SeekInFlight() && (endBeforeRedraw || GetFlag(mpv.get(), n::kEofReached))) {
        // Until the restart has shown its first picture libmpv still reports the end.
        play.restarting = true;
        SeekExact(start);
    }
    play.stopped = false;
    paused = false;
    SetFlag(mpv.get(), n::kPause, false);
}

void MpvEngine::Impl::Pause()
{
    if (!loaded)
        return;
    DrainEvents();
    SetFlag(mpv.get(), n::kPause, true);
    paused = true;
    play.stopped = false;
}

void MpvEngine::Impl::Stop()
{
    if (!loaded)
        return;
    DrainEvents();
    SetFlag(mpv.get(), n::kPause, true);
    paused = true;
    play.stopped = true;
}

EngineState MpvEngine::Impl::State() const
{
    // Answered from what libmpv has reported (the end latches the stop) and from what the engine
    // itself asked for, without a round trip into libmpv's core.
    if (!loaded || Current().stopped)
        return EngineState::Stopped;
    return paused ? EngineState::Paused : EngineState::Playing;
}

// --- Video -------------------------------------------------------------------------------------

bool MpvEngine::Impl::RenderFrame(QImage& target)
{
    if (!render || !loaded || target.isNull())
        return false;
    if (target.format() != QImage::Format_RGB32)
        target = QImage(target.size(), QImage::Format_RGB32);
    PictureKeeper::Taking taking(*keeper);
    const bool drawn = RenderSoftware(render.get(), target);
    taking.Done();
    return drawn;
}

// --- Interlacing and sound tracks ---------------------------------------------------------------

// The deinterlacer is libavfilter's bwdif in its one-picture-for-each mode, touching only pictures
// flagged interlaced (MpvNames.h). libmpv's own deinterlace option gives two pictures for each
// (yadif sending fields: 120 pictures of a 60-picture clip), and libavfilter's w3fdif always does;
// frame numbers would lose their meaning. Among those that give one for each, measured here by
// bench/compare-deinterlacers (720 x 480 interlaced MPEG-2 against the progressive pictures it was
// made from, PSNR at the top field's moment; "woven" is the picture as stored):
//   sideways scroll:            woven 20.7 dB, bwdif 33.2, yadif 33.3, estdif 33.6, kerndeint 17.8
//   rotation:                   woven 28.5 dB, bwdif 35.3, yadif 36.7, estdif 37.1, kerndeint 25.9
//   slow zoom into fine detail: woven 45.6 dB, bwdif 40.2, yadif 37.4, estdif 30.4, kerndeint 42.3
// and per picture on one thread, beside 0.46 ms to decode it: bwdif 0.36 ms, yadif 0.58, estdif
// 18.3, kerndeint 0.93. bwdif keeps fine detail that hardly moves best of the three that handle
// motion (2.8 dB above yadif, where deinterlacing loses most against the stored picture), is
// within 0.1 dB (scroll) and 1.4 dB (rotation) of yadif on motion, and costs least; estdif is too
// slow for a film and blurs still detail; kerndeint keeps still detail but leaves moving edges
// worse than woven. The whole player's cost is in bench/README.md.
// bwdif holds one picture back to see the next one; libmpv's exact seeks, its end of file and the
// engine's steps both ways stay exact with it (tests/engine/FieldsAndTracksTest.cpp).
void MpvEngine::Impl::SetDeinterlace(bool on)
{
    deinterlace = on;
    // Without a file the next load takes the choice; a file that cannot hold interlaced pictures
    // keeps its chain without the deinterlacer either way.
    const bool wanted = on && fileMayInterlace;
    if (!mpv || !loaded || wanted == deinterlacerIn)
        return;
    deinterlacerIn = wanted;
    DrainEvents();
    endBeforeRedraw = endBeforeRedraw || (!play.SeekInFlight() && GetFlag(mpv.get(), n::kEofReached));
    // libmpv draws the picture shown again through the new chain by itself. The value holds for
    // this file only: each load names its own chain.
    mpv_set_property_string(mpv.get(), n::kVideoFilters, wanted ? n::kDeinterlaceFilter : "");
}

namespace {

// The value of `key` in a node map, or null.
const mpv_node* Field(const mpv_node& map, const char* key)
{
    if (map.format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (qstrcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    return nullptr;
}

QString TextField(const mpv_node& map, const char* key)
{
    const mpv_node* value = Field(map, key);
    return value && value->format == MPV_FORMAT_STRING ? QString::fromUtf8(value->u.string) : QString();
}

int64_t NumberField(const mpv_node& map, const char* key)
{
    const mpv_node* value = Field(map, key);
    return value && value->format == MPV_FORMAT_INT64 ? value->u.int64 : 0;
}

bool FlagField(const mpv_node& map, const char* key)
{
    const mpv_node* value = Field(map, key);
    return value && value->format == MPV_FORMAT_FLAG && value->u.flag != 0;
}

}  // namespace

std::vector<SoundTrack> MpvEngine::Impl::ReadSoundTracks(std::vector<int64_t>* numbers, int* current) const
{
    std::vector<SoundTrack> tracks;
    if (current)
        *current = -1;
    if (!loaded)
        return tracks;
    MpvNode list;
    if (mpv_get_property(mpv.get(), n::kTrackList, MPV_FORMAT_NODE, list.get()) < 0 ||
        (*list).format != MPV_FORMAT_NODE_ARRAY)
        return tracks;
    for (int i = 0; i < (*list).u.list->num; ++i) {
        const mpv_node& entry = (*list).u.list->values[i];
        if (TextField(entry, n::kTrackType) != QLatin1String(n::kTrackTypeAudio))
            continue;
        if (current && FlagField(entry, n::kTrackSelected))
            *current = static_cast<int>(tracks.size());
        if (numbers)
            numbers->push_back(NumberField(entry, n::kTrackId));
        SoundTrack track;
        track.language = TextField(entry, n::kTrackLanguage);
        track.title = TextField(entry, n::kTrackTitle);
        track.codec = TextField(entry, n::kTrackCodec);
        track.channels = static_cast<int>(NumberField(entry, n::kTrackChannels));
        track.sampleRate = static_cast<int>(NumberField(entry, n::kTrackSampleRate));
        tracks.push_back(std::move(track));
    }
    return tracks;
}

void MpvEngine::Impl::SelectSoundTrack(int index)
{
    std::vector<int64_t> numbers;
    ReadSoundTracks(&numbers, nullptr);
    if (index < 0 || index >= static_cast<int>(numbers.size()))
        return;
    // The choice holds for this file only (reset-on-next-file, MpvCore.cpp).
    int64_t number = numbers[static_cast<size_t>(index)];
    mpv_set_property(mpv.get(), n::kAudioTrack, MPV_FORMAT_INT64, &number);
}

// --- The engine's face: what callers use -------------------------------------------------------

MpvEngine::MpvEngine() : m_impl(std::make_unique<Impl>()) {}
MpvEngine::~MpvEngine() = default;

void MpvEngine::SetCdromDrives(const ICdromDrives* drives)
{
    m_impl->drives = drives ? drives : m_impl->ownDrives.get();
}

bool MpvEngine::IsValid() const { return m_impl->mpv != nullptr; }
QString MpvEngine::OptionValue(const char* name) const { return OptionString(m_impl->mpv.get(), name); }
LoadResult MpvEngine::Load(const QString& path) { return m_impl->Load(path); }
void MpvEngine::CancelLoad() { m_impl->cancelRequested = m_impl->opening; }
int MpvEngine::VideoWidth() const { return m_impl->width; }
int MpvEngine::VideoHeight() const { return m_impl->height; }
double MpvEngine::FrameRate() const { return m_impl->fps; }
double MpvEngine::DurationSeconds() const { return m_impl->duration; }
int64_t MpvEngine::FrameCount() const { return m_impl->frames; }
double MpvEngine::PositionSeconds() const { return m_impl->PositionSeconds(); }
int64_t MpvEngine::PositionFrame() const { return m_impl->PositionFrame(); }
void MpvEngine::SeekSeconds(double seconds) { m_impl->SeekSeconds(seconds); }
void MpvEngine::SeekFrame(int64_t frame) { m_impl->SeekFrame(frame); }

void MpvEngine::SetRate(double rate)
{
    SetPlaybackRate(m_impl->mpv.get(), rate);
}

void MpvEngine::SetLoop(bool endless)
{
    if (m_impl->mpv)
        mpv_set_property_string(m_impl->mpv.get(), n::kLoopFile, endless ? n::kInf : n::kNo);
}

void MpvEngine::SetVolume(double percent)
{
    if (m_impl->mpv)
        SetDouble(m_impl->mpv.get(), n::kVolume, std::clamp(percent, 0.0, 100.0));
}

void MpvEngine::Play() { m_impl->Play(); }
void MpvEngine::Pause() { m_impl->Pause(); }
void MpvEngine::Stop() { m_impl->Stop(); }
EngineState MpvEngine::State() const { return m_impl->State(); }

void MpvEngine::SetDeinterlace(bool on) { m_impl->SetDeinterlace(on); }
bool MpvEngine::Deinterlace() const { return m_impl->deinterlace; }
std::vector<SoundTrack> MpvEngine::SoundTracks() const { return m_impl->ReadSoundTracks(nullptr, nullptr); }

int MpvEngine::CurrentSoundTrack() const
{
    int current = -1;
    m_impl->ReadSoundTracks(nullptr, &current);
    return current;
}

void MpvEngine::SelectSoundTrack(int index) { m_impl->SelectSoundTrack(index); }

void MpvEngine::SetFrameReadyCallback(std::function<void()> callback)
{
    m_impl->frameReady = std::move(callback);
}

bool MpvEngine::RenderFrame(QImage& target) { return m_impl->RenderFrame(target); }

}  // namespace td

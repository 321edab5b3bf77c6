#include "media/MpvEngine.h"

#include "media/CdxaStream.h"
#include "media/ElementaryStreamIndex.h"
#include "media/MpvNames.h"
#include "media/VcdTrackReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cmath>
#include <optional>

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
// How long a seek's target stands in for the position while libmpv has not reported the seek done.
constexpr qint64 kSeekReportMs = 1000;

// --- Video CD track files through the sector reader -------------------------------------------

int64_t CdxaRead(void* cookie, char* buffer, uint64_t bytes)
{
    return static_cast<CdxaStream*>(cookie)->Read(buffer, static_cast<int64_t>(bytes));
}

int64_t CdxaSeek(void* cookie, int64_t offset)
{
    return static_cast<CdxaStream*>(cookie)->Seek(offset) ? offset : int64_t{MPV_ERROR_GENERIC};
}

int64_t CdxaSize(void* cookie)
{
    return static_cast<CdxaStream*>(cookie)->Size();
}

void CdxaClose(void* cookie)
{
    delete static_cast<CdxaStream*>(cookie);
}

// Runs on libmpv's demuxer thread for every "tdcdxa://PATH" it opens.
int CdxaOpen(void*, char* uri, mpv_stream_cb_info* info)
{
    const QByteArray prefix = QByteArray(n::kCdxaProtocol) + "://";
    const QByteArray url(uri);
    if (!url.startsWith(prefix))
        return MPV_ERROR_LOADING_FAILED;
    auto stream = std::make_unique<CdxaStream>();
    if (!stream->Open(QFile::decodeName(url.mid(prefix.size()))))
        return MPV_ERROR_LOADING_FAILED;
    info->cookie = stream.release();
    info->read_fn = CdxaRead;
    info->seek_fn = CdxaSeek;
    info->size_fn = CdxaSize;
    info->close_fn = CdxaClose;
    return 0;
}

// --- Video CD tracks on a mounted disc, through the track reader --------------------------------

// "tdvcd://DEVICE/PATH", both parts percent-encoded so that neither holds a '/'.
QByteArray VcdUrl(const CdromFile& file)
{
    return QByteArray(n::kVcdProtocol) + "://" + QFile::encodeName(file.device).toPercentEncoding() + "/" +
           file.pathOnDisc.toUtf8().toPercentEncoding();
}

int64_t VcdRead(void* cookie, char* buffer, uint64_t bytes)
{
    return static_cast<VcdTrackReader*>(cookie)->Read(buffer, static_cast<int64_t>(bytes));
}

int64_t VcdSeek(void* cookie, int64_t offset)
{
    return static_cast<VcdTrackReader*>(cookie)->Seek(offset) ? offset : int64_t{MPV_ERROR_GENERIC};
}

int64_t VcdSize(void* cookie)
{
    return static_cast<VcdTrackReader*>(cookie)->Size();
}

void VcdClose(void* cookie)
{
    delete static_cast<VcdTrackReader*>(cookie);
}

// Runs on libmpv's demuxer thread for every "tdvcd://..." it opens.
int VcdOpen(void*, char* uri, mpv_stream_cb_info* info)
{
    const QByteArray prefix = QByteArray(n::kVcdProtocol) + "://";
    const QByteArray url(uri);
    const int slash = url.indexOf('/', prefix.size());
    if (!url.startsWith(prefix) || slash < 0)
        return MPV_ERROR_LOADING_FAILED;
    const QString device = QFile::decodeName(QByteArray::fromPercentEncoding(url.mid(prefix.size(), slash - prefix.size())));
    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(slash + 1)));
    auto reader = std::make_unique<VcdTrackReader>();
    if (!reader->Open(device, path))
        return MPV_ERROR_LOADING_FAILED;
    info->cookie = reader.release();
    info->read_fn = VcdRead;
    info->seek_fn = VcdSeek;
    info->size_fn = VcdSize;
    info->close_fn = VcdClose;
    return 0;
}

// --- File kinds --------------------------------------------------------------------------------

bool StartsWithPackHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == QByteArray("\x00\x00\x01\xba", 4);
}

}  // namespace

// What Load learns about a file before libmpv opens it.
struct MpvEngine::FileFacts {
    QByteArray url;                              // what libmpv is told to open
    bool mpegVideo = false;                      // needs the demuxer offset for exact seeks
    std::optional<ElementaryStreamInfo> stream;  // an elementary stream's own index
};

MpvEngine::MpvEngine(QObject* parent)
    : QObject(parent),
      m_ownDrives(std::make_unique<CdromDrives>()),
      m_drives(m_ownDrives.get()),
      m_seekClock(std::make_unique<QElapsedTimer>())
{
    // libmpv's audio outputs write into pipes and sockets (a sound server, an ALSA plugin); one
    // whose reader goes away must fail that write, not end the program with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    CreateMpv();
}

void MpvEngine::SetCdromDrives(const ICdromDrives* drives)
{
    m_drives = drives ? drives : m_ownDrives.get();
}

MpvEngine::~MpvEngine()
{
    if (!m_mpv)
        return;
    StopEventThread();
    if (m_render) {
        // The render context must go before the core it belongs to.
        mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
        mpv_render_context_free(m_render);
    }
    mpv_terminate_destroy(m_mpv);
}

void MpvEngine::CreateMpv()
{
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    m_mpv = mpv_create();
    if (!m_mpv) {
        m_startError = QStringLiteral("the playback library could not be started");
        return;
    }
    const std::pair<const char*, const char*> options[] = {
        {n::kConfig, n::kNo},
        {n::kLoadScripts, n::kNo},
        {n::kYtdl, n::kNo},
        {n::kOsc, n::kNo},
        {n::kInputDefaultBindings, n::kNo},
        {n::kInputVoKeyboard, n::kNo},
        {n::kInputMediaKeys, n::kNo},
        {n::kTerminal, n::kNo},
        {n::kKeepOpen, n::kYes},
        {n::kHrSeek, n::kYes},
        {n::kAudioFallbackToNull, n::kYes},
        {n::kVo, n::kVoLibmpv},
        {n::kIdle, n::kYes},
        {n::kPause, n::kYes},
        {n::kLoadUnsafePlaylists, n::kNo},
        {n::kOsdLevel, "0"},
        {n::kAudioDisplay, n::kNo},
        {n::kSubAuto, n::kNo},
        {n::kAudioFileAuto, n::kNo},
        {n::kResumePlayback, n::kNo},
        {n::kAccessReferences, n::kNo},
        {n::kDemuxerLavfOptions, n::kLavfLocalFilesOnly},
    };
    for (const auto& [name, value] : options)
        mpv_set_option_string(m_mpv, name, value);

    int error = mpv_initialize(m_mpv);
    if (error >= 0)
        error = mpv_stream_cb_add_ro(m_mpv, n::kCdxaProtocol, nullptr, CdxaOpen);
    if (error >= 0)
        error = mpv_stream_cb_add_ro(m_mpv, n::kVcdProtocol, nullptr, VcdOpen);
    if (error >= 0) {
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        error = mpv_render_context_create(&m_render, m_mpv, params);
    }
    if (error < 0) {
        m_startError = QString::fromUtf8(mpv_error_string(error));
        m_render = nullptr;
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    // Reaching the end is a stop, even once the position is moved away from the end again.
    mpv_observe_property(m_mpv, 0, n::kEofReached, MPV_FORMAT_FLAG);
    mpv_render_context_set_update_callback(m_render, &MpvEngine::RenderUpdateCallback, this);
    m_eventThread = std::thread([this] { EventLoop(); });
}

void MpvEngine::StopEventThread()
{
    if (!m_eventThread.joinable())
        return;
    m_quitting = true;
    mpv_wakeup(m_mpv);
    m_eventThread.join();
}

// --- The event thread: waits in libmpv, copies, queues, never touches the engine's state --------

void MpvEngine::EventLoop()
{
    while (!m_quitting) {
        const mpv_event* event = mpv_wait_event(m_mpv, -1);
        if (event->event_id == MPV_EVENT_SHUTDOWN)
            return;
        const std::optional<Event> copy = CopyEvent(*event);
        if (!copy)
            continue;
        bool post = false;
        {
            std::lock_guard lock(m_queueLock);
            m_queue.push_back(*copy);
            post = !m_drainPosted;
            m_drainPosted = true;
        }
        m_queueSignal.notify_all();
        if (post) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    {
                        std::lock_guard lock(m_queueLock);
                        m_drainPosted = false;
                    }
                    DrainEvents();
                },
                Qt::QueuedConnection);
        }
    }
}

std::optional<MpvEngine::Event> MpvEngine::CopyEvent(const mpv_event& event)
{
    Event copy;
    copy.id = event.event_id;
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        copy.entry = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        return copy;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        copy.entry = end->playlist_entry_id;
        copy.endReason = end->reason;
        copy.endError = end->error;
        return copy;
    }
    case MPV_EVENT_FILE_LOADED:
    case MPV_EVENT_PLAYBACK_RESTART:
        return copy;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        if (qstrcmp(property->name, n::kEofReached) == 0) {
            copy.property = Event::Property::EofReached;
            copy.value = property->format == MPV_FORMAT_FLAG && *static_cast<const int*>(property->data) ? 1 : 0;
        } else {
            return std::nullopt;
        }
        return copy;
    }
    default:
        return std::nullopt;
    }
}

// --- Callbacks from libmpv's threads: post to the GUI thread, never call libmpv here ------------

void MpvEngine::RenderUpdateCallback(void* self)
{
    auto* engine = static_cast<MpvEngine*>(self);
    {
        // For a Load waiting on the GUI thread, which cannot run the queued call below.
        std::lock_guard lock(engine->m_queueLock);
        engine->m_newPicture = true;
    }
    engine->m_queueSignal.notify_all();
    if (engine->m_renderPending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        engine,
        [engine] {
            engine->m_renderPending = false;
            engine->OnRenderUpdate();
        },
        Qt::QueuedConnection);
}

void MpvEngine::DrainEvents()
{
    std::deque<Event> events;
    {
        std::lock_guard lock(m_queueLock);
        events.swap(m_queue);
    }
    for (const Event& event : events)
        HandleEvent(event);
}

void MpvEngine::HandleEvent(const Event& event)
{
    switch (event.id) {
    case MPV_EVENT_PLAYBACK_RESTART:
        // A seek is done: the time of the last picture taken is no longer the picture shown.
        m_restarting = false;
        m_seekTarget = m_frameTime = std::numeric_limits<double>::quiet_NaN();
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        if (event.property == Event::Property::EofReached && event.value != 0 && !m_restarting)
            m_stopped = true;
        break;
    case MPV_EVENT_END_FILE:
        // With keep-open only an error ends a file by itself.
        if (event.endReason == MPV_END_FILE_REASON_ERROR)
            m_stopped = true;
        break;
    default:
        break;
    }
}

void MpvEngine::OnRenderUpdate()
{
    if (!m_render)
        return;
    const uint64_t flags = mpv_render_context_update(m_render);
    if (!(flags & MPV_RENDER_UPDATE_FRAME))
        return;
    // The time of the picture about to be drawn. libmpv's core has finished handing it over by
    // the time it answers, so while playing, the position reported is the picture on screen, and
    // the window's counter changes together with the picture (one repaint for both).
    if (m_loaded && !m_stopped && !m_paused)
        m_frameTime = GetDouble(n::kTimePos, std::numeric_limits<double>::quiet_NaN());
    if (m_frameReady) {
        m_frameReady();
        return;
    }
    // Nobody shows the video: take the picture anyway, or libmpv waits for it on every frame.
    SkipPicture();
}

// --- Loading -----------------------------------------------------------------------------------

std::optional<MpvEngine::Event> MpvEngine::WaitEvent(const QElapsedTimer& clock, qint64 deadlineMs)
{
    // libmpv's video output waits for each new picture to be taken before it goes on (and gives
    // up only after 200 ms). Load blocks the GUI thread, so it takes the pictures itself here as
    // the render-update callback signals them; nothing may call libmpv from that callback.
    std::unique_lock lock(m_queueLock);
    for (;;) {
        if (m_newPicture) {
            m_newPicture = false;
            lock.unlock();
            if (m_render && (mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME)) {
                SkipPicture();
                m_pictureWhileLoading = true;
            }
            lock.lock();
            continue;
        }
        if (!m_queue.empty()) {
            const Event event = m_queue.front();
            m_queue.pop_front();
            return event;
        }
        const qint64 left = deadlineMs - clock.elapsed();
        if (left <= 0)
            return std::nullopt;
        m_queueSignal.wait_for(lock, std::chrono::milliseconds(left),
                               [this] { return m_newPicture || !m_queue.empty(); });
    }
}

void MpvEngine::Unload()
{
    m_loaded = false;
    m_width = m_height = 0;
    m_fps = 0;
    m_duration = 0;
    m_frames = 0;
    m_origin = 0;
    m_stopped = true;
    m_paused = true;
    m_restarting = false;
    m_seekTarget = m_frameTime = std::numeric_limits<double>::quiet_NaN();
}

LoadResult MpvEngine::Load(const QString& path)
{
    Unload();
    m_pictureWhileLoading = false;
    if (!m_mpv)
        return {false, m_startError};

    // A file refused before it reaches libmpv still closes the one before it, as every other
    // load does: libmpv would otherwise go on playing it (and holding it open) unseen.
    const auto refuse = [this](const QString& reason) {
        const char* stop[] = {n::kStop, nullptr};
        mpv_command(m_mpv, stop);
        return LoadResult{false, reason};
    };
    const QFileInfo info(path);
    if (!info.exists()) {
        // A folder that may not be searched hides the file: say so rather than "not found".
        const QFileInfo folder(info.absolutePath());
        if (folder.isDir() && !folder.isExecutable())
            return refuse(QStringLiteral("no permission to open the file's folder"));
        return refuse(QStringLiteral("file not found"));
    }
    // Only regular files go to libmpv: a folder cannot play, and a pipe or a device (a link to
    // /dev/zero, a FIFO) would block or never end while Load waits on the GUI thread.
    if (info.isDir())
        return refuse(QStringLiteral("this is a folder, not a file"));
    if (!info.isFile())
        return refuse(QStringLiteral("not a regular file (a pipe, socket or device)"));
    if (!info.isReadable())
        return refuse(QStringLiteral("no permission to read the file"));
    const QString absolute = info.absoluteFilePath();

    FileFacts facts;
    facts.url = QFile::encodeName(absolute);
    // A Video CD track on a mounted disc is read from the device: the mounted file system often
    // cannot read its form-2 sectors.
    const auto onCdrom = m_drives->Locate(absolute);
    if (onCdrom && VcdTrackReader::Find(onCdrom->device, onCdrom->pathOnDisc)) {
        facts.url = VcdUrl(*onCdrom);
        facts.mpegVideo = true;
    } else if (CdxaStream::IsCdxaFile(absolute)) {
        facts.url = QByteArray(n::kCdxaProtocol) + "://" + facts.url;
        facts.mpegVideo = true;
    } else if (ElementaryStreamIndex::IsElementaryVideo(absolute)) {
        facts.stream = ElementaryStreamIndex::Scan(absolute);
        facts.mpegVideo = true;
    } else {
        facts.mpegVideo = StartsWithPackHeader(absolute);
    }

    // A loaded file must not start by itself.
    SetFlag(n::kPause, true);
    SetDouble(n::kHrSeekDemuxerOffset, facts.mpegVideo ? kMpegDemuxerOffset : 0.0);

    // Events of earlier files must not be mistaken for this load's.
    DrainEvents();

    const char* command[] = {n::kLoadfile, facts.url.constData(), n::kReplace, nullptr};
    mpv_node result{};
    int error = mpv_command_ret(m_mpv, command, &result);
    if (error < 0)
        return {false, QString::fromUtf8(mpv_error_string(error))};
    int64_t entryId = -1;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < result.u.list->num; ++i) {
            const mpv_node& value = result.u.list->values[i];
            if (qstrcmp(result.u.list->keys[i], n::kPlaylistEntryId) == 0 &&
                value.format == MPV_FORMAT_INT64)
                entryId = value.u.int64;
        }
    }
    mpv_free_node_contents(&result);

    // Wait for this entry's start, then its FILE_LOADED or its END_FILE.
    QElapsedTimer clock;
    clock.start();
    bool started = false;
    bool opened = false;
    QString failure;
    while (!opened && failure.isEmpty()) {
        const qint64 left = kLoadTimeoutMs - clock.elapsed();
        if (left <= 0) {
            failure = QStringLiteral("timed out while opening the file");
            break;
        }
        const std::optional<Event> event = WaitEvent(clock, clock.elapsed() + left);
        if (!event)
            continue;
        switch (event->id) {
        case MPV_EVENT_START_FILE:
            if (entryId < 0 || event->entry == entryId) {
                entryId = event->entry;
                started = true;
            }
            break;
        case MPV_EVENT_FILE_LOADED:
            opened = started;
            break;
        case MPV_EVENT_END_FILE: {
            if (event->entry != entryId)
                break;  // the previous file ending
            if (event->endReason == MPV_END_FILE_REASON_ERROR)
                failure = QString::fromUtf8(mpv_error_string(event->endError));
            else if (event->endReason == MPV_END_FILE_REASON_REDIRECT)
                failure = QStringLiteral("the file is a playlist, not a media file");
            else
                failure = QStringLiteral("the file was closed while opening");
            break;
        }
        default:
            HandleEvent(*event);
            break;
        }
    }
    if (failure.isEmpty()) {
        // The first picture is decoded after the file is open; its time is the file's time 0.
        // Elementary streams carry no time stamps: libmpv numbers their pictures from 0 when a
        // file opens but from one picture later after any seek, so they are seeked to their
        // start once here and every later position is measured on that second scale.
        const auto waitForPicture = [&] {
            const qint64 deadline =
                std::min<qint64>(clock.elapsed() + kFirstPictureWaitMs, kLoadTimeoutMs);
            while (clock.elapsed() < deadline) {
                const std::optional<Event> event = WaitEvent(clock, deadline);
                if (!event)
                    break;
                if (event->id == MPV_EVENT_PLAYBACK_RESTART) {
                    HandleEvent(*event);
                    return true;
                }
                if (event->id == MPV_EVENT_END_FILE) {
                    failure = QStringLiteral("the file ended while opening");
                    return false;
                }
                HandleEvent(*event);
            }
            return false;
        };
        bool shown = waitForPicture();
        if (shown && facts.stream) {
            SeekExact(0);
            shown = waitForPicture();
        }
        if (shown) {
            const double first = GetDouble(n::kTimePos, 0);
            m_origin = first > 0 && first < kMaxOrigin ? first : 0;
        }
    }
    if (failure.isEmpty() && !ReadFileFacts(facts))
        failure = QStringLiteral("the file has no video");
    if (!failure.isEmpty()) {
        // Leave nothing half open: a playlist would otherwise go on to its entries.
        const char* stop[] = {n::kStop, nullptr};
        mpv_command(m_mpv, stop);
        Unload();
        return {false, failure};
    }
    m_loaded = true;
    if (m_pictureWhileLoading) {
        // The first picture was taken while loading; let whoever shows the video draw it now.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_frameReady && m_loaded)
                    m_frameReady();
            },
            Qt::QueuedConnection);
    }
    return {true, {}};
}

bool MpvEngine::ReadFileFacts(const FileFacts& facts)
{
    m_width = static_cast<int>(GetInt(n::kVideoWidth, 0));
    m_height = static_cast<int>(GetInt(n::kVideoHeight, 0));
    if (m_width <= 0 || m_height <= 0) {
        m_width = static_cast<int>(GetInt(n::kDecodedWidth, 0));
        m_height = static_cast<int>(GetInt(n::kDecodedHeight, 0));
    }
    if (m_width <= 0 || m_height <= 0) {
        m_width = m_height = 0;
        return false;
    }
    m_fps = std::max(0.0, GetDouble(n::kContainerFps, 0));
    m_duration = std::max(0.0, GetDouble(n::kDuration, 0));
    if (facts.stream && facts.stream->frameRate > 0) {
        m_fps = facts.stream->frameRate;
        m_frames = facts.stream->frameCount;
        m_duration = facts.stream->DurationSeconds();
    } else {
        m_frames = m_fps > 0 ? std::llround(m_duration * m_fps) : 0;
    }
    return true;
}

// --- Position and seeking ----------------------------------------------------------------------

double MpvEngine::ShownTime() const
{
    CatchUp();
    if (std::isfinite(m_seekTarget) && m_seekClock->elapsed() < kSeekReportMs)
        return m_seekTarget;
    // While playing: the picture last taken for drawing, read once per picture. Otherwise the
    // position must be exact at any moment, so libmpv is asked.
    if (!m_stopped && !m_paused && std::isfinite(m_frameTime))
        return m_frameTime;
    return GetDouble(n::kTimePos, m_origin);
}

double MpvEngine::PositionSeconds() const
{
    if (!m_loaded)
        return 0;
    return std::clamp(ShownTime() - m_origin, 0.0, m_duration);
}

int64_t MpvEngine::PositionFrame() const
{
    if (!m_loaded || m_frames <= 0 || m_fps <= 0)
        return 0;
    // The time of the picture shown, counted in pictures from the first one. libmpv's own
    // estimated-frame-number scales by its idea of the length, which is only a guess for
    // elementary streams.
    const double time = ShownTime() - m_origin;
    return std::clamp<int64_t>(std::llround(time * m_fps), 0, m_frames - 1);
}

void MpvEngine::SeekExact(double seconds)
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
    if (mpv_command_node(m_mpv, &command, nullptr) < 0)
        return;
    m_seekTarget = seconds;
    m_seekClock->start();
    m_frameTime = std::numeric_limits<double>::quiet_NaN();
}

void MpvEngine::SeekSeconds(double seconds)
{
    if (!m_loaded)
        return;
    if (m_frames > 0 && m_fps > 0 && seconds * m_fps > m_frames - 1) {
        SeekFrame(m_frames - 1);
        return;
    }
    SeekExact(m_origin + std::max(0.0, seconds));
}

void MpvEngine::SeekFrame(int64_t frame)
{
    if (!m_loaded || m_frames <= 0 || m_fps <= 0)
        return;
    frame = std::clamp<int64_t>(frame, 0, m_frames - 1);
    SeekExact(m_origin + frame / m_fps);
}

// --- Transport ---------------------------------------------------------------------------------

void MpvEngine::SetRate(double rate)
{
    if (m_mpv && rate > 0)
        SetDouble(n::kSpeed, rate);
}

void MpvEngine::SetLoop(bool endless)
{
    if (m_mpv)
        mpv_set_property_string(m_mpv, n::kLoopFile, endless ? n::kInf : n::kNo);
}

void MpvEngine::SetVolume(double percent)
{
    if (m_mpv)
        SetDouble(n::kVolume, std::clamp(percent, 0.0, 100.0));
}

void MpvEngine::Play()
{
    if (!m_loaded)
        return;
    if (GetFlag(n::kEofReached)) {
        // Until the restart has shown its first picture libmpv still reports the end.
        m_restarting = true;
        SeekExact(m_origin);
    }
    m_stopped = false;
    m_paused = false;
    SetFlag(n::kPause, false);
}

void MpvEngine::Pause()
{
    if (!m_loaded)
        return;
    SetFlag(n::kPause, true);
    m_paused = true;
    m_stopped = false;
}

void MpvEngine::Stop()
{
    if (!m_loaded)
        return;
    SetFlag(n::kPause, true);
    m_paused = true;
    m_stopped = true;
}

EngineState MpvEngine::State() const
{
    // Answered from what libmpv has reported (the end latches the stop as its event is taken)
    // and from what the engine itself asked for, without a round trip into libmpv's core.
    CatchUp();
    if (!m_loaded || m_stopped)
        return EngineState::Stopped;
    return m_paused ? EngineState::Paused : EngineState::Playing;
}

// --- Video -------------------------------------------------------------------------------------

void MpvEngine::SetFrameReadyCallback(std::function<void()> callback)
{
    m_frameReady = std::move(callback);
}

bool MpvEngine::RenderFrame(QImage& target)
{
    if (!m_render || !m_loaded || target.isNull())
        return false;
    if (target.format() != QImage::Format_RGB32)
        target = QImage(target.size(), QImage::Format_RGB32);
    return RenderPicture(target);
}

bool MpvEngine::RenderPicture(QImage& target)
{
    int size[2] = {target.width(), target.height()};
    size_t stride = static_cast<size_t>(target.bytesPerLine());
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>(n::kSwFormatRgb32)},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, target.bits()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return mpv_render_context_render(m_render, params) >= 0;
}

void MpvEngine::SkipPicture()
{
    // Takes the picture without drawing it: libmpv counts it as shown and goes on, and no
    // conversion is set up for a picture nobody sees.
    int skip = 1;
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(m_render, params) < 0) {
        QImage scratch(16, 16, QImage::Format_RGB32);
        RenderPicture(scratch);
    }
}

// --- Typed property access ---------------------------------------------------------------------

QString MpvEngine::OptionValue(const char* name) const
{
    if (!m_mpv)
        return {};
    char* value = mpv_get_property_string(m_mpv, (QByteArray("options/") + name).constData());
    if (!value)
        return {};
    const QString text = QString::fromUtf8(value);
    mpv_free(value);
    return text;
}

bool MpvEngine::GetFlag(const char* name) const
{
    int value = 0;
    return m_mpv && mpv_get_property(m_mpv, name, MPV_FORMAT_FLAG, &value) >= 0 && value != 0;
}

double MpvEngine::GetDouble(const char* name, double fallback) const
{
    double value = 0;
    if (!m_mpv || mpv_get_property(m_mpv, name, MPV_FORMAT_DOUBLE, &value) < 0 || !std::isfinite(value))
        return fallback;
    return value;
}

int64_t MpvEngine::GetInt(const char* name, int64_t fallback) const
{
    int64_t value = 0;
    if (!m_mpv || mpv_get_property(m_mpv, name, MPV_FORMAT_INT64, &value) < 0)
        return fallback;
    return value;
}

void MpvEngine::SetFlag(const char* name, bool value)
{
    int flag = value ? 1 : 0;
    mpv_set_property(m_mpv, name, MPV_FORMAT_FLAG, &flag);
}

void MpvEngine::SetDouble(const char* name, double value)
{
    mpv_set_property(m_mpv, name, MPV_FORMAT_DOUBLE, &value);
}

}  // namespace td

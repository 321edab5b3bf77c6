#include "tests/soak/SoakWalk.h"

#include "controls/TrackSlider.h"
#include "media/MediaPlayer.h"
#include "res/ControlIds.h"
#include "platform/MessagePump.h"
#include "platform/WindowPlacement.h"
#include "player/PlayerDlg.h"
#include "player/PlayerStates.h"
#include "tests/soak/ProcessFigures.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/FrameStrip.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>

#include <malloc.h>

namespace td::soak {

namespace {

enum Action {
    kOpen, kDrop, kDropTwo, kVcd, kCancelOpen,
    kPlay, kPause, kStop, kPrevious, kNext, kRewind, kForward, kSlider,
    kSpeed, kLoop, kCounterMode, kSize, kUserResize, kFull, kEscape, kTheme,
    kMinimise, kRestore, kVolumeKey, kCheckpoint, kDeinterlaceKey, kSoundTrackKey,
    kActionCount
};

// How often each action is chosen, relative to the others.
constexpr int kWeights[kActionCount] = {
    /*open*/ 10, /*drop*/ 5, /*drop two*/ 1, /*vcd*/ 3, /*cancel*/ 1,
    /*play*/ 12, /*pause*/ 6, /*stop*/ 5, /*prev*/ 5, /*next*/ 5, /*rewind*/ 3, /*forward*/ 3, /*slider*/ 6,
    /*speed*/ 4, /*loop*/ 3, /*counter*/ 3, /*size*/ 4, /*resize*/ 2, /*full*/ 2, /*escape*/ 3, /*theme*/ 3,
    /*minimise*/ 1, /*restore*/ 6, /*volume*/ 2, /*checkpoint*/ 8, /*deinterlace*/ 2, /*sound track*/ 2,
};

// Pictures arrive asynchronously; a check waits this long for the picture before it counts.
constexpr int kPictureWaitMs = 3000;
// libmpv ends its video output's thread after a stop has returned, in its own time: on a loaded
// machine that took over 2 s in two of some 1,500 closes. A closed check waits this long for the
// counts to come back before it reports a leak; the slowest return is reported as a figure.
constexpr int kTeardownWaitMs = 10000;
// Before the starting counts are taken, the first open's threads are given this long to end.
constexpr int kStartWaitMs = 2000;

// Holds the walk's steps back for as long as it lives; nests.
class BusyWhile {
public:
    explicit BusyWhile(bool& busy) : m_busy(busy), m_was(busy) { m_busy = true; }
    ~BusyWhile() { m_busy = m_was; }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

private:
    bool& m_busy;
    bool m_was;
};

}  // namespace

SoakWalk::SoakWalk(CPlayerDlg& dialog, test::FakePrompts& prompts, SoakMedia media, unsigned long long seed,
                   std::chrono::seconds length, long long warmupOpens, Watchdog& watchdog, ActionLog& log)
    : m_dialog(dialog),
      m_prompts(prompts),
      m_media(std::move(media)),
      m_random(seed),
      m_end(std::chrono::steady_clock::now() + length),
      m_warmupOpens(warmupOpens),
      m_watchdog(watchdog),
      m_log(log)
{
    for (const QString& clip : m_media.clips) m_stampedNames << QFileInfo(clip).fileName();
    m_figures.corpusFiles = m_media.corpus.size();
}

int SoakWalk::Random(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

QString SoakWalk::Pick(const QStringList& list)
{
    return list.isEmpty() ? QString() : list[Random(0, static_cast<int>(list.size()) - 1)];
}

void SoakWalk::Log(const QString& action)
{
    ++m_figures.actions;
    const QString line = QStringLiteral("#%1 %2").arg(m_figures.actions).arg(action);
    m_log.Action(m_figures.actions, line);
    m_watchdog.Log(line);
}

void SoakWalk::Note(const QString& doing)
{
    if (!doing.isEmpty())
        m_log.Note(doing);
    m_watchdog.Note(doing);
}

QString SoakWalk::NextCorpusFile()
{
    if (m_media.corpus.isEmpty())
        return QString();
    if (m_round.isEmpty()) {
        m_round = m_media.corpus;
        std::shuffle(m_round.begin(), m_round.end(), m_random);
        ++m_figures.corpusRounds;
    }
    return m_round.takeLast();
}

void SoakWalk::Start()
{
    m_figures.screen = ScreenSize(&m_dialog);
    m_dialog.Player().installEventFilter(this);
    // The counts every closed check compares with: nothing loaded, the window idle.
    OpenWithDialog(m_media.refusedFile);
    Settle(kStartWaitMs, [] { return false; });
    m_figures.startDescriptors = OpenDescriptors();
    m_figures.startDescriptorTargets = DescriptorTargets();
    m_figures.startThreads = ThreadsOutsidePool();
    m_figures.opens = 0;
    m_figures.refused = 0;
    ScheduleNext();
}

void SoakWalk::ScheduleNext()
{
    QTimer::singleShot(Random(0, 60), this, &SoakWalk::Step);
}

void SoakWalk::Step()
{
    if (m_finished)
        return;
    // The next action is due before this one runs: Play does not return until playback stops,
    // and the actions meant to run meanwhile come from inside its loop.
    ScheduleNext();
    // While a file opens (the open lets events run) the walk waits too: its count of opens and
    // its checks after each need the open to have ended. Commands given during an open are the
    // window tests' part.
    if (m_busy || m_dialog.Player().IsOpening())
        return;
    if (std::chrono::steady_clock::now() >= m_end) {
        Finish();
        return;
    }
    int total = 0;
    for (int weight : kWeights) total += weight;
    int roll = Random(0, total - 1);
    int kind = 0;
    while (roll >= kWeights[kind]) roll -= kWeights[kind++];
    DoAction(kind);
    CheckWindow();
    const qsizetype shown = m_prompts.messages.size();
    m_figures.messages += shown;
    m_prompts.messages.clear();
}

void SoakWalk::DoAction(int kind)
{
    CPlayerDlg& w = m_dialog;
    switch (kind) {
    case kOpen: {
        const bool clip = Random(0, 1) == 0;
        const QString path = clip ? Pick(m_media.clips) : NextCorpusFile();
        OpenWithDialog(path);
        // An Open that ran while a drop was being opened took the dropped name: the corpus file
        // comes next instead, so that the round still opens it.
        if (!clip && !m_prompts.fileAnswers.empty() && m_prompts.fileAnswers.front() == path)
            m_round.push_back(path);
        AfterOpen();
        break;
    }
    case kDrop: {
        const bool clip = Random(0, 1) == 0;
        const QString path = clip ? Pick(m_media.clips) : NextCorpusFile();
        Log(QStringLiteral("drop ") + path);
        m_lastOpened = path;
        DropFiles({path});
        m_corpusOpened.insert(path);
        AfterOpen();
        break;
    }
    case kDropTwo: {
        const QStringList paths{Pick(m_media.clips), Pick(m_media.corpus)};
        Log(QStringLiteral("drop two files: %1 and %2").arg(paths[0], paths[1]));
        DropFiles(paths);
        break;
    }
    case kVcd:
        OpenVcdTrack();
        break;
    case kCancelOpen:
        Log(QStringLiteral("open, cancelled"));
        m_prompts.fileAnswers.clear();
        m_prompts.fileAnswers.push_back(std::nullopt);
        w.OnOpen();
        break;
    case kPlay: Log(QStringLiteral("play")); w.OnPlay(); break;
    case kPause: Log(QStringLiteral("pause")); w.OnPause(); break;
    case kStop: Log(QStringLiteral("stop")); w.OnStop(); break;
    case kPrevious: Log(QStringLiteral("previous")); w.OnPreviousFrame(); break;
    case kNext: Log(QStringLiteral("next")); w.OnNextFrame(); break;
    case kRewind: Log(QStringLiteral("fast rewind")); w.OnFastRewind(); break;
    case kForward: Log(QStringLiteral("fast forward")); w.OnFastForward(); break;
    case kSlider: {
        const int width = w.PositionSlider().width();
        SlideTo(Random(-10, width + 10), Random(0, 1) == 0);
        break;
    }
    case kSpeed: {
        const int speed = Random(0, 2);
        Log(QStringLiteral("speed %1").arg(speed == 0 ? "1/2" : speed == 1 ? "1" : "2"));
        if (speed == 0) w.OnSlowSpeed();
        else if (speed == 1) w.OnNormalSpeed();
        else w.OnFastSpeed();
        break;
    }
    case kLoop:
        if (Random(0, 1)) { Log(QStringLiteral("loop")); w.OnLoop(); }
        else { Log(QStringLiteral("no loop")); w.OnNoLoop(); }
        break;
    case kCounterMode:
        if (Random(0, 1)) { Log(QStringLiteral("counter in frames")); w.OnViewFrame(); }
        else { Log(QStringLiteral("counter in seconds")); w.OnViewTime(); }
        break;
    case kSize:
        if (Random(0, 1)) { Log(QStringLiteral("size x 1")); w.OnNormalSize(); }
        else { Log(QStringLiteral("size x 2")); w.OnDoubleSize(); }
        break;
    case kUserResize: {
        if (w.m_nSizeMode == SizeMode::kFullScreen || w.isMinimized()) return;
        // The corner dragged, as far as the screen's edge lets it go.
        const QRect area = AvailableScreenRect(&w);
        const int widest = std::min(900, area.x() + area.width() - w.x());
        const int tallest = std::min(700, area.y() + area.height() - w.y());
        const QSize size(Random(std::min(200, widest), widest), Random(std::min(150, tallest), tallest));
        Log(QStringLiteral("resize by the user to %1 x %2").arg(size.width()).arg(size.height()));
        w.resize(size);
        break;
    }
    case kFull: Log(QStringLiteral("full screen")); w.OnFullSize(); break;
    case kEscape:
        // Escape outside full screen ends the program; the walk ends it only at its end.
        if (w.m_nSizeMode != SizeMode::kFullScreen) return;
        Log(QStringLiteral("Escape"));
        QTest::keyClick(&w, Qt::Key_Escape);
        break;
    case kTheme: {
        const int theme = Random(1, 7);
        Log(QStringLiteral("theme %1").arg(theme));
        w.OnThemeCommand(theme);
        break;
    }
    case kMinimise:
        if (w.isMinimized()) return;
        Log(QStringLiteral("minimise"));
        w.OnMinimize();
        break;
    case kRestore:
        if (!w.isMinimized()) return;
        Log(QStringLiteral("restore"));
        // As the taskbar does it: the window manager takes the minimised state away.
        w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
        break;
    case kVolumeKey: {
        const bool up = Random(0, 1);
        Log(up ? QStringLiteral("volume up") : QStringLiteral("volume down"));
        QTest::keyClick(&w, up ? Qt::Key_Up : Qt::Key_Down);
        break;
    }
    case kCheckpoint: Checkpoint(); break;
    case kDeinterlaceKey:
        Log(QStringLiteral("deinterlacing on or off (D)"));
        QTest::keyClick(&w, Qt::Key_D);
        break;
    case kSoundTrackKey:
        Log(QStringLiteral("next sound track (#)"));
        QTest::keyClick(&w, Qt::Key_NumberSign, Qt::ShiftModifier);
        break;
    default: break;
    }
}

void SoakWalk::OpenWithDialog(const QString& path)
{
    m_lastOpened = path;
    ++m_openSerial;
    Log(QStringLiteral("open ") + path);
    // One answer for this dialog only: an Open that runs while a drop is being opened takes the
    // dropped name and shows no dialog, and its answer must not go to the next one.
    m_prompts.fileAnswers.clear();
    m_prompts.fileAnswers.push_back(path);
    m_dialog.OnOpen();
    // The dialog took the answer: the window opened the file (an Open that runs while a drop is
    // being opened shows no dialog).
    if (m_prompts.fileAnswers.empty())
        m_corpusOpened.insert(path);
}

void SoakWalk::DropFiles(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    QMimeData data;
    data.setUrls(urls);
    ++m_openSerial;
    const QPointF at(m_dialog.width() / 2.0, m_dialog.height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&m_dialog, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&m_dialog, &drop);
}

void SoakWalk::OpenVcdTrack()
{
    Log(QStringLiteral("Video CD track ") + m_media.vcdTrack);
    m_lastOpened = m_media.vcdTrack;
    ++m_openSerial;
    m_prompts.fileAnswers.clear();
    m_prompts.fileAnswers.push_back(m_media.vcdTrack);
    m_dialog.OnVcdOpen();
    AfterOpen();
}

void SoakWalk::AfterOpen()
{
    ++m_figures.opens;
    const bool loaded = m_dialog.Player().GetImageSourceWidth() > 0;
    if (!loaded) {
        ++m_figures.refused;
        CheckClosed(false);
        return;
    }
    const QSize picture(m_dialog.m_nVideoWidth, m_dialog.m_nVideoHeight);
    if (picture.width() * picture.height() > m_figures.largestPicture.width() * m_figures.largestPicture.height())
        m_figures.largestPicture = picture;
    if (LargeFilmOpen()) {
        ++m_figures.largeOpens;
        m_largeOpenSerial = m_openSerial;
        const QString path = m_dialog.Player().GetFileName();
        if (!m_largeShown.contains(path)) {
            m_largeShown.insert(path);
            ShowLargeFilmSizes();
        }
    }
}

bool SoakWalk::StampedFilmOpen()
{
    // Asked of the window when it is needed, not noted at the walk's opens: an Open that runs
    // while a drop is being opened opens the dropped file, not the one chosen, and an open starts
    // playing, so the walk's next steps run inside it before the open itself has returned.
    const QString opened = QFileInfo(m_dialog.Player().GetFileName()).fileName();
    return m_dialog.Player().GetImageSourceWidth() > 0 &&
           (m_stampedNames.contains(opened) || opened == QFileInfo(m_media.vcdTrack).fileName());
}

bool SoakWalk::LargeFilmOpen()
{
    return m_dialog.m_bOpened && m_dialog.Player().GetImageSourceWidth() > 0 &&
           (m_dialog.m_nVideoWidth > m_figures.screen.width() || m_dialog.m_nVideoHeight > m_figures.screen.height());
}

void SoakWalk::ShowLargeFilmSizes()
{
    // Size x 2 asks for a window many times the screen's size, full screen for the whole screen;
    // either way the picture is scaled down from its own size on every paint. Each size is held
    // until its picture has been painted, events running meanwhile (the watchdog times them).
    CPlayerDlg& w = m_dialog;
    const BusyWhile busy(m_busy);
    const long long open = m_openSerial;
    if (w.isMinimized()) {
        Log(QStringLiteral("restore"));
        w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
    }
    Log(QStringLiteral("size x 2 (a film larger than the screen, its first open)"));
    w.OnDoubleSize();
    CheckWindow();
    Settle(kPictureWaitMs, [&] { return m_paintedDoubleAt == open; });
    Log(QStringLiteral("full screen (a film larger than the screen, its first open)"));
    w.OnFullSize();
    CheckWindow();
    Settle(kPictureWaitMs, [&] { return m_paintedFullAt == open; });
    if (m_paintedDoubleAt != open || m_paintedFullAt != open) {
        m_figures.largeNotShown << QStringLiteral("%1 (open #%2, action #%3): %4")
                                       .arg(w.Player().GetFileName()).arg(open).arg(m_figures.actions)
                                       .arg(m_paintedDoubleAt != open ? QStringLiteral("no paint at x 2")
                                                                      : QStringLiteral("no paint at full screen"));
    }
    if (w.m_nSizeMode == SizeMode::kFullScreen) {
        Log(QStringLiteral("Escape"));
        QTest::keyClick(&w, Qt::Key_Escape);
        CheckWindow();
    }
}

bool SoakWalk::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == &m_dialog.Player() && m_largeOpenSerial == m_openSerial &&
        LargeFilmOpen()) {
        const long long open = m_openSerial;
        if (m_dialog.m_nAppliedSizeMode == SizeMode::kDoubleSize && m_paintedDoubleAt != open) {
            m_paintedDoubleAt = open;
            ++m_figures.largePaintedDouble;
        } else if (m_dialog.m_nAppliedSizeMode == SizeMode::kFullScreen && m_paintedFullAt != open) {
            m_paintedFullAt = open;
            ++m_figures.largePaintedFull;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SoakWalk::CheckWindow()
{
    // Minimised, the window has no place on the screen to check.
    if (m_dialog.isMinimized())
        return;
    ++m_figures.windowChecks;
    const QRect window = m_dialog.GetWindowRect();
    const QSize& largest = m_figures.largestWindow;
    if (window.width() * window.height() > largest.width() * largest.height())
        m_figures.largestWindow = window.size();
    const QRect screen = ScreenRect(&m_dialog);
    if (screen.contains(window))
        return;
    if (m_figures.outsideScreen++ < 10) {
        m_figures.outsideScreenSeen << QStringLiteral("after action #%1 (%2, size mode %3, picture %4 x %5): "
                                                      "window %6 x %7 at %8,%9, screen %10 x %11")
                                           .arg(m_figures.actions).arg(m_dialog.Player().GetFileName())
                                           .arg(m_dialog.m_nSizeMode).arg(m_dialog.m_nVideoWidth)
                                           .arg(m_dialog.m_nVideoHeight).arg(window.width()).arg(window.height())
                                           .arg(window.x()).arg(window.y()).arg(screen.width()).arg(screen.height());
    }
}

void SoakWalk::SlideTo(int x, bool withMouse)
{
    CTrackSlider& slider = m_dialog.PositionSlider();
    if (!withMouse || !slider.isVisible() || m_dialog.isMinimized()) {
        Log(QStringLiteral("slider report %1").arg(x));
        m_dialog.OnSld(IDC_POSITION_SLIDER, x);
        return;
    }
    // The thumb taken with the mouse, drawn to x and let go: the slider reports the release.
    Log(QStringLiteral("slider dragged to %1").arg(x));
    const QPoint grip = slider.ThumbRect().center();
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(x, grip.y()), slider.mapToGlobal(QPointF(x, grip.y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &move);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, grip.y()));
}

void SoakWalk::Checkpoint()
{
    CPlayerDlg& w = m_dialog;
    // Only where the counter names a picture: a test clip, the frame unit, not playing.
    if (!StampedFilmOpen() || !w.m_bOpened || w.m_nPlayState == PlayState::kPlaying || w.Player().GetDisplayMode() != 1)
        return;
    const bool forward = Random(0, 1);
    Log(forward ? QStringLiteral("checkpoint after next") : QStringLiteral("checkpoint after previous"));
    if (forward) w.OnNextFrame();
    else w.OnPreviousFrame();
    const int counter = w.m_nPosition;
    // At the end the counter reads the length, one past the last picture's number.
    if (counter < 0 || counter >= w.m_nLength || w.m_nPlayState == PlayState::kPlaying || !StampedFilmOpen())
        return;
    const QSize picture(w.m_nVideoWidth, w.m_nVideoHeight);
    QWidget* control = w.GetDlgItem(IDC_PLAYER);
    int shown = -1;
    const auto read = [&] {
        const QImage image = control->grab().toImage();
        shown = test::ReadFrameNumber(image, test::FitPicture(picture, image.size()));
        return shown == counter;
    };
    Settle(kPictureWaitMs, read);
    ++m_figures.checkpoints;
    if (shown == counter) {
        ++m_figures.checkpointsMatched;
    } else {
        // What led there, and where the engine itself says it is.
        m_figures.mismatches << QStringLiteral("%1: counter %2, picture %3, engine %4 (action #%5, %6), after:\n      %7")
                                    .arg(w.Player().GetFileName()).arg(counter).arg(shown)
                                    .arg(w.Player().GetCurrentPosition()).arg(m_figures.actions)
                                    .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")))
                                    .arg(m_watchdog.LastActions().join(QStringLiteral("\n      ")));
    }
}

void SoakWalk::CheckClosed(bool final)
{
    // The opens below re-lay out the window and let events run: the walk's steps wait.
    const BusyWhile busy(m_busy);
    ++m_figures.closedChecks;
    const auto same = [this] {
        return OpenDescriptors() == m_figures.startDescriptors && ThreadsOutsidePool() == m_figures.startThreads;
    };
    QElapsedTimer teardown;
    teardown.start();
    // Judged by the wait's own answer: libmpv starts a worker now and then (named like the
    // program until it names itself), so a count taken again just after could catch one.
    const bool back = Settle(kTeardownWaitMs, same);
    m_figures.slowestTeardownMs = std::max(m_figures.slowestTeardownMs, teardown.elapsed());
    if (!back) {
        m_figures.leaks << QStringLiteral("after open #%1 (action #%2, %3): %4 descriptors, %5 threads")
                               .arg(m_figures.opens).arg(m_figures.actions).arg(m_lastOpened)
                               .arg(OpenDescriptors()).arg(ThreadsOutsidePool())
                           + QStringLiteral(" (%1)").arg(ThreadNames().join(QLatin1Char(' ')));
    }
    m_figures.largestPool = std::max(m_figures.largestPool, PoolWorkers());
    // Memory is sampled in the same state every time, so that samples compare: libmpv and the
    // picture keep buffers sized for the last film shown (a 4096 x 4096 one takes some hundred
    // megabytes), so the same small clip is opened and closed again first, and memory the
    // allocator holds free goes back to the system.
    // The window's size decides the size of its own buffers too (its backing store, the picture's
    // image: some megabytes at full screen), so each sample is taken at size x 1, shown.
    CPlayerDlg& w = m_dialog;
    if (w.isMinimized())
        w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
    if (w.m_nSizeMode == SizeMode::kFullScreen)
        QTest::keyClick(&w, Qt::Key_Escape);
    w.OnNormalSize();
    m_figures.messages += m_prompts.messages.size();
    ++m_openSerial;
    m_prompts.fileAnswers.clear();
    m_prompts.fileAnswers.push_back(m_media.sizingClip);
    Note(QStringLiteral("closed check after action #%1: open %2").arg(m_figures.actions).arg(m_media.sizingClip));
    m_dialog.OnOpen();
    m_prompts.fileAnswers.clear();
    m_prompts.fileAnswers.push_back(m_media.refusedFile);
    Note(QStringLiteral("closed check after action #%1: open %2").arg(m_figures.actions).arg(m_media.refusedFile));
    m_dialog.OnOpen();
    Note(QString());
    m_figures.opens += 2;
    m_figures.refused += 1;
    m_prompts.messages.clear();
    malloc_trim(0);
    const long long rss = ResidentBytes();
    if (m_figures.opens >= m_warmupOpens)
        m_figures.rssSamples.push_back({m_figures.opens, rss, HeapInUse()});
    if (qEnvironmentVariableIsSet("TD_SOAK_TRACE"))
        std::printf("soak: trace: open %lld, RSS %.1f MB, heap in use %.1f MB, %d descriptors, %d threads\n",
                    m_figures.opens, rss / 1048576.0, HeapInUse() / 1048576.0, OpenDescriptors(), Threads());
    if (m_figures.warmRss < 0 && m_figures.opens >= m_warmupOpens) {
        m_figures.warmRss = rss;
        m_figures.warmOpens = m_figures.opens;
    }
    if (final) {
        m_figures.endRss = rss;
        m_figures.endOpens = m_figures.opens;
        // The sizing clip was opened and closed again just above, and libmpv ends the threads of
        // a closed file a moment after the close: the end's counts are those once it has. They
        // are the counts the wait itself saw (the last ones, should it give up), as with every
        // closed check: read again afterwards, a descriptor a library opens for a moment on one
        // of its threads could be caught.
        Settle(kTeardownWaitMs, [this] {
            m_figures.endDescriptors = OpenDescriptors();
            m_figures.endDescriptorTargets = DescriptorTargets();
            m_figures.endThreads = ThreadsOutsidePool();
            return m_figures.endDescriptors == m_figures.startDescriptors &&
                   m_figures.endThreads == m_figures.startThreads;
        });
    }
}

bool SoakWalk::Settle(int ms, const std::function<bool()>& done)
{
    // Events run meanwhile (pictures, libmpv's events, the watchdog's heartbeat); the walk's own
    // steps wait until the check is over.
    const BusyWhile busy(m_busy);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (done())
            return true;
        if (clock.elapsed() >= ms)
            return false;
        WaitForNextEvent(20);
    }
}

void SoakWalk::Finish()
{
    Log(QStringLiteral("stop, at the end of the run"));
    m_dialog.OnStop();
    if (m_dialog.isMinimized())
        m_dialog.setWindowState(m_dialog.windowState() & ~Qt::WindowMinimized);
    // The last closed check: a refused open leaves nothing loaded. When this step runs inside a
    // handler that is itself opening a file (a drop re-laying out the window), that open is still
    // under way: the next step tries again.
    OpenWithDialog(m_media.refusedFile);
    ++m_figures.opens;
    m_figures.messages += m_prompts.messages.size();
    m_prompts.messages.clear();
    if (m_dialog.m_bOpened || m_dialog.Player().GetImageSourceWidth() > 0)
        return;
    ++m_figures.refused;
    m_finished = true;
    for (const QString& path : m_media.corpus)
        if (!m_corpusOpened.contains(path))
            m_figures.corpusNotOpened << path;
    CheckClosed(true);
    Log(QStringLiteral("exit"));
    m_dialog.OnExit();
}

}  // namespace td::soak

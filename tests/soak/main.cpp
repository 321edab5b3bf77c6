// tesaly_soak: hours of use in minutes. The player window on the real libmpv engine, shown on the
// platform Qt is given (offscreen or an X display), driven by a seeded random walk of user actions
// while a watchdog thread checks that its event loop answers within 1 s.
//
//   tesaly_soak [--seconds N] [--seed S] [--warmup-opens N] [--exclude TEXT]... [--action-log PATH]
//
// --exclude leaves out the corpus files whose path contains TEXT (it may be given more than once).
// Every action is written to the action log as it is done (by default tesaly-soak-SEED-PID.log in
// the system's temporary folder), so that a run that dies leaves what it did behind.
// Needs TD_TEST_MEDIA (the generated clips) and TD_HOSTILE_CORPUS (the hostile corpus); the Video
// CD image is mastered from the clips at start. Prints its seed first and its figures last; exits
// 0 when every target is met, 1 when one is missed, 3 when the watchdog fired.

#include "app/EngineWaveVolume.h"
#include "app/PlayerApp.h"
#include "media/MpvEngine.h"
#include "player/PlayerDlg.h"
#include "tests/soak/ActionLog.h"
#include "tests/soak/SoakWalk.h"
#include "tests/soak/Watchdog.h"
#include "tests/support/FakePrompts.h"
#include "tests/vcd/VcdImage.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <random>

namespace {

using namespace td;

struct Options {
    int seconds = 120;
    unsigned long long seed = std::random_device{}();
    long long warmupOpens = 100;
    QStringList excluded;  // corpus files whose path contains one of these are left out
    QString actionLog;     // empty: the default path, named with the seed
};

bool ParseOptions(const QStringList& arguments, Options& options)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        if (i + 1 >= arguments.size())
            return false;
        bool ok = false;
        const QString value = arguments[++i];
        if (name == QLatin1String("--seconds")) options.seconds = value.toInt(&ok);
        else if (name == QLatin1String("--seed")) options.seed = value.toULongLong(&ok);
        else if (name == QLatin1String("--warmup-opens")) options.warmupOpens = value.toLongLong(&ok);
        else if (name == QLatin1String("--exclude")) ok = !(options.excluded << value).isEmpty();
        else if (name == QLatin1String("--action-log")) ok = !(options.actionLog = value).isEmpty();
        if (!ok)
            return false;
    }
    return options.seconds > 0;
}

// Every file of the hostile corpus, pipes and links to devices included, but not the canary the
// reference files point at (a plain clip).
QStringList CorpusFiles(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains(QLatin1String("/canary/")) && !path.endsWith(QLatin1String("MANIFEST")))
            files << path;
    }
    // The folder named like a film is a case of its own.
    files << QDir(root).filePath(QStringLiteral("kinds/x.mpg-dir/x.mpg"));
    files.sort();
    return files;
}

double Megabytes(long long bytes) { return bytes / (1024.0 * 1024.0); }

// Under AddressSanitizer resident memory says little about the program: freed blocks wait in the
// sanitizer's quarantine (256 MB) and its shadow memory follows every mapping, so the figures are
// printed but the memory target is not judged.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryJudged = false;
#else
constexpr bool kResidentMemoryJudged = true;
#endif

// The least-squares trend of one figure over opens (bytes per open), and its standard error.
struct Trend {
    double perOpen = 0;
    double error = 0;
};
Trend TrendPerOpen(const std::vector<soak::SoakFigures::Sample>& samples, long long soak::SoakFigures::Sample::*value)
{
    const size_t n = samples.size();
    if (n < 3)
        return {};
    double meanX = 0, meanY = 0;
    for (const auto& s : samples) {
        meanX += s.opens;
        meanY += s.*value;
    }
    meanX /= n;
    meanY /= n;
    double sxy = 0, sxx = 0;
    for (const auto& s : samples) {
        sxy += (s.opens - meanX) * (s.*value - meanY);
        sxx += (s.opens - meanX) * (s.opens - meanX);
    }
    if (sxx <= 0)
        return {};
    const double slope = sxy / sxx;
    double residuals = 0;
    for (const auto& s : samples) {
        const double r = s.*value - (meanY + slope * (s.opens - meanX));
        residuals += r * r;
    }
    return {slope, std::sqrt(residuals / (n - 2) / sxx)};
}

}  // namespace

int main(int argc, char** argv)
{
    // The program's own process settings, as its main() makes them.
    CPlayerApp::PrepareProcess();
    QApplication application(argc, argv);
    // One line at a time, so that a long run's progress can be followed in its log.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    if (!ParseOptions(QCoreApplication::arguments(), options)) {
        std::fprintf(stderr, "usage: tesaly_soak [--seconds N] [--seed S] [--warmup-opens N] [--exclude TEXT]... "
                             "[--action-log PATH]\n");
        return 2;
    }
    std::printf("soak: seed %llu, %d s (replay: tesaly_soak --seed %llu --seconds %d)\n", options.seed,
                options.seconds, options.seed, options.seconds);
    soak::ActionLog actionLog(options.actionLog.isEmpty() ? soak::ActionLog::DefaultPath(options.seed)
                                                          : options.actionLog);
    if (!actionLog.IsOpen()) {
        std::fprintf(stderr, "soak: %s\n", qPrintable(actionLog.Error()));
        return 2;
    }
    actionLog.ReportCrashes();
    std::printf("soak: action log %s\n", qPrintable(actionLog.Path()));
    std::fflush(stdout);
    std::setlocale(LC_NUMERIC, "C");

    const QString media = qEnvironmentVariable("TD_TEST_MEDIA");
    const QString corpus = qEnvironmentVariable("TD_HOSTILE_CORPUS");
    soak::SoakMedia files;
    for (const char* clip : {"clip352.mpg", "clip320.mpg", "clip640.mpg", "clip.m1v", "clip.avi", "clip.dat",
                             "interlaced.mpg", "tracks.vob"})
        files.clips << QDir(media).filePath(QString::fromLatin1(clip));
    for (const QString& clip : files.clips)
        if (!QFileInfo::exists(clip)) {
            std::fprintf(stderr, "soak: missing %s (set TD_TEST_MEDIA)\n", qPrintable(clip));
            return 2;
        }
    files.corpus = CorpusFiles(corpus);
    for (const QString& text : options.excluded) {
        files.corpus.removeIf([&text](const QString& path) { return path.contains(text); });
        std::printf("soak: left out: corpus files named *%s*\n", qPrintable(text));
    }
    if (files.corpus.size() < 20) {
        std::fprintf(stderr, "soak: the hostile corpus is missing (set TD_HOSTILE_CORPUS)\n");
        return 2;
    }
    files.refusedFile = QDir(media).filePath(QStringLiteral("sound.mpg"));
    files.sizingClip = QDir(media).filePath(QStringLiteral("clip320.mpg"));

    test::VcdImage disc;
    if (!disc.IsValid()) {
        std::fprintf(stderr, "soak: %s\n", qPrintable(disc.Error()));
        return 2;
    }
    files.vcdTrack = disc.TrackOnMount();
    test::FakeDrives drives;
    drives.mountPoints = {disc.MountPoint()};
    drives.mountPoint = disc.MountPoint();
    drives.device = disc.Cue();

    // The program's own start: its colours, its logo clip in the folder it starts from.
    QTemporaryDir startFolder;
    QDir(startFolder.path()).mkpath(QStringLiteral("example"));
    QFile::copy(QStringLiteral(TD_SOURCE_DIR "/example/Logo256.avi"),
                QDir(startFolder.path()).filePath(QStringLiteral("example/Logo256.avi")));
    QDir::setCurrent(startFolder.path());
    CPlayerApp::SetColorScheme(1);

    soak::Watchdog watchdog(std::chrono::milliseconds(1000));
    watchdog.SetFailureHeader(QStringLiteral("replay: tesaly_soak --seed %1 --seconds %2\naction log: %3")
                                  .arg(options.seed).arg(options.seconds).arg(actionLog.Path()));

    MpvEngine engine;
    if (!engine.IsValid()) {
        std::fprintf(stderr, "soak: libmpv did not start\n");
        return 2;
    }
    engine.SetCdromDrives(&drives);
    EngineWaveVolume volume(&engine);
    test::FakePrompts prompts;
    bool exited = false;
    PlayerServices services;
    services.engine = &engine;
    services.prompts = &prompts;
    services.volume = &volume;
    services.drives = &drives;
    services.setColorScheme = &CPlayerApp::SetColorScheme;
    services.showHelp = [](QWidget*) {};
    services.exitProcess = [&exited](int) { exited = true; };

    soak::SoakFigures figures;
    {
        CPlayerDlg dialog(services);
        dialog.InitDialog();
        if (exited) {
            std::fprintf(stderr, "soak: the window did not start (logo clip missing)\n");
            return 2;
        }
        soak::SoakWalk walk(dialog, prompts, files, options.seed, std::chrono::seconds(options.seconds),
                            options.warmupOpens, watchdog, actionLog);
        QMetaObject::invokeMethod(&walk, [&walk] { walk.Start(); }, Qt::QueuedConnection);
        dialog.DoModal();
        figures = walk.Figures();
    }

    // The trend of all samples after warm-up (least squares), which one unlucky sample moves less
    // than a difference of two would. Resident memory moves by some megabytes from one sample to
    // the next (the allocator's arenas), so a short run cannot resolve 2 MB per 1,000 opens: the
    // target counts as missed only when the trend is above it by more than twice its standard
    // error. A long run's error is small and the test becomes the target itself.
    using Sample = soak::SoakFigures::Sample;
    const Trend rssTrend = TrendPerOpen(figures.rssSamples, &Sample::rss);
    const Trend heapTrend = TrendPerOpen(figures.rssSamples, &Sample::heap);
    const double growthPer1000 = Megabytes(static_cast<long long>(rssTrend.perOpen * 1000.0));
    const double growthError = Megabytes(static_cast<long long>(rssTrend.error * 1000.0));
    const double heapPer1000 = Megabytes(static_cast<long long>(heapTrend.perOpen * 1000.0));
    const long long stallMs = watchdog.LongestStall().count();
    std::printf("soak: actions %lld, opens %lld (%lld refused, %lld messages shown)\n", figures.actions,
                figures.opens, figures.refused, figures.messages);
    std::printf("soak: longest event-loop stall %lld ms, during: %s\n", stallMs,
                qPrintable(watchdog.LongestStallDuring()));
    std::printf("soak: RSS after warm-up (%lld opens) %.1f MB, at the end (%lld opens) %.1f MB; trend of %zu samples "
                "%+.2f MB per 1,000 opens (standard error %.2f)\n",
                figures.warmOpens, Megabytes(figures.warmRss), figures.endOpens, Megabytes(figures.endRss),
                figures.rssSamples.size(), growthPer1000, growthError);
    std::printf("soak: heap in use (the allocator's count, fragmentation apart): trend %+.2f MB per 1,000 opens\n",
                heapPer1000);
    std::printf("soak: descriptors %d at the start, %d at the end; threads %d at the start, %d at the end "
                "(besides libmpv's worker pool, at most %d workers)\n",
                figures.startDescriptors, figures.endDescriptors, figures.startThreads, figures.endThreads,
                figures.largestPool);
    if (figures.endDescriptors != figures.startDescriptors) {
        std::printf("soak:   descriptors at the start: %s\n", qPrintable(figures.startDescriptorTargets.join(' ')));
        std::printf("soak:   descriptors at the end: %s\n", qPrintable(figures.endDescriptorTargets.join(' ')));
    }
    std::printf("soak: after %lld closed files, %lld did not return to the starting counts (the slowest came back "
                "after %lld ms)\n",
                figures.closedChecks, static_cast<long long>(figures.leaks.size()), figures.slowestTeardownMs);
    for (const QString& leak : figures.leaks.mid(0, 10))
        std::printf("soak:   %s\n", qPrintable(leak));
    std::printf("soak: corpus: %lld files in %lld rounds begun, %lld of them never opened\n", figures.corpusFiles,
                figures.corpusRounds, static_cast<long long>(figures.corpusNotOpened.size()));
    for (const QString& path : figures.corpusNotOpened.mid(0, 10))
        std::printf("soak:   never opened: %s\n", qPrintable(path));
    std::printf("soak: films larger than the screen (%d x %d): %lld opens of them (largest picture %d x %d); "
                "painted at size x 2 after %lld of those opens, at full screen after %lld\n",
                figures.screen.width(), figures.screen.height(), figures.largeOpens, figures.largestPicture.width(),
                figures.largestPicture.height(), figures.largePaintedDouble, figures.largePaintedFull);
    for (const QString& film : figures.largeNotShown.mid(0, 10))
        std::printf("soak:   not shown: %s\n", qPrintable(film));
    std::printf("soak: window within the screen at %lld of %lld checks after actions; largest window %d x %d\n",
                figures.windowChecks - figures.outsideScreen, figures.windowChecks, figures.largestWindow.width(),
                figures.largestWindow.height());
    for (const QString& outside : figures.outsideScreenSeen)
        std::printf("soak:   past the screen %s\n", qPrintable(outside));
    std::printf("soak: the counter named the picture's frame at %lld of %lld checkpoints\n",
                figures.checkpointsMatched, figures.checkpoints);
    for (const QString& mismatch : figures.mismatches.mid(0, 10))
        std::printf("soak:   %s\n", qPrintable(mismatch));

    QStringList missed;
    if (stallMs > 1000) missed << QStringLiteral("a stall over 1 s");
    if (figures.rssSamples.size() < 3) missed << QStringLiteral("too few opens to measure memory after warm-up");
    else if (kResidentMemoryJudged && growthPer1000 - 2 * growthError >= 2.0)
        missed << QStringLiteral("RSS growth of 2 MB or more per 1,000 opens");
    if (!figures.leaks.isEmpty()) missed << QStringLiteral("descriptors or threads left behind after a close");
    if (figures.endDescriptors != figures.startDescriptors || figures.endThreads != figures.startThreads)
        missed << QStringLiteral("descriptors or threads at the end differ from the start");
    if (exited) missed << QStringLiteral("the window asked to end the process");
    if (!figures.corpusNotOpened.isEmpty()) missed << QStringLiteral("corpus files never opened");
    if (!figures.largeNotShown.isEmpty())
        missed << QStringLiteral("a film larger than the screen not painted at size x 2 or full screen");
    if (figures.outsideScreen > 0) missed << QStringLiteral("the window reached past the screen");
    if (!figures.mismatches.isEmpty()) missed << QStringLiteral("the counter and the picture disagreed");
    std::printf("soak: %s%s\n", missed.isEmpty() ? "PASS" : "FAIL: ", qPrintable(missed.join(QStringLiteral("; "))));
    std::printf("soak: seed %llu\n", options.seed);
    std::printf("soak: action log %s\n", qPrintable(actionLog.Path()));
    return missed.isEmpty() ? 0 : 1;
}

#pragma once
// The soak run's random walk: one user action at a time, chosen by a seeded generator, done
// through the player window's own handlers (commands, the slider report, key presses, drops,
// minimise and restore). Actions come from a timer on the GUI thread, so while a film plays they
// arrive inside the window's play loop, as a user's clicks would.
//
// Along the way it checks what the run promises:
//   - after every open that leaves nothing loaded (a refused file), the process's descriptors
//     and threads are back to their count at the start (given a moment for libmpv's own
//     teardown), and its resident memory is sampled. libmpv's worker pool is counted apart:
//     it keeps one idle worker for good and ends the others after some seconds without work,
//     so its size follows recent work, not the number of files opened;
//   - at checkpoints, after a frame step on one of the test clips in the frame unit, the counter
//     names the frame the picture shows (each test clip carries its frame number in the picture).
// GUI thread only.

#include "tests/soak/Watchdog.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <random>
#include <vector>

namespace td {
class CPlayerDlg;
namespace test { class FakePrompts; }
}  // namespace td

namespace td::soak {

struct SoakFigures {
    long long actions = 0;
    long long opens = 0;           // every open attempt: Open, drop, Video CD
    long long refused = 0;         // of those, the ones that left nothing loaded
    long long messages = 0;        // texts the window showed
    long long checkpoints = 0;     // counter against picture
    long long checkpointsMatched = 0;
    QStringList mismatches;        // counter against picture, described
    long long closedChecks = 0;    // descriptors and threads after a file was closed
    QStringList leaks;             // closed checks that did not come back to the start, described
    int startDescriptors = -1, endDescriptors = -1;
    int startThreads = -1, endThreads = -1;   // not counting libmpv's worker pool
    int largestPool = 0;                      // the most workers libmpv's pool had at a check
    long long warmOpens = -1;      // opens done when the warm RSS was taken
    long long warmRss = -1, endRss = -1;
    long long endOpens = 0;
    struct Sample { long long opens, rss, heap; };
    std::vector<Sample> rssSamples;  // after warm-up, at every closed check
};

struct SoakMedia {
    QStringList clips;        // the generated test clips (frame numbers drawn in each picture)
    QString vcdTrack;         // the track on the mounted Video CD (the image behind it)
    QStringList corpus;       // the hostile corpus
    QString refusedFile;      // a file every open refuses (text with a film's extension)
    QString sizingClip;       // opened before each memory sample, so that buffers have one size
};

class SoakWalk : public QObject {
    Q_OBJECT
public:
    SoakWalk(CPlayerDlg& dialog, test::FakePrompts& prompts, SoakMedia media, unsigned long long seed,
             std::chrono::seconds length, long long warmupOpens, Watchdog& watchdog);

    // Takes the starting counts (after a refused open) and starts the walk; the walk ends with
    // the window's Exit, so the window's modal run returns.
    void Start();
    const SoakFigures& Figures() const { return m_figures; }

private:
    void Step();
    void ScheduleNext();
    void Finish();
    void DoAction(int kind);

    void OpenWithDialog(const QString& path);
    void DropFiles(const QStringList& paths);
    void OpenVcdTrack();
    void AfterOpen();
    void SlideTo(int x, bool withMouse);
    void Checkpoint();
    void CheckClosed(bool final);
    void Settle(int ms, const std::function<bool()>& done);

    int Random(int low, int high);  // inclusive
    QString Pick(const QStringList& list);
    void Log(const QString& action);

    CPlayerDlg& m_dialog;
    test::FakePrompts& m_prompts;
    SoakMedia m_media;
    std::mt19937_64 m_random;
    std::chrono::steady_clock::time_point m_end;
    long long m_warmupOpens;
    Watchdog& m_watchdog;
    SoakFigures m_figures;
    bool m_busy = false;        // a check is running and lets events run: steps wait
    bool m_finished = false;
    bool m_stamped = false;
    QString m_lastOpened;
    QStringList m_stampedNames;  // file names of the test clips, whose pictures carry frame numbers     // the file loaded now carries frame numbers in its pictures
};

}  // namespace td::soak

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
//     names the frame the picture shows (each test clip carries its frame number in the picture);
//   - after every action, the window lies within its screen, whatever film is open and whatever
//     size was asked for.
//
// Every file of the hostile corpus comes once in each round, in an order the seed decides, so a
// run opens each of them however its dice fall. A film whose picture is larger than the screen
// is shown at size x 2 and at full screen the first time it is opened (the walk's own choices
// may show it so again later), and the walk counts the repaints of the picture it brings: the
// run's figures prove that such films were drawn in those sizes, not only opened.
// GUI thread only.

#include "tests/soak/ActionLog.h"
#include "tests/soak/Watchdog.h"

#include <QObject>
#include <QSet>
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
    long long slowestTeardownMs = 0;  // the longest wait for the counts to come back after a close
    int startDescriptors = -1, endDescriptors = -1;
    QStringList startDescriptorTargets, endDescriptorTargets;  // what they refer to
    int startThreads = -1, endThreads = -1;   // not counting libmpv's worker pool
    int largestPool = 0;                      // the most workers libmpv's pool had at a check
    long long warmOpens = -1;      // opens done when the warm RSS was taken
    long long warmRss = -1, endRss = -1;
    long long endOpens = 0;
    struct Sample { long long opens, rss, heap; };
    std::vector<Sample> rssSamples;  // after warm-up, at every closed check

    long long corpusFiles = 0;       // files in the corpus
    QStringList corpusNotOpened;     // of those, the ones no open of the walk named
    long long corpusRounds = 0;      // rounds of the corpus begun
    // Films whose picture is larger than the screen (the 4096 x 4096 ones of the corpus).
    QSize screen;                    // the screen's size
    QSize largestPicture;            // the largest picture loaded
    long long largeOpens = 0;        // opens that loaded such a film
    long long largePaintedDouble = 0;  // of those, the ones whose picture was painted at size x 2
    long long largePaintedFull = 0;    // ... and at full screen
    long long windowChecks = 0;      // window against screen, after every action
    QSize largestWindow;             // the largest window seen (by area)
    long long outsideScreen = 0;     // checks that found the window reaching past the screen
    QStringList outsideScreenSeen;   // the first of those, described
    QStringList largeNotShown;       // first opens of such films whose picture no paint showed at x 2
                                     // or at full screen, described
};

struct SoakMedia {
    QStringList clips;        // the generated test clips (frame numbers drawn in each picture)
    QString vcdTrack;         // the track on the mounted Video CD (the image behind it)
    QStringList corpus;       // the hostile corpus
    QString refusedFile;      // a file every open refuses once the film before is closed (sound only)
    QString sizingClip;       // opened before each memory sample, so that buffers have one size
};

class SoakWalk : public QObject {
    Q_OBJECT
public:
    SoakWalk(CPlayerDlg& dialog, test::FakePrompts& prompts, SoakMedia media, unsigned long long seed,
             std::chrono::seconds length, long long warmupOpens, Watchdog& watchdog, ActionLog& log);

    // Takes the starting counts (after a refused open) and starts the walk; the walk ends with
    // the window's Exit, so the window's modal run returns.
    void Start();
    const SoakFigures& Figures() const { return m_figures; }

protected:
    // Counts the paints of the picture control while a film larger than the screen is open.
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    bool Settle(int ms, const std::function<bool()>& done);  // true once done() said so
    QString NextCorpusFile();
    void ShowLargeFilmSizes();
    bool StampedFilmOpen();  // the film loaded now carries frame numbers in its pictures
    bool LargeFilmOpen();    // the film loaded now has a picture larger than the screen
    void CheckWindow();

    int Random(int low, int high);  // inclusive
    QString Pick(const QStringList& list);
    // An action about to be done, numbered, for the watchdog and the action log (one text for
    // both); a note says what the run does between actions.
    void Log(const QString& action);
    void Note(const QString& doing);

    CPlayerDlg& m_dialog;
    test::FakePrompts& m_prompts;
    SoakMedia m_media;
    std::mt19937_64 m_random;
    std::chrono::steady_clock::time_point m_end;
    long long m_warmupOpens;
    Watchdog& m_watchdog;
    ActionLog& m_log;
    SoakFigures m_figures;
    bool m_busy = false;        // a check is running and lets events run: steps wait
    bool m_finished = false;
    QString m_lastOpened;
    QStringList m_stampedNames;  // file names of the test clips, whose pictures carry frame numbers
    QStringList m_round;         // corpus files still to come in this round, the next one last
    QSet<QString> m_corpusOpened;
    QSet<QString> m_largeShown;  // films larger than the screen shown at x 2 and full screen once
    // Paints are counted per open: each open the walk starts has a number, the open that loaded a
    // film larger than the screen is noted, and each of its sizes counts once, however many
    // repaints follow.
    long long m_openSerial = 0;
    long long m_largeOpenSerial = -1;
    long long m_paintedDoubleAt = -1, m_paintedFullAt = -1;
};

}  // namespace td::soak

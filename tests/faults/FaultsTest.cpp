// Faults while a film plays, in the real window on the real engine: the file cut to half, replaced,
// deleted, its folder closed to the user, a Video CD whose sectors turn unreadable, the audio
// output missing, failing or going away. Each must end as a user expects: playback goes on from
// what is open or stops at the last good picture, the window keeps answering, nothing crashes,
// and the next open of the file tells what is wrong ("File Open error" and the reason).
//
// Cases that need another user or another audio set-up run in a child process of this binary
// (the same test, selected by --gtest_filter, with TD_FAULT_CHILD set); the parent checks that it
// passed.

#include "media/MediaPlayer.h"
#include "res/ControlIds.h"
#include "player/PlayerStates.h"
#include "tests/support/RealPlayer.h"
#include "tests/vcd/VcdImage.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace td::test {
namespace {

constexpr int kClipFrames = 150;      // clip352.mpg: 150 pictures at 29.97 per second
const QSize kClipPicture(352, 240);

bool InChild() { return qEnvironmentVariableIsSet("TD_FAULT_CHILD"); }

// Runs one test of this binary in a child process with extra environment, optionally as the
// unprivileged user nobody. Returns its exit status (-1 when it crashed) and its output.
std::pair<int, QString> RunChild(const QString& test, const QStringList& environment, bool asNobody = false)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TD_FAULT_CHILD"), QStringLiteral("1"));
    for (const QString& entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + test};
    QString program = arguments.takeFirst();
    if (asNobody) {
        arguments = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                QStringLiteral("--clear-groups"), QStringLiteral("--inh-caps=-all"), program} +
                    arguments;
        program = QStringLiteral("setpriv");
    }
    child.start(program, arguments);
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return {-2, QString::fromLocal8Bit(child.readAll()) + QStringLiteral("\n(timed out)")};
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() == QProcess::CrashExit)
        return {-1, output};
    // gtest says "[  SKIPPED ]" when the child did not run the case at all.
    if (output.contains(QLatin1String("[  SKIPPED ]")) || !output.contains(QLatin1String("[  PASSED  ] 1 test")))
        return {child.exitCode() == 0 ? 99 : child.exitCode(), output};
    return {child.exitCode(), output};
}

class WhilePlaying : public RealPlayerTest {
protected:
    // A copy of a test clip in a folder of its own inside the scratch folder.
    QString CopyClip(const char* clip, const QString& name = QStringLiteral("film.mpg"))
    {
        const QString dir = QDir(folder.path()).filePath(QStringLiteral("films"));
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(QString::fromLatin1(clip)), path));
        return path;
    }

    void OpenPath(const QString& path)
    {
        prompts.fileAnswers.push_back(path);
        dialog->OnOpen();
    }

    // Plays; the fault happens after faultAtMs; a Stop comes at stopAtMs in case playback never
    // ends by itself. Returns how long Play took to return.
    qint64 PlayWithFault(int faultAtMs, const std::function<void()>& fault, int stopAtMs = 9000)
    {
        QTimer::singleShot(faultAtMs, dialog.get(), fault);
        stoppedByTest = false;
        // The stop belongs to this playback: a later one, after this one ended by itself, is not
        // stopped by it.
        QObject thisPlayback;
        QTimer::singleShot(stopAtMs, &thisPlayback, [this] {
            if (dialog->m_nPlayState == PlayState::kPlaying) {
                stoppedByTest = true;
                dialog->OnStop();
            }
        });
        QElapsedTimer clock;
        clock.start();
        dialog->OnPlay();
        return clock.elapsed();
    }

    // The window answers: a queued call runs at once and the counter follows a unit change.
    void ExpectResponsive()
    {
        bool ran = false;
        QMetaObject::invokeMethod(dialog.get(), [&ran] { ran = true; }, Qt::QueuedConnection);
        QElapsedTimer clock;
        clock.start();
        while (!ran && clock.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(ran) << "the window did not answer within 1 s";
    }

    // Playback is over and the window shows it as stopped, the picture staying on frame `frame`.
    void ExpectStoppedOn(int low, int high, const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_FALSE(stoppedByTest) << "playback did not end by itself; the counter read "
                                    << dialog->GetDlgItemText(IDC_COUNTER).toStdString();
        EXPECT_EQ(dialog->m_nPlayState, PlayState::kStopped);
        EXPECT_TRUE(dialog->GetDlgItem(IDC_PLAY)->isEnabled());
        const int shown = WaitForFrameIn(kClipPicture, low, high);
        EXPECT_GE(shown, low) << "the last picture is not a good one";
        EXPECT_LE(shown, high);
        // It stays there: nothing moves on after the end.
        QTest::qWait(300);
        EXPECT_EQ(ShownFrame(kClipPicture), shown);
        ExpectResponsive();
    }

    // A good clip opens and shows its pictures after the fault.
    void ExpectNextClipPlays()
    {
        prompts.messages.clear();
        OpenPath(QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(QStringLiteral("clip352.mpg")));
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(' ').toStdString();
        ASSERT_TRUE(dialog->m_bOpened);
        dialog->Player().SetCurrentPosition(60);
        EXPECT_EQ(WaitForFrameIn(kClipPicture, 60, 60), 60);
    }

    bool stoppedByTest = false;
};

TEST_F(WhilePlaying, AFileCutToHalfStopsAtItsLastGoodPicture)
{
    const QString path = CopyClip("clip352.mpg");
    OpenClip(QStringLiteral("clip352.mpg"));
    OpenPath(path);
    ASSERT_TRUE(dialog->m_bOpened);
    const qint64 size = QFileInfo(path).size();
    const qint64 took = PlayWithFault(300, [&] { ASSERT_EQ(truncate(QFile::encodeName(path).constData(), size / 2), 0); });
    EXPECT_LT(took, 9000);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(' ').toStdString();
    // Half the bytes hold about half the pictures; playback ends well before the old end.
    ExpectStoppedOn(20, kClipFrames - 20, "cut to half");
    // Opened again, it is the shorter film it now is.
    OpenPath(path);
    ASSERT_TRUE(dialog->m_bOpened) << prompts.messages.join(' ').toStdString();
    EXPECT_LT(dialog->m_nLength, kClipFrames - 20);
    ExpectNextClipPlays();
}

// Replaced (another film renamed over it, as a download or an editor does), deleted, or its
// folder closed: the engine reads from the file it has open, so the film plays to its end; the
// next open of the name meets what is there now.
TEST_F(WhilePlaying, AFileReplacedOrDeletedPlaysOnToItsEndAndTheNextOpenSeesTheChange)
{
    OpenClip(QStringLiteral("clip352.mpg"));
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replaced" : "deleted");
        const QString path = CopyClip("clip352.mpg");
        const QString other = CopyClip("clip320.mpg", QStringLiteral("other.mpg"));
        prompts.messages.clear();
        OpenPath(path);
        ASSERT_TRUE(dialog->m_bOpened);
        dialog->OnFastSpeed();
        PlayWithFault(300, [&] {
            if (replace) ASSERT_EQ(rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
            else ASSERT_TRUE(QFile::remove(path));
        });
        dialog->OnNormalSpeed();
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(' ').toStdString();
        ExpectStoppedOn(kClipFrames - 1, kClipFrames - 1, "played to the end");
        const QString counter = dialog->GetDlgItemText(IDC_COUNTER);
        OpenPath(path);
        if (replace) {
            EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(' ').toStdString();
            EXPECT_EQ(dialog->m_nVideoWidth, 320);
        } else {
            ASSERT_EQ(prompts.messages.size(), 1);
            EXPECT_EQ(prompts.messages.front(), QStringLiteral("File Open error\nfilm.mpg: file not found"));
            // Refused before anything was closed: the film played stays, on its last picture.
            EXPECT_TRUE(dialog->m_bOpened);
            EXPECT_EQ(dialog->GetDlgItemText(IDC_COUNTER), counter);
        }
    }
    ExpectNextClipPlays();
}

// As root every folder is readable, so the case runs as the user nobody in a child process.
TEST_F(WhilePlaying, AFolderMadeUnreadablePlaysOnAndTheNextOpenSaysWhy)
{
    if (getuid() == 0 && !InChild()) {
        // The child must be able to reach this program, the logo clip and the test clips.
        QProcess probe;
        probe.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                     QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("test -x \"$1\" && test -r \"$2\" && test -r \"$3\""),
                     QStringLiteral("sh"), QCoreApplication::applicationFilePath(),
                     QStringLiteral(TD_SOURCE_DIR "/example/Logo256.avi"),
                     QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(QStringLiteral("clip352.mpg"))});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            GTEST_SKIP() << "the user nobody cannot reach the build tree or the test clips (or setpriv is missing)";
        const auto [status, output] = RunChild(
            QStringLiteral("WhilePlaying.AFolderMadeUnreadablePlaysOnAndTheNextOpenSaysWhy"), {}, true);
        EXPECT_EQ(status, 0) << output.toStdString();
        return;
    }
    ASSERT_NE(getuid(), 0u) << "permission bits do not bind root";
    OpenClip(QStringLiteral("clip352.mpg"));
    const QString path = CopyClip("clip352.mpg");
    const QString films = QFileInfo(path).absolutePath();
    OpenPath(path);
    ASSERT_TRUE(dialog->m_bOpened);
    dialog->OnFastSpeed();
    PlayWithFault(300, [&] { ASSERT_EQ(chmod(QFile::encodeName(films).constData(), 0), 0); });
    dialog->OnNormalSpeed();
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(' ').toStdString();
    ExpectStoppedOn(kClipFrames - 1, kClipFrames - 1, "played to the end");
    // The open runs from the film's folder, which can no longer be read.
    OpenPath(path);
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages.front(), QStringLiteral("File Open error\nfilm.mpg: no permission to open the file's folder"));
    EXPECT_TRUE(dialog->m_bOpened);  // the film played stays
    chmod(QFile::encodeName(films).constData(), 0700);
    ExpectNextClipPlays();
}

// The disc goes bad under the reader: the image loses its second half, so libcdio's reads of
// those sectors fail while the track plays.
TEST_F(WhilePlaying, AVideoCdWhoseSectorsTurnUnreadableStopsAtTheLastGoodPicture)
{
    VcdImage disc;
    ASSERT_TRUE(disc.IsValid()) << disc.Error().toStdString();
    FakeDrives drives;
    drives.mountPoints = {disc.MountPoint()};
    drives.mountPoint = disc.MountPoint();
    drives.device = disc.Cue();
    engine.SetCdromDrives(&drives);
    StartWindow(nullptr);
    prompts.fileAnswers.push_back(disc.TrackOnMount());
    dialog->OnVcdOpen();
    ASSERT_TRUE(dialog->m_bOpened) << prompts.messages.join(' ').toStdString();
    const QString bin = QDir(disc.Scratch()).filePath(QStringLiteral("videocd.bin"));
    const qint64 size = QFileInfo(bin).size();
    const qint64 took = PlayWithFault(300, [&] { ASSERT_EQ(truncate(QFile::encodeName(bin).constData(), size / 2), 0); });
    EXPECT_LT(took, 9000);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(' ').toStdString();
    ExpectStoppedOn(10, kClipFrames - 20, "sectors unreadable");
    // Opened again, the track's end cannot be read: refused with the reason.
    prompts.fileAnswers.push_back(disc.TrackOnMount());
    dialog->OnVcdOpen();
    if (!dialog->m_bOpened) {
        ASSERT_EQ(prompts.messages.size(), 1);
        EXPECT_TRUE(prompts.messages.front().startsWith(QStringLiteral("File Open error\navseq01.dat: ")))
            << prompts.messages.front().toStdString();
    }
    engine.SetCdromDrives(nullptr);
    ExpectNextClipPlays();
}

// Whether this process holds the file open.
bool HoldsOpen(const QString& path)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == path) return true;
    return false;
}

// A name refused before the engine opens anything (missing, a folder) leaves the film that was
// playing as it was: it plays on to its end in view, holding its file as any loaded film does,
// and the next film opened closes it.
TEST_F(WhilePlaying, ARefusedOpenWhilePlayingLetsTheFilmPlayOnInView)
{
    const QString path = CopyClip("clip352.mpg");
    StartWindow(nullptr);
    for (const QString& refused : {QStringLiteral("missing.mpg"), QStringLiteral("folder.mpg")}) {
        SCOPED_TRACE(refused.toStdString());
        QDir(folder.path()).mkpath(QStringLiteral("folder.mpg"));
        prompts.messages.clear();
        OpenPath(path);
        ASSERT_TRUE(dialog->m_bOpened);
        int refusedAt = -1;
        PlayWithFault(300, [&] {
            OpenPath(QDir(folder.path()).filePath(refused));
            refusedAt = dialog->m_nPosition;
            EXPECT_EQ(dialog->m_nPlayState, PlayState::kPlaying);
        });
        ASSERT_EQ(prompts.messages.size(), 1);
        EXPECT_TRUE(prompts.messages.front().startsWith(QStringLiteral("File Open error\n") + refused));
        EXPECT_TRUE(dialog->m_bOpened);
        ASSERT_GE(refusedAt, 0);
        EXPECT_LT(refusedAt, kClipFrames - 30);
        ExpectStoppedOn(kClipFrames - 1, kClipFrames - 1, "played on to the end");
        EXPECT_TRUE(HoldsOpen(path));
        ExpectNextClipPlays();
        QElapsedTimer clock;
        clock.start();
        while (HoldsOpen(path) && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(HoldsOpen(path)) << "the film before the next one is still open";
        ExpectResponsive();
    }
}

// No sound server at all (as on this machine): a film with sound plays to its end, no message.
TEST_F(WhilePlaying, WithoutASoundServerAFilmWithSoundPlaysToItsEnd)
{
    OpenClip(QStringLiteral("clip352.mpg"));
    dialog->OnFastSpeed();
    PlayWithFault(0, [] {});
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(' ').toStdString();
    ExpectStoppedOn(kClipFrames - 1, kClipFrames - 1, "no sound server");
}

// An ALSA default device that writes into a pipe: the test reads the sound for a while, then
// closes the pipe, and the sound output fails under the playing film. Runs in a child process,
// since ALSA reads its configuration once per process.
class AudioOutput : public WhilePlaying {};

TEST_F(AudioOutput, ThatGoesAwayWhilePlayingLeavesTheFilmPlayingToItsEnd)
{
    if (!InChild()) {
        QTemporaryDir alsa;
        const QString pipe = QDir(alsa.path()).filePath(QStringLiteral("sound"));
        ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString config = QDir(alsa.path()).filePath(QStringLiteral("asound.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("pcm.!default { type file\n slave.pcm { type null }\n file \"%1\"\n format \"raw\" }\n")
                       .arg(pipe).toUtf8());
        file.close();
        // The listener: reads until it has had some sound, then goes away.
        std::atomic<qint64> heard{0};
        std::thread listener([&] {
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY);
            if (fd < 0) return;
            char buffer[4096];
            ssize_t n = 0;
            while (heard < 64 * 1024 && (n = ::read(fd, buffer, sizeof buffer)) > 0) heard += n;
            ::close(fd);
        });
        const auto [status, output] = RunChild(QStringLiteral("AudioOutput.*"),
                                               {QStringLiteral("ALSA_CONFIG_PATH=") + config});
        // Should the child never open the pipe, the listener is released by opening it here.
        const int unblock = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        listener.join();
        if (unblock >= 0) ::close(unblock);
        EXPECT_EQ(status, 0) << output.toStdString();
        EXPECT_GE(heard.load(), 64 * 1024) << "the sound never reached the pipe: " << output.toStdString();
        return;
    }
    OpenClip(QStringLiteral("clip352.mpg"));
    PlayWithFault(0, [] {}, 12000);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(' ').toStdString();
    ExpectStoppedOn(kClipFrames - 1, kClipFrames - 1, "sound output gone");
    ExpectNextClipPlays();
}

}  // namespace
}  // namespace td::test

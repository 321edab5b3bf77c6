// Hostile input against the real player window and the real libmpv engine: every file of the
// corpus made by make-hostile-corpus is opened through the Open command and by a drop on the
// window. Each must end, within a bound, in either a loaded file or a "File Open error" message
// with a reason; the clip opened next must load and show its first picture; and while it runs no
// network socket is touched on the test's port and no other file (the canary) is opened.

#include "media/CdxaStream.h"
#include "media/ElementaryStreamIndex.h"
#include "media/MediaPlayer.h"
#include "media/MpvEngine.h"
#include "media/MpvNames.h"
#include "player/PlayerDlg.h"
#include "res/ControlIds.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/FrameStrip.h"
#include "tests/support/RealPlayer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace td::test {

namespace {

// Longest an Open may take before it counts as a hang: the engine's own load bound, the wait for
// the first picture and a wide margin for a loaded machine or a sanitizer build.
constexpr qint64 kOpenBoundMs = MpvEngine::kLoadTimeoutMs + 10000;

QString Corpus() { return qEnvironmentVariable("TD_HOSTILE_CORPUS"); }
QString Media(const QString& name) { return QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(name); }

// Watches, on its own thread, for any use of the network on a loopback port the test owns (a TCP
// listener that records every connection it is offered, and a scan of the system's socket tables
// for anything else bound or connected to that port or the next, as RTP/RTCP would be), and for
// any open of the canary file.
class Watcher {
public:
    explicit Watcher(const QString& canary) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_listener, 8) == 0) {
            socklen_t length = sizeof address;
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
            m_port = ntohs(address.sin_port);
        }
        m_inotify = ::inotify_init1(IN_NONBLOCK);
        if (m_inotify >= 0)
            m_watch = ::inotify_add_watch(m_inotify, QFile::encodeName(canary).constData(), IN_OPEN | IN_ACCESS);
        m_thread = std::thread([this] { Run(); });
    }
    ~Watcher() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
        if (m_inotify >= 0) ::close(m_inotify);
    }
    bool Ready() const { return m_port != 0 && m_watch >= 0; }
    int Port() const { return m_port; }
    // What was seen since the last call, one line each; empty when nothing was.
    QStringList TakeEvents() {
        std::lock_guard lock(m_mutex);
        QStringList events;
        events.swap(m_events);
        return events;
    }

private:
    void Record(const QString& event) {
        std::lock_guard lock(m_mutex);
        if (!m_events.contains(event)) m_events << event;
    }
    void Run() {
        while (!m_stop) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client >= 0) {
                char request[256] = {};
                QTest::qSleep(50);
                const ssize_t got = ::recv(client, request, sizeof request - 1, MSG_DONTWAIT);
                Record(QStringLiteral("TCP connection to the listener: %1")
                           .arg(QString::fromLatin1(request, got > 0 ? got : 0).section('\n', 0, 0)));
                ::close(client);
            }
            ScanSocketTables();
            char buffer[4096];
            while (::read(m_inotify, buffer, sizeof buffer) > 0) Record(QStringLiteral("the canary file was opened"));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // /proc/net/{tcp,udp}[6]: "sl local_address rem_address st ...", addresses as HEXIP:HEXPORT.
    void ScanSocketTables() {
        for (const char* table : {"/proc/net/tcp", "/proc/net/udp", "/proc/net/tcp6", "/proc/net/udp6"}) {
            std::ifstream in(table);
            std::string line;
            std::getline(in, line);
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                std::string slot, local, remote, state;
                fields >> slot >> local >> remote >> state;
                const auto port = [](const std::string& endpoint) {
                    return std::stoi(endpoint.substr(endpoint.find(':') + 1), nullptr, 16);
                };
                const int localPort = port(local), remotePort = port(remote);
                const bool listener = std::string(table) == "/proc/net/tcp" && localPort == m_port && state == "0A";
                const bool accepted = localPort == m_port && std::string(table) == "/proc/net/tcp";
                if (listener || accepted) continue;  // the listener and its own accepted ends
                if (localPort == m_port || localPort == m_port + 1 || remotePort == m_port ||
                    remotePort == m_port + 1)
                    Record(QStringLiteral("socket in %1: %2").arg(table, QString::fromStdString(line)));
            }
        }
    }

    int m_listener = -1;
    int m_port = 0;
    int m_inotify = -1;
    int m_watch = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QStringList m_events;
    std::thread m_thread;
};

// Every open of a file in a folder or one of its subfolders, and every open of a folder itself
// (for listing it), as inotify reports them: "name" for a file, "name/" for a folder, "./" for
// the watched folder.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder) : m_fd(::inotify_init1(IN_NONBLOCK)) {
        // The folders are listed before any is watched: listing one opens it.
        QStringList folders{folder};
        QDirIterator sub(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (sub.hasNext()) folders << sub.next();
        for (const QString& path : folders) {
            const QString relative = QDir(folder).relativeFilePath(path);
            Add(path, relative == QStringLiteral(".") ? QString() : relative + '/');
        }
    }
    ~FolderWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Ready() const { return m_fd >= 0 && m_ok; }
    // The opens since the last call, each once, but for the one file that may be opened.
    QStringList TakeOpensBut(const QString& allowed) {
        QStringList opens;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += sizeof(inotify_event) + event->len;
                const QString name = event->len ? QString::fromUtf8(event->name) : QString();
                QString what = m_prefix.value(event->wd) + name;
                if (event->mask & IN_ISDIR && !name.isEmpty()) what += '/';  // a subfolder, from its parent
                if (what.isEmpty()) what = QStringLiteral("./");
                if (what != allowed && !opens.contains(what)) opens << what;
            }
        }
        return opens;
    }

private:
    void Add(const QString& path, const QString& prefix) {
        const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
        m_ok = m_ok && wd >= 0;
        m_prefix.insert(wd, prefix);
    }
    int m_fd;
    bool m_ok = true;
    QHash<int, QString> m_prefix;
};

enum class Outcome { Opens, Refused };

struct Case {
    QString label;  // the corpus path it came from
    QString path;   // what is opened
    Outcome expected;
};

// What each case must come to. Damage a decoder can read past still plays, and so does a stub
// whose headers give a picture size (a 3,000-byte fragment, an AVI of no frames: the window then
// shows black); anything with no picture, no regular file or a reference to elsewhere is refused
// with a reason.
const std::map<QString, Outcome>& Expectations() {
    static const std::map<QString, Outcome> table = {
        {"bytes/empty.mpg", Outcome::Refused},
        {"bytes/random.mpg", Outcome::Refused},
        {"bytes/text.mpg", Outcome::Refused},
        {"bytes/truncated.mpg", Outcome::Opens},
        {"bytes/fragment.mpg", Outcome::Opens},
        {"bytes/pack-header-only.mpg", Outcome::Refused},
        {"bytes/truncated.m1v", Outcome::Refused},
        {"bytes/header-only.m1v", Outcome::Refused},
        {"bytes/truncated.dat", Outcome::Opens},
        {"bytes/header-only.dat", Outcome::Refused},
        {"bytes/leading-zeros.mpg", Outcome::Opens},
        {"bytes/cut-inside-pack.mpg", Outcome::Opens},
        {"bytes/junk-before-pack.mpg", Outcome::Opens},
        {"bytes/damaged.mpg", Outcome::Opens},
        {"bytes/damaged.m1v", Outcome::Opens},
        {"bytes/damaged.dat", Outcome::Opens},
        {"bytes/riff-size-lies.dat", Outcome::Opens},
        {"bytes/riff-chunk-past-end.dat", Outcome::Refused},
        {"bytes/riff-random.dat", Outcome::Refused},
        {"bytes/audio-only.mpg", Outcome::Refused},
        {"bytes/huge-4096.mpg", Outcome::Opens},
        {"bytes/huge-4096.avi", Outcome::Opens},
        {"bytes/zero-length.mpg", Outcome::Refused},
        {"bytes/zero-length.avi", Outcome::Opens},
        {"kinds/x.mpg-dir/x.mpg", Outcome::Refused},
        {"kinds/fifo/x.mpg", Outcome::Refused},
        {"kinds/zero/x.mpg", Outcome::Refused},
        // root reads any file whatever its permissions
        {"kinds/noread/x.mpg", ::geteuid() == 0 ? Outcome::Opens : Outcome::Refused},
        {"names/badutf8", Outcome::Refused},
        {"refs/m3u.mpg", Outcome::Refused},
        {"refs/pls.mpg", Outcome::Refused},
        {"refs/hls.mpg", Outcome::Refused},
        {"refs/ffconcat.mpg", Outcome::Refused},
        {"refs/edl.mpg", Outcome::Refused},
        {"refs/cue.mpg", Outcome::Refused},
        {"refs/sdp.mpg", Outcome::Refused},
    };
    return table;
}

}  // namespace

class HostileInput : public RealPlayerTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(Corpus().isEmpty()) << "TD_HOSTILE_CORPUS is not set";
        ASSERT_TRUE(QFile::exists(QDir(Corpus()).filePath("MANIFEST")));
        RealPlayerTest::SetUp();
        if (HasFatalFailure()) return;
        watcher = std::make_unique<Watcher>(QDir(Corpus()).filePath("refs/canary/canary.mpg"));
        ASSERT_TRUE(watcher->Ready());
        StartWindow(&volume);
        ASSERT_TRUE(exitStatuses.empty());
    }

    // Every case of the manifest, with the reference files given the watcher's port.
    std::vector<Case> Cases() {
        std::vector<Case> cases;
        QFile manifest(QDir(Corpus()).filePath("MANIFEST"));
        EXPECT_TRUE(manifest.open(QIODevice::ReadOnly));
        const QDir corpus(Corpus());
        for (const QByteArray& line : manifest.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            const QString kind = QString::fromUtf8(line.left(line.indexOf('\t')));
            if (kind == QStringLiteral("beside")) continue;  // their own test, with their folders watched
            const QString label = QString::fromUtf8(line.mid(line.indexOf('\t') + 1));
            QString path = corpus.filePath(label);
            if (kind == QStringLiteral("name") && QFileInfo(path).isDir() && !label.endsWith(".mpg")) {
                // A name that cannot be spelt in the manifest: the one file in its folder, its
                // bytes decoded the way Qt decodes every file name (invalid UTF-8 is not kept).
                const QByteArray name = OnlyFileIn(path);
                EXPECT_FALSE(name.isEmpty()) << label.toStdString();
                path = QDir(path).filePath(QFile::decodeName(name));
            }
            if (kind == QStringLiteral("ref")) {
                QFile in(path);
                EXPECT_TRUE(in.open(QIODevice::ReadOnly));
                const QString local = QDir(folder.path()).filePath(QFileInfo(path).fileName());
                QFile out(local);
                EXPECT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(in.readAll().replace("@PORT@", QByteArray::number(watcher->Port())));
                path = local;
            }
            const auto expected = Expectations().find(label);
            cases.push_back({label, path, expected == Expectations().end() ? Outcome::Opens : expected->second});
        }
        return cases;
    }

    static QByteArray OnlyFileIn(const QString& folder) {
        QByteArray found;
        if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
            while (const dirent* entry = ::readdir(dir))
                if (entry->d_name[0] != '.') found = entry->d_name;
            ::closedir(dir);
        }
        return found;
    }

    struct Attempt {
        bool opened = false;
        QString message;
        qint64 ms = 0;
    };
    Attempt OpenWithDialog(const QString& path) {
        return Run([&] {
            prompts.fileAnswers.push_back(path);
            dialog->OnOpen();
        });
    }
    Attempt OpenWithDrop(const QString& path) {
        return Run([&] {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(dialog.get(), &enter);
            QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(dialog.get(), &drop);
        });
    }
    template <typename F>
    Attempt Run(F open) {
        prompts.messages.clear();
        dialog->m_bOpened = false;
        QElapsedTimer clock;
        clock.start();
        open();
        // Each Open asks its own question: a dialog answer left over means the dialog was skipped.
        EXPECT_TRUE(prompts.fileAnswers.empty()) << "the file dialog was not shown";
        prompts.fileAnswers.clear();
        Attempt attempt;
        attempt.ms = clock.elapsed();
        attempt.opened = dialog->m_bOpened;
        attempt.message = prompts.messages.join(QStringLiteral(" | "));
        QApplication::processEvents();
        return attempt;
    }

    // A loaded file plays for a moment, so that damaged data is decoded too, then stops.
    void PlayBriefly() {
        QTimer::singleShot(400, dialog.get(), [this] { dialog->OnStop(); });
        dialog->OnPlay();
        QApplication::processEvents();
    }

    // The good clip opens and shows its first picture.
    void ExpectGoodClipPlays(const std::string& after) {
        const Attempt good = OpenWithDialog(Media(QStringLiteral("clip352.mpg")));
        ASSERT_TRUE(good.opened) << "after " << after << ": " << good.message.toStdString();
        EXPECT_EQ(dialog->m_nVideoWidth, 352);
        const int shown = WaitForFrameIn(QSize(352, 240), 0, 0);
        EXPECT_EQ(shown, 0) << "after " << after << " the good clip does not show its first picture";
    }

    FakeVolume volume;
    std::unique_ptr<Watcher> watcher;
};

TEST_F(HostileInput, EveryCaseEndsInAFileOrAReasonAndTheNextGoodClipPlays) {
    // The watcher sees what it is there to see: a connection to its port, an open of the canary.
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(watcher->Port());
        ASSERT_EQ(::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QFile canary(QDir(Corpus()).filePath("refs/canary/canary.mpg"));
        ASSERT_TRUE(canary.open(QIODevice::ReadOnly));
        QTest::qWait(200);
        ::close(probe);
        const QStringList seen = watcher->TakeEvents();
        EXPECT_TRUE(seen.filter(QStringLiteral("TCP connection")).size() == 1) << seen.join('\n').toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("the canary file was opened")));
        QTest::qWait(100);
        watcher->TakeEvents();
    }

    const std::vector<Case> cases = Cases();
    ASSERT_GE(cases.size(), 30u);
    std::ostringstream report;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        for (const bool drop : {false, true}) {
            const Attempt attempt = drop ? OpenWithDrop(c.path) : OpenWithDialog(c.path);
            report << (drop ? "drop " : "open ") << c.label.left(60).toStdString() << ": "
                   << (attempt.opened ? QStringLiteral("opens %1 x %2").arg(dialog->m_nVideoWidth).arg(dialog->m_nVideoHeight).toStdString()
                                      : attempt.message.simplified().toStdString())
                   << " (" << attempt.ms << " ms)\n";
            EXPECT_LT(attempt.ms, kOpenBoundMs);
            if (c.expected == Outcome::Opens) {
                EXPECT_TRUE(attempt.opened) << attempt.message.toStdString();
                EXPECT_TRUE(attempt.message.isEmpty()) << attempt.message.toStdString();
                if (attempt.opened && !drop) PlayBriefly();
            } else {
                EXPECT_FALSE(attempt.opened);
                // One message, naming the file and saying why after the colon.
                EXPECT_TRUE(attempt.message.startsWith(QStringLiteral("File Open error\n")))
                    << attempt.message.toStdString();
                EXPECT_FALSE(attempt.message.section(QStringLiteral(": "), -1).trimmed().isEmpty())
                    << attempt.message.toStdString();
                EXPECT_FALSE(engine.State() == EngineState::Playing);
            }
            const QStringList seen = watcher->TakeEvents();
            EXPECT_TRUE(seen.isEmpty()) << seen.join('\n').toStdString();
            ExpectGoodClipPlays(c.label.toStdString());
        }
    }
    // Anything the watcher saw late (a connection the engine made after Load returned).
    QTest::qWait(300);
    const QStringList late = watcher->TakeEvents();
    EXPECT_TRUE(late.isEmpty()) << late.join('\n').toStdString();
    std::cout << "Observed outcomes:\n" << report.str();
}

// A file opens nothing beside it: not the entries a list names by relative paths (libavformat's
// concat and HLS demuxers would open those whatever libmpv's own options say), not the cover
// art, sound or subtitles libmpv would look for, and the folder is not even listed. Each case is
// opened under every name the window accepts, since only the file's content may decide.
TEST_F(HostileInput, AFileOpensNothingBesideIt) {
    const struct {
        const char* folder;
        const char* reason;  // null: the file opens with no message
    } cases[] = {
        {"beside/ffconcat", "not an MPEG or AVI film"},
        {"beside/m3u", "not an MPEG or AVI film"},
        {"beside/hls", "not an MPEG or AVI film"},
        {"beside/edl", "not an MPEG or AVI film"},
        {"beside/sdp", "not an MPEG or AVI film"},
        {"beside/sound-mpeg", "the file has no video"},
        {"beside/sound-avi", "the file has no video"},
        {"beside/film", nullptr},
    };
    const char* const names[] = {"x.mpg", "x.mpeg", "x.mpe", "x.vob", "x.m1v", "x.m2v", "x.dat", "x.avi"};
    const QString port = QString::number(watcher->Port());
    for (const auto& c : cases) {
        const QDir from(QDir(Corpus()).filePath(QLatin1String(c.folder)));
        ASSERT_TRUE(from.exists(QStringLiteral("x.mpg"))) << c.folder;
        for (const char* name : names) {
            SCOPED_TRACE(std::string(c.folder) + " as " + name);
            // A fresh folder per attempt: nothing of the attempt before is open or watched there.
            const QString to = QDir(folder.path()).filePath(QStringLiteral("%1-%2").arg(from.dirName(), name));
            QDirIterator files(from.path(), QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString source = files.next();
                QString relative = from.relativeFilePath(source);
                if (relative == QStringLiteral("x.mpg")) relative = QLatin1String(name);
                const QString target = QDir(to).filePath(relative);
                ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
                QFile in(source), out(target);
                ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
                out.write(in.readAll().replace("@PORT@", port.toLatin1()));
            }
            FolderWatch opens(to);
            ASSERT_TRUE(opens.Ready());

            const Attempt attempt = OpenWithDialog(QDir(to).filePath(QLatin1String(name)));
            if (c.reason) {
                EXPECT_FALSE(attempt.opened);
                EXPECT_EQ(attempt.message.toStdString(),
                          QStringLiteral("File Open error\n%1: %2").arg(name, c.reason).toStdString());
            } else {
                EXPECT_TRUE(attempt.opened) << attempt.message.toStdString();
                EXPECT_TRUE(attempt.message.isEmpty()) << attempt.message.toStdString();
            }
            const QStringList seen = opens.TakeOpensBut(QLatin1String(name));
            EXPECT_TRUE(seen.isEmpty()) << "opened beside it: " << seen.join(", ").toStdString();
            const QStringList network = watcher->TakeEvents();
            EXPECT_TRUE(network.isEmpty()) << network.join('\n').toStdString();
        }
    }
}

TEST_F(HostileInput, AFileDeletedOrReplacedWhilePlayingStopsCleanly) {
    for (const bool replace : {false, true}) {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("going.mpg"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(Media(QStringLiteral("clip640.mpg")), path));
        ASSERT_TRUE(OpenWithDialog(path).opened);
        QTimer::singleShot(300, [&] {
            QFile::remove(path);
            if (replace) {
                // Replaced in place under the same name by something that is no video.
                QFile other(path);
                ASSERT_TRUE(other.open(QIODevice::WriteOnly));
                other.write(QByteArray(100000, 'x'));
            }
        });
        // Plays on from what the engine has open, to the end or until stopped.
        QTimer::singleShot(4000, dialog.get(), [this] { dialog->OnStop(); });
        QElapsedTimer clock;
        clock.start();
        dialog->OnPlay();
        EXPECT_LT(clock.elapsed(), 6000);
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(' ').toStdString();
        ExpectGoodClipPlays(replace ? "a replaced file" : "a deleted file");
    }
}

TEST(EngineConfiguration, TrustsNoConfigurationAndFollowsNoReference) {
    MpvEngine engine;
    ASSERT_TRUE(engine.IsValid());
    namespace n = mpvname;
    const std::pair<const char*, const char*> expected[] = {
        {n::kConfig, "no"},          {n::kLoadScripts, "no"},      {n::kYtdl, "no"},
        {n::kLoadUnsafePlaylists, "no"}, {n::kAccessReferences, "no"}, {n::kInputDefaultBindings, "no"},
        {n::kResumePlayback, "no"},  {n::kSubAuto, "no"},          {n::kAudioFileAuto, "no"},
        {n::kCoverArtAuto, "no"},    {n::kAutoloadFiles, "no"},    {n::kOsc, "no"},
        {n::kLoadStatsOverlay, "no"}, {n::kLoadOsdConsole, "no"}, {n::kLoadAutoProfiles, "no"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(engine.OptionValue(name).toStdString(), value) << name;
    // libavformat: local files only, and only the demuxers of the films played, probed or named.
    EXPECT_EQ(engine.OptionValue(n::kDemuxerLavfOptions).toStdString(),
              "protocol_whitelist=file,format_whitelist=mpeg,mpegvideo,avi");
}

// The Video CD sector reader and the picture counter over every hostile file: each read ends,
// never hands out more than the file holds, and seeks outside the data are refused.
TEST(HostileBytes, SectorReaderAndPictureCounterEndOnEveryFile) {
    ASSERT_FALSE(Corpus().isEmpty());
    const QDir bytes(QDir(Corpus()).filePath("bytes"));
    const QStringList files = bytes.entryList(QDir::Files);
    ASSERT_GE(files.size(), 20);
    int cdxa = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = bytes.filePath(name);
        const int64_t fileSize = QFileInfo(path).size();
        CdxaStream stream;
        if (stream.Open(path)) {
            ++cdxa;
            EXPECT_LE(stream.SectorCount() * CdxaStream::kSectorSize, fileSize);
            std::vector<char> buffer(7000);
            int64_t total = 0;
            for (int64_t got; (got = stream.Read(buffer.data(), buffer.size())) > 0;) {
                ASSERT_LE(got, static_cast<int64_t>(buffer.size()));
                total += got;
                ASSERT_LE(total, stream.Size());
            }
            EXPECT_EQ(total, stream.Size());
            EXPECT_FALSE(stream.Seek(stream.Size() + 1));
            EXPECT_FALSE(stream.Seek(-1));
        }
        const auto info = ElementaryStreamIndex::Measure(path);
        if (info) {
            EXPECT_GE(info->frameCount, 0);
            EXPECT_LE(info->frameCount, fileSize / 4);  // every picture needs its start code
        }
    }
    EXPECT_GE(cdxa, 3);  // the damaged and lying Video CD files are read, not refused
}

}  // namespace td::test

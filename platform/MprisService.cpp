#include "platform/MprisService.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <unistd.h>

namespace td {

namespace {

// How often the player is compared with what was last announced: often enough that a desktop's
// media applet follows a click on the window's own buttons without a visible lag.
constexpr int kPollMs = 250;
// Drift of the position while playing that still counts as playing on, not as a jump.
constexpr qint64 kSeekToleranceUs = 600000;

const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

const QString kLoopNone = QStringLiteral("None");
const QString kLoopTrack = QStringLiteral("Track");

// The machine's host name, which a file URI may carry in place of "localhost".
QString OwnHostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return QString::fromLocal8Bit(name);
}

// True for a host part that can only mean this machine: the loopback addresses.
bool IsLoopbackAddress(const QString& host) {
    if (host == QLatin1String("::1")) return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0] != QLatin1String("127")) return false;
    return std::all_of(parts.begin(), parts.end(), [](const QString& part) {
        bool number = false;
        const int value = part.toInt(&number);
        return number && value >= 0 && value <= 255 && !part.startsWith(QLatin1Char('+'));
    });
}

qint64 MonotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

}  // namespace

// org.mpris.MediaPlayer2: who the player is, Raise and Quit.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), m_service(service) {}
    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Tesaly Decoder"); }
    QString DesktopEntry() const { return m_service->DesktopEntry(); }
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList SupportedMimeTypes() const {
        return {QStringLiteral("video/mpeg"), QStringLiteral("video/x-mpeg"), QStringLiteral("video/x-msvideo"),
                QStringLiteral("video/avi"), QStringLiteral("video/msvideo")};
    }

public slots:
    void Raise() { m_service->Command(&IMprisPlayer::Raise); }
    void Quit() { m_service->Command(&IMprisPlayer::Quit); }

private:
    MprisService* m_service;
};

// org.mpris.MediaPlayer2.Player: the transport, position, rate, volume and the loaded file.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    // The window's loop mode. Shuffle is left out, as MPRIS allows: one file has no order to shuffle.
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ MinimumRate)
    Q_PROPERTY(double MaximumRate READ MaximumRate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ HasFile)
    Q_PROPERTY(bool CanPause READ HasFile)
    Q_PROPERTY(bool CanSeek READ HasFile)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    explicit MprisPlayerAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), m_service(service) {
        connect(service, &MprisService::Seeked, this, &MprisPlayerAdaptor::Seeked);
    }
    QString PlaybackStatus() const { return m_service->Current().status; }
    double Rate() const { return m_service->Current().rate; }
    void SetRate(double rate) { m_service->WriteRate(rate); }
    QVariantMap Metadata() const { return m_service->Metadata(); }
    double Volume() const { return m_service->Current().volume; }
    void SetVolume(double volume) { m_service->WriteVolume(volume); }
    QString LoopStatus() const { return m_service->Current().loop ? kLoopTrack : kLoopNone; }
    void SetLoopStatus(const QString& status) { m_service->WriteLoopStatus(status); }
    // Read live: the position is never announced, clients ask for it.
    qlonglong Position() const { return m_service->LivePositionUs(); }
    double MinimumRate() const { return 0.5; }
    double MaximumRate() const { return 2.0; }
    bool CanGoNext() const { return false; }
    bool CanGoPrevious() const { return false; }
    bool HasFile() const { return m_service->Current().loaded; }
    // Always true: MPRIS takes a false CanControl to mean that no method works at all, which
    // would keep clients from OpenUri before the first file, and expects it never to change.
    bool CanControl() const { return true; }

public slots:
    void Next() {}
    void Previous() {}
    void Play() { m_service->Command(&IMprisPlayer::Play); }
    void Pause() { m_service->Command(&IMprisPlayer::Pause); }
    void PlayPause() { m_service->CommandPlayPause(); }
    void Stop() { m_service->Command(&IMprisPlayer::Stop); }
    void Seek(qlonglong offset) { m_service->CommandSeek(offset); }
    void SetPosition(const QDBusObjectPath& track, qlonglong position) { m_service->CommandSetPosition(track, position); }
    // The call itself comes last so that a refusal can be answered with an error.
    void OpenUri(const QString& uri, const QDBusMessage& call) {
        const auto refusal = m_service->CommandOpenUri(uri);
        if (!refusal) return;
        call.setDelayedReply(true);
        QDBusConnection::sessionBus().send(call.createErrorReply(refusal->errorName, refusal->message));
    }

signals:
    void Seeked(qlonglong Position);

private:
    MprisService* m_service;
};

MprisService::MprisService(IMprisPlayer& player, QString playerName, QString desktopEntry, QObject* parent,
                           Clock clockMs)
    : QObject(parent),
      m_player(player),
      m_playerName(std::move(playerName)),
      m_desktopEntry(std::move(desktopEntry)),
      m_clockMs(clockMs ? std::move(clockMs) : Clock(MonotonicMs)) {
    m_last = m_player.Snapshot();
    m_lastSampleMs = m_clockMs();
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &MprisService::Refresh);
}

MprisService::~MprisService() {
    if (m_serviceName.isEmpty()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    bus.unregisterService(m_serviceName);
}

std::optional<QString> MprisService::Register() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportAdaptors))
        return std::nullopt;
    const QString name = QString::fromLatin1(kServicePrefix) + m_playerName;
    // A second copy of the program takes a name of its own, as MPRIS asks.
    for (const QString& candidate : {name, name + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid())}) {
        if (bus.registerService(candidate)) {
            m_serviceName = candidate;
            m_poll.start();
            return candidate;
        }
    }
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    return std::nullopt;
}

QDBusObjectPath MprisService::TrackId() const {
    if (!m_last.loaded) return QDBusObjectPath(kNoTrack);
    return QDBusObjectPath(QStringLiteral("/io/github/tesaly/Decoder/track/%1").arg(m_last.track));
}

QVariantMap MprisService::Metadata() const {
    QVariantMap metadata{{QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId())}};
    if (!m_last.loaded) return metadata;
    metadata.insert(QStringLiteral("xesam:title"), QFileInfo(m_last.path).fileName());
    metadata.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(m_last.path).toString(QUrl::FullyEncoded));
    if (m_last.lengthUs > 0) metadata.insert(QStringLiteral("mpris:length"), qlonglong(m_last.lengthUs));
    return metadata;
}

qint64 MprisService::LivePositionUs() const {
    const MprisSnapshot now = m_player.Snapshot();
    return now.loaded ? now.positionUs : 0;
}

void MprisService::Queue(std::function<void()> action) {
    QMetaObject::invokeMethod(
        this,
        [service = QPointer<MprisService>(this), action = std::move(action)] {
            action();
            if (service) service->Refresh();
        },
        Qt::QueuedConnection);
}

void MprisService::Command(void (IMprisPlayer::*command)()) {
    Queue([this, command] { (m_player.*command)(); });
}

void MprisService::CommandPlayPause() {
    Queue([this] {
        if (m_player.Snapshot().status == QLatin1String("Playing")) m_player.Pause();
        else m_player.Play();
    });
}

void MprisService::CommandSeek(qint64 offsetUs) {
    Queue([this, offsetUs] {
        const MprisSnapshot now = m_player.Snapshot();
        if (!now.loaded) return;
        qint64 target = now.positionUs + offsetUs;
        if (target < 0) target = 0;
        if (now.lengthUs > 0 && target > now.lengthUs) target = now.lengthUs;
        m_player.SetPosition(target);
    });
}

void MprisService::CommandSetPosition(const QDBusObjectPath& track, qint64 positionUs) {
    // A position for another track, or outside this one, is ignored, as MPRIS asks.
    if (!m_last.loaded || track != TrackId() || positionUs < 0) return;
    if (m_last.lengthUs > 0 && positionUs > m_last.lengthUs) return;
    Queue([this, positionUs] { m_player.SetPosition(positionUs); });
}

std::optional<QString> MprisService::LocalPathOfUri(const QString& uri, const QString& hostName) {
    const QUrl url(uri);
    if (!url.isValid() || url.scheme() != QLatin1String("file")) return std::nullopt;
    // QUrl lower-cases the host; a host name is compared without regard to case all the same.
    const QString host = url.host(QUrl::FullyDecoded);
    const bool here = host.isEmpty() || host == QLatin1String("localhost") || IsLoopbackAddress(host) ||
                      (!hostName.isEmpty() && host.compare(hostName, Qt::CaseInsensitive) == 0);
    if (!here) return std::nullopt;
    // The path alone names the file: QUrl::toLocalFile would turn a host into a network share
    // ("//localhost/..."), which names no file here.
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
    return path;
}

std::optional<MprisService::Refusal> MprisService::CommandOpenUri(const QString& uri) {
    const auto path = LocalPathOfUri(uri, OwnHostName());
    if (!path)
        return Refusal{QDBusError::errorString(QDBusError::NotSupported),
                       QStringLiteral("Only local files (file://) can be opened")};
    // Refused here rather than by the window, whose open of a missing file would unload the
    // film that is loaded now.
    if (!QFileInfo(*path).isFile())
        return Refusal{QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"), QStringLiteral("No such file: %1").arg(*path)};
    Queue([this, path = *path] {
        // The window's open may let queued events run (the poll among them), and would have the
        // film announced as paused for the moment before it plays: nothing is announced until
        // Play, whose play loop lets the poll announce the new film playing.
        m_opening = true;
        const bool opened = m_player.Open(path);
        m_opening = false;
        if (opened) m_player.Play();
    });
    return std::nullopt;
}

void MprisService::WriteRate(double rate) {
    m_player.SetRate(rate);
    Refresh();
}

void MprisService::WriteVolume(double volume) {
    if (!std::isfinite(volume)) return;
    m_player.SetVolume(std::clamp(volume, 0.0, 1.0));
    Refresh();
}

void MprisService::WriteLoopStatus(const QString& status) {
    if (status != kLoopNone && status != kLoopTrack) return;
    m_player.SetLoop(status == kLoopTrack);
    Refresh();
}

void MprisService::Refresh() {
    if (m_opening) return;
    const MprisSnapshot now = m_player.Snapshot();
    const qint64 nowMs = m_clockMs();
    const MprisSnapshot before = std::exchange(m_last, now);
    const qint64 beforeMs = std::exchange(m_lastSampleMs, nowMs);

    QVariantMap player;
    if (now.status != before.status) player.insert(QStringLiteral("PlaybackStatus"), now.status);
    if (now.rate != before.rate) player.insert(QStringLiteral("Rate"), now.rate);
    if (now.volume != before.volume) player.insert(QStringLiteral("Volume"), now.volume);
    if (now.loop != before.loop) player.insert(QStringLiteral("LoopStatus"), now.loop ? kLoopTrack : kLoopNone);
    if (now.loaded != before.loaded) {
        for (const char* name : {"CanPlay", "CanPause", "CanSeek"})
            player.insert(QString::fromLatin1(name), now.loaded);
    }
    if (now.loaded != before.loaded || now.track != before.track || now.path != before.path ||
        now.lengthUs != before.lengthUs)
        player.insert(QStringLiteral("Metadata"), Metadata());
    if (!player.isEmpty()) SendPropertiesChanged(kPlayerInterface, player);

    // A jump of the position is announced; playing on at the rate in force is not. When either
    // sample was taken while playing, the film may have moved on by anything up to the time
    // between them: a pause in between stops it somewhere inside that span, and a start of play
    // somewhere after its beginning. Outside that span, give or take the drift allowed while
    // playing, the position jumped. Between two samples without play, any change is a jump (a
    // frame step, a seek while paused).
    if (now.loaded && before.loaded && now.track == before.track) {
        const bool played = before.status == QLatin1String("Playing") || now.status == QLatin1String("Playing");
        const qint64 lowest = before.positionUs - (played ? kSeekToleranceUs : 0);
        qint64 highest = before.positionUs;
        if (played) {
            const double rate = std::max(before.rate, now.rate);
            highest += static_cast<qint64>(std::max<qint64>(nowMs - beforeMs, 0) * 1000 * rate) + kSeekToleranceUs;
        }
        if (now.positionUs < lowest || now.positionUs > highest) emit Seeked(now.positionUs);
    }
}

void MprisService::SendPropertiesChanged(const char* interface, const QVariantMap& changed) {
    if (m_serviceName.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(interface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

}  // namespace td

#include "MprisService.moc"

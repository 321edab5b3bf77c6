#pragma once
// MPRIS 2 on the session bus: the player as desktops, media keys and tools such as playerctl see
// it. Bus name org.mpris.MediaPlayer2.tesaly-decoder (with ".instance<pid>" when another copy of
// the program holds it), object /org/mpris/MediaPlayer2, the root interface
// org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player.
//
// The service knows nothing of the window: it reads a snapshot of the player through
// IMprisPlayer and hands each command to it. Commands are run after the bus call has been
// answered (queued on the GUI thread), because a command such as Play runs the window's play
// loop and returns only when playback stops; property writes (Rate, Volume) run at once.
// Changes are announced with PropertiesChanged and jumps of the position with Seeked; the
// service compares snapshots a few times a second and after every command.
//
// Units: positions and lengths in microseconds, volume 0..1. GUI thread only.

#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace td {

// What the service reads of the player.
struct MprisSnapshot {
    bool loaded = false;          // a file is loaded: the player can be controlled
    // "Playing" while the film plays, "Paused" while a file is loaded and does not play (just
    // opened, paused, stopped, at its end), "Stopped" only with nothing loaded: desktops read
    // "Stopped" as "no media" and report no position then.
    QString status = QStringLiteral("Stopped");
    QString path;                 // the loaded file's local path (empty when none)
    int track = 0;                // counts the files loaded, so each gets its own track id
    qint64 lengthUs = 0;
    qint64 positionUs = 0;
    double rate = 1.0;
    double volume = 1.0;          // 0..1
    bool loop = false;            // the window's loop mode: the file repeats without end
};

// The player behind the service. Every command is one the window also offers through a button.
class IMprisPlayer {
public:
    virtual ~IMprisPlayer() = default;
    virtual MprisSnapshot Snapshot() const = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Goes to the position (clamped by the caller to 0..length).
    virtual void SetPosition(qint64 positionUs) = 0;
    // Only 0.5, 1 and 2 are offered; returns false for any other rate, which changes nothing.
    virtual bool SetRate(double rate) = 0;
    virtual void SetVolume(double volume) = 0;
    // Loop on or off, as the window's two loop buttons set it.
    virtual void SetLoop(bool loop) = 0;
    // Opens a local file as a drop of it would; returns true when that file is now loaded.
    virtual bool Open(const QString& localPath) = 0;
    virtual void Raise() = 0;
    virtual void Quit() = 0;
};

class MprisService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServicePrefix = "org.mpris.MediaPlayer2.";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
    static constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

    // Milliseconds on a monotonic clock; the service's own by default.
    using Clock = std::function<qint64()>;

    // player must outlive the service. desktopEntry is the desktop file's name without
    // ".desktop". Nothing is on the bus until Register.
    MprisService(IMprisPlayer& player, QString playerName, QString desktopEntry, QObject* parent = nullptr,
                 Clock clockMs = {});
    ~MprisService() override;

    // Takes the bus name and exports the object; returns the name taken, or nothing without a
    // session bus.
    std::optional<QString> Register();

    // Compares the player with what was last announced and sends what changed.
    void Refresh();

    // What the adaptors read and call; each command is queued, see above.
    const MprisSnapshot& Current() const { return m_last; }
    QString DesktopEntry() const { return m_desktopEntry; }
    QDBusObjectPath TrackId() const;
    QVariantMap Metadata() const;
    qint64 LivePositionUs() const;
    void Command(void (IMprisPlayer::*command)());
    void CommandPlayPause();
    void CommandSeek(qint64 offsetUs);
    void CommandSetPosition(const QDBusObjectPath& track, qint64 positionUs);
    // The local path a file URI names, or nothing for a URI that names no file of this machine.
    // Besides file:///path, the host may name this machine: "localhost", a loopback address
    // (127.0.0.0/8, ::1) or the machine's own host name, as RFC 8089 allows.
    static std::optional<QString> LocalPathOfUri(const QString& uri, const QString& hostName);
    // Why a URI was refused; empty when it was taken. A refused URI leaves the window as it was.
    struct Refusal {
        QString errorName;
        QString message;
    };
    // Opens the file and starts playing it, as MPRIS asks of OpenUri.
    std::optional<Refusal> CommandOpenUri(const QString& uri);
    void WriteRate(double rate);
    void WriteVolume(double volume);
    // "None" or "Track"; anything else (there is no playlist) changes nothing.
    void WriteLoopStatus(const QString& status);

signals:
    // Relayed to the bus by the Player adaptor.
    void Seeked(qlonglong position);

private:
    void Queue(std::function<void()> action);
    void SendPropertiesChanged(const char* interface, const QVariantMap& changed);

    IMprisPlayer& m_player;
    QString m_playerName;
    QString m_desktopEntry;
    QString m_serviceName;
    Clock m_clockMs;
    MprisSnapshot m_last;
    qint64 m_lastSampleMs = 0;  // when m_last.positionUs was read, on a monotonic clock
    bool m_opening = false;     // inside OpenUri's open of the file, before it plays
    QTimer m_poll;
};

}  // namespace td

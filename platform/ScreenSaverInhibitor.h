#pragma once
// Keeping the desktop from blanking the screen while a film plays.
//
// IScreenSaverInhibit is what the player window uses: Inhibit when playback starts, Release when
// it pauses, stops, reaches the end or the program ends. ScreenSaverInhibitor is the real one:
// it asks the desktop's screen saver over the session bus (the freedesktop interface
// org.freedesktop.ScreenSaver, methods Inhibit and UnInhibit). Without a session bus, or without
// a screen-saver service on it, both calls do nothing.
//
// The bus calls are asynchronous, so a slow or missing service never stalls the window; calls
// made while an answer is outstanding are reconciled when it arrives. GUI thread only.

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class QDBusPendingCallWatcher;

namespace td {

class IScreenSaverInhibit {
public:
    virtual ~IScreenSaverInhibit() = default;
    // Keeps the screen on until Release. Calling it again while held changes nothing.
    virtual void Inhibit() = 0;
    // Lets the screen blank again. Calling it while nothing is held changes nothing.
    virtual void Release() = 0;
};

class ScreenSaverInhibitor : public QObject, public IScreenSaverInhibit {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.ScreenSaver";
    static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char* kInterface = "org.freedesktop.ScreenSaver";

    // applicationName and reason are shown by desktops that list who keeps the screen on.
    explicit ScreenSaverInhibitor(QString applicationName, QString reason, QObject* parent = nullptr);
    // Gives back a held inhibition, waiting briefly for the bus so that it is not lost at exit.
    ~ScreenSaverInhibitor() override;

    void Inhibit() override;
    void Release() override;

    // True while the screen saver has granted an inhibition and it has not been given back.
    bool IsHeld() const { return m_cookie.has_value(); }

private:
    void Reconcile();
    void InhibitAnswered(QDBusPendingCallWatcher* watcher);
    void SendUnInhibit(bool waitForAnswer);

    QString m_applicationName;
    QString m_reason;
    bool m_wanted = false;                   // what the player last asked for
    std::optional<uint32_t> m_cookie;        // the screen saver's token for the held inhibition
    QDBusPendingCallWatcher* m_pending = nullptr;  // an Inhibit call awaiting its answer
};

}  // namespace td

#pragma once
// The player window behind the desktop's media controls (MPRIS): each command runs the handler
// of the window's own button for it, so the counter, the slider and the buttons follow as if the
// button had been pressed, and the window's state is read back for the desktop.
//
// Commands that make no sense in the window's present state (Play while playing, Pause while not
// playing, anything but Open while no file is loaded) do nothing, as the disabled button would.
// Raise asks the window manager to bring the window to the front; on Wayland, where Qt would
// not ask, it asks the compositor over xdg-activation-v1 itself.
// GUI thread only; the window must outlive the bridge.

#include "platform/MprisService.h"

#include <memory>

namespace td {

class CPlayerDlg;
class WaylandActivation;

class PlayerMpris : public IMprisPlayer {
public:
    explicit PlayerMpris(CPlayerDlg& window);
    ~PlayerMpris() override;

    MprisSnapshot Snapshot() const override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void SetPosition(qint64 positionUs) override;
    bool SetRate(double rate) override;
    void SetVolume(double volume) override;
    void SetLoop(bool loop) override;
    bool Open(const QString& localPath) override;
    void Raise() override;
    void Quit() override;

private:
    CPlayerDlg& m_window;
    // The file last seen loaded, its full path and its number, so each file has its own track.
    mutable QString m_seenFile;
    mutable QString m_seenPath;
    mutable int m_track = 0;
    // Raise's request to the Wayland compositor, made on the first Raise; null elsewhere.
    std::unique_ptr<WaylandActivation> m_activation;
};

}  // namespace td

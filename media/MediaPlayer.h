#pragma once
// CMediaPlayer: the media control of the player window (control 1019).
//
// It offers exactly the properties and methods the player window uses and turns them into calls
// on a playback engine (IMediaEngine, not owned, which must outlive the control). Its pictures are
// drawn by its video surface (IVideoSurface, chosen for the display by CreateVideoSurface), which
// it only hands the engine and its paint events.
//
// Units: DisplayMode 1 counts in frames, 0 in seconds; Duration and CurrentPosition use the unit
// in force. Writing CurrentPosition is an exact seek, clamped to 0..length.
// PlayState: 2 playing, 1 paused, 0 stopped (also at the end of the file).
// Everything runs on the GUI thread. FileName returns when the file is loaded or has failed. A
// file refused before the film loaded before it was closed (LastLoad().keptPrevious) leaves that
// film, and FileName, as they were; after any other failure nothing is loaded.
// While FileName waits the event loop runs (IMediaEngine::Load), so other handlers may run inside
// it: for them IsOpening is true, a nested FileName is refused without any change, and CancelOpen
// makes the open give up.

#include "media/MediaEngine.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace td {

class IVideoSurface;

class CMediaPlayer : public QWidget {
    Q_OBJECT
public:
    enum PlayStateValue { kStopped = 0, kPaused = 1, kPlaying = 2 };

    explicit CMediaPlayer(QWidget* parent = nullptr);
    ~CMediaPlayer() override;

    void SetEngine(IMediaEngine* engine);
    IMediaEngine* Engine() const { return m_engine; }
    // Whether its pictures reach the screen without Qt's repaint (IVideoSurface::PresentsDirectly).
    bool PresentsDirectly() const;

    void SetFileName(const QString& name);
    QString GetFileName() const { return m_fileName; }
    bool IsOpening() const { return m_opening; }
    // The file being opened is closed and FileName returns soon, with a failure.
    void CancelOpen();
    // The result of the last FileName: why the file could not be loaded, when it could not.
    const LoadResult& LastLoad() const { return m_lastLoad; }

    long GetImageSourceWidth() const;
    long GetImageSourceHeight() const;
    void SetDisplayMode(long mode) { m_displayMode = mode; }
    long GetDisplayMode() const { return m_displayMode; }
    double GetDuration() const;
    double GetCurrentPosition() const;
    void SetCurrentPosition(double position);
    void SetRate(double rate);
    double GetRate() const { return m_rate; }
    void SetPlayCount(long count);
    long GetPlayCount() const { return m_playCount; }
    long GetPlayState() const;
    void Play();
    void Pause();
    void Stop();
    // Audio output volume, 0..100 percent.
    void SetVolume(double percent);
    // Interlaced pictures deinterlaced as they are drawn (IMediaEngine::SetDeinterlace): for the
    // file loaded and every later one.
    void SetDeinterlace(bool on);
    // The loaded file's sound tracks, the index of the one that plays (-1: none) and the choice
    // of another, as the engine has them (IMediaEngine::SoundTracks).
    std::vector<SoundTrack> GetSoundTracks() const;
    int GetSoundTrack() const;
    void SetSoundTrack(int index);

signals:
    // A mouse click on the picture: button 1 left, 2 right, 4 middle; shift state 1 Shift,
    // 2 Ctrl, 4 Alt; x and y in the control's own coordinates.
    void Click(short button, short shift, long x, long y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    IMediaEngine* m_engine = nullptr;
    QString m_fileName;
    LoadResult m_lastLoad;
    bool m_opening = false;
    long m_displayMode = 1;
    long m_playCount = 1;
    double m_rate = 1.0;
    std::unique_ptr<IVideoSurface> m_surface;
};

}  // namespace td

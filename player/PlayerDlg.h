#pragma once
// CPlayerDlg: the player window, the program's only main window.
//
// A borderless, resizable dialog built from template 102. It owns every child control (the media
// control 1019, two track sliders, thirty bitmap buttons, the texts), keeps the whole playback
// state in the members below and receives every command, timer tick and mouse event through its
// command table. Its handlers are spread over one source file per concern in this folder.
//
// Everything runs on the GUI thread. Handlers may be entered from inside the play loop, which lets
// queued events run while the media plays, and from inside an open, which lets them run while the
// file opens; every handler leaves the members consistent. While a file opens nothing is open
// (m_bOpened is false, so transport commands do nothing), a command that opens another file
// (Open, a drop, Video CD, the command line's and the desktop's) waits for the open and runs once
// it has finished, and closing the window gives the open up.

#include "controls/SliderReport.h"
#include "layout/LayoutDlg.h"
#include "player/PlayerServices.h"
#include "player/PlayerStates.h"

#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QLabel;

namespace td {

class CBitmapButton;
class CMediaPlayer;
class CTrackSlider;

class CPlayerDlg : public CLayoutDlg, public ISliderReportSink {
    Q_OBJECT
public:
    explicit CPlayerDlg(const PlayerServices& services, QWidget* parent = nullptr);
    ~CPlayerDlg() override;

    // The command table: control number to handler, in the order the window's message map reads.
    using Handler = void (CPlayerDlg::*)();
    static const std::vector<std::pair<int, Handler>>& CommandTable();

    // Reports of the two track sliders (wParam: the slider's number). Always returns 1.
    long OnSld(int wParam, long lParam) override;

    // Handlers, by command.
    void OnOpen();
    void OnPlay();
    void OnStop();
    void OnPause();
    void OnExit();
    void OnPreviousFrame();
    void OnNextFrame();
    void OnFastRewind();
    void OnFastForward();
    void OnAbout();
    // Speed, loop and counter mode.
    void OnSlowSpeed();
    void OnNormalSpeed();
    void OnFastSpeed();
    void OnLoop();
    void OnNoLoop();
    void OnViewFrame();
    void OnViewTime();
    // Deinterlacing on or off for the rest of the run, and the loaded file's next sound track;
    // each says what it did in a short message on the information line (keys D and #).
    void OnDeinterlace();
    void OnNextSoundTrack();
    // Colour themes 1 to 7, and the command of theme n (1..7) by number.
    void OnThemeRed();
    void OnThemeOrange();
    void OnThemeYellow();
    void OnThemeGreen();
    void OnThemeBlue();
    void OnThemeIndigo();
    void OnThemeViolet();
    void OnThemeCommand(int theme);
    // Display sizes and window handling.
    void OnNormalSize();
    void OnDoubleSize();
    void OnFullSize();
    void OnMinimize();
    void OnVcdOpen();
    void OnClickPlayer(short button, short shift, long x, long y);
    // Files dropped on the window: exactly one local file is opened, anything else refused.
    void OnDropFiles(const QList<QUrl>& urls);
    // Desktop input (PlayerKeys.cpp, PlayerDesktop.cpp): the files named on the command line,
    // taken like a drop; the keys, the wheel and double click on the picture, hooked up at start.
    void OpenFromCommandLine(const QStringList& paths);
    void InstallDesktopInput();
    // Keeps the screen on while the film plays (playing true) or lets it blank again.
    void KeepScreenOn(bool playing);
    // While a file opens: keeps `command` (one that opens another file) to run once the open has
    // finished, and returns true; otherwise returns false and `command` is not kept.
    bool WaitForOpen(std::function<void()> command);
    // Every end of the modal run (Exit, a signal, the window's close) first gives up an open that
    // is waiting, so that the run can end at once.
    void done(int result) override;

    // Operations used across the window's concerns.
    void UpdateTransportButtons(int code);
    void PlayLoop();
    void RefreshCounter();
    void LoadButtonBitmaps();
    void PlayStartupLogo();
    void ApplyVideoSize();
    void UpdateThemeButtons(int theme);
    void SeekToSliderPos(int x);
    // The slider's seek to a position in its own unit (frames or seconds, clamped to the length)
    // rather than to a pixel, ended as a release of the slider ends it; for seeks from outside
    // the window, such as the desktop's media controls.
    void SeekToPosition(double position);
    void RefreshSliders();
    void RestoreFromMinimize();
    void ShowExtraControls(bool show);

    CMediaPlayer& Player() { return *m_player; }
    CTrackSlider& PositionSlider() { return *m_sliderPosition; }
    CTrackSlider& VolumeSlider() { return *m_sliderVolume; }

    // How long the play loop waits for an event before it looks at the position again: about one
    // frame. Each new picture wakes it anyway, so a longer wait only saves wake-ups.
    static constexpr int kPlayLoopRefreshMs = 33;

    // ---- state, in declaration order -----------------------------------------------------------
    bool m_bDropped = false;
    bool m_bMinimized = false;
    QRect m_rcRestore;
    double m_dPosition = 0.0;
    QString m_strFileName;
    CTrackSlider* m_sliderVolume = nullptr;    // control 1087, owned by the client area
    CTrackSlider* m_sliderPosition = nullptr;  // control 1039
    CMediaPlayer* m_player = nullptr;          // control 1019
    QString m_strCounter;
    QString m_strMarquee;
    bool NcngSizeState = true;
    bool MouseSize = false;
    bool m_bOpened = false;
    bool m_bLoop = false;
    double m_dDuration = 0.0;
    int m_nAnimStep = 0;
    int m_nInfoLen = 0;
    int m_nMarqueePos = 1;
    int m_nVideoHeight = 0;
    int m_nVideoWidth = 0;
    int m_nLength = 0;
    int m_nPosition = 0;
    int m_nCounterMode = 1;
    int m_nFullResizeCount = 0;
    int m_nFullSizeEvents = 0;
    int m_nTheme = 1;
    int m_nSizeMode = SizeMode::kVideoSize;
    int m_nSizeModeBeforeFull = SizeMode::kVideoSize;  // the size Escape returns to from full screen
    int m_nAppliedSizeMode = SizeMode::kVideoSize;
    int m_nPlayState = PlayState::kStopped;
    unsigned m_crTheme = 0x000099;  // 0x00BBGGRR: red 153, green 0, blue 0
    QString m_strInfo;
    QString m_strUnit = QStringLiteral("Frame");
    QString m_strPathName;
    bool m_bDeinterlace = true;  // interlaced pictures deinterlaced, from start to exit
    // Marquee ticks a short message stays on the information line before the line scrolls on
    // from where it stood (0: no message).
    int m_nMessageTicks = 0;

    // The thirty bitmap buttons, in binding order.
    CBitmapButton* m_btnSeconds = nullptr;
    CBitmapButton* m_btnLoopOff = nullptr;
    CBitmapButton* m_btnFrames = nullptr;
    CBitmapButton* m_btnLoop = nullptr;
    CBitmapButton* m_btnVolumeIcon = nullptr;
    CBitmapButton* m_btnAbout = nullptr;
    CBitmapButton* m_btnExit = nullptr;
    CBitmapButton* m_btnMinimize = nullptr;
    CBitmapButton* m_btnVcd = nullptr;
    CBitmapButton* m_btnOpen = nullptr;
    CBitmapButton* m_btnPlay = nullptr;
    CBitmapButton* m_btnPause = nullptr;
    CBitmapButton* m_btnStop = nullptr;
    CBitmapButton* m_btnFR = nullptr;
    CBitmapButton* m_btnPrev = nullptr;
    CBitmapButton* m_btnNext = nullptr;
    CBitmapButton* m_btnFF = nullptr;
    CBitmapButton* m_btnSpeed1 = nullptr;
    CBitmapButton* m_btnSpeed2 = nullptr;
    CBitmapButton* m_btnSpeedHalf = nullptr;
    CBitmapButton* m_btnSize1 = nullptr;
    CBitmapButton* m_btnSize2 = nullptr;
    CBitmapButton* m_btnFull = nullptr;
    CBitmapButton* m_btnTheme1 = nullptr;
    CBitmapButton* m_btnTheme2 = nullptr;
    CBitmapButton* m_btnTheme3 = nullptr;
    CBitmapButton* m_btnTheme4 = nullptr;
    CBitmapButton* m_btnTheme5 = nullptr;
    CBitmapButton* m_btnTheme6 = nullptr;
    CBitmapButton* m_btnTheme7 = nullptr;

    // Timers of the window: 1 scrolls the information line, 2 animates the colour buttons.
    enum { kMarqueeTimer = 1, kAnimationTimer = 2 };

    // Timer ticks: 1 moves the information line, 2 moves the colour-button mark.
    void OnTimer(int id) override;

    // Shows `text` on the information line in place of the scrolling line for kMessageTicks ticks.
    static constexpr int kMessageTicks = 3;
    void ShowMessage(const QString& text);

    // Pushes the texts held in members to their controls (the counter and the information line).
    void UpdateData(bool saveAndValidate = false);

protected:
    QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) override;
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void ArrangeControls(QRect* rect) override;
    void OnSize(int type, int cx, int cy) override;
    void OnLButtonDown(Qt::KeyboardModifiers modifiers, const QPoint& clientPoint) override;
    void OnRestoredFromMinimized() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BindControls();
    void WidenCounterToFit();
    void ShowPosition(int position);
    bool FilmPlays() const;  // the window or the control says the film is playing
    void StepBy(StepKind kind);
    void SeekTo(double position, bool released);
    void AnimateColourButtons();
    void MarqueeStep();
    // The open sequence of Open and Video CD: loads m_strFileName and shows it under pathName,
    // or says why not and returns false. A file refused before the film before it was closed
    // leaves that film and the whole window as they were; after any other failure nothing is
    // open. The length shown is the file system's (Open) or the one the engine read (Video CD,
    // whose tracks on a disc are longer than the mount says).
    enum class FileLengthFrom { FileSystem, Engine };
    bool OpenChosenFile(const QString& pathName, FileLengthFrom lengthFrom);
    bool LoadChosenFile(const QString& pathName, FileLengthFrom lengthFrom);
    // Back to the window's state with nothing open, as it is at start.
    void ClearLoadedFile();
    // Puts the position slider's thumb back on the film's place (the counter's number; the start
    // when nothing is open), after the slider's own handling moved it and the film did not go.
    void KeepThumbOnFilm();
    void RunWaitingOpens();
    int VolumeLevel() const;
    void CoverScreen();
    bool KeepSizeAfterCompositor();
    void PlaceFullScreenRow(int screenWidth, int screenHeight);
    // Full screen laid out again for the client size the window has now (see OnSize).
    void LayOutFullScreen();
    bool IsFullScreenSizeArrival(const QSize& client) const;
    // Follows changes of the screen's size: full screen covers the new size, a window outside it
    // is brought back within the screen's usable area.
    void FollowScreenChanges();
    void OnScreenGeometryChanged();

    PlayerServices m_services;
    bool m_bOwnResize = false;
    // The size "x 1" or "x 2" gave the window as it left full screen, set again when the
    // compositor's late answer has brought back the old size (see CompositorOwnsWindowState).
    QSize m_sizeAfterCompositor;
    QDeadlineTimer m_sizeAfterCompositorUntil;
    static constexpr int kCompositorAnswerMs = 2000;
    // The client size the full-screen row was last placed for; empty while the window has not yet
    // been given its full-screen size.
    QSize m_fullScreenLayoutSize;
    int m_nWheelAngle = 0;  // wheel turn over the picture not yet spent on a volume step
    // Keys on the focused controls (PlayerKeys.cpp): Page Up and Page Down on a slider, applied as
    // its report; the button that Tab or Shift+Tab last brought the focus to (Space presses it).
    bool HandleSliderPageKey(QObject* watched, QKeyEvent* event);
    QPointer<QWidget> m_tabFocus;
    bool m_bTabMovesFocus = false;
    // The commands that came while a file opened, in their order (WaitForOpen).
    std::vector<std::function<void()>> m_waitingOpens;
};

}  // namespace td

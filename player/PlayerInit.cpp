// The player window: construction, controls, command table and initialisation.

#include "player/PlayerDlg.h"

#include "controls/BitmapButton.h"
#include "controls/ButtonPictures.h"
#include "controls/TrackSlider.h"
#include "layout/PlayerLayout.h"
#include "player/AccessibleNames.h"
#include "media/MediaPlayer.h"
#include "platform/StaticText.h"
#include "res/ControlIds.h"
#include "res/Templates.h"

#include <QIcon>
#include <QLabel>

namespace td {

CPlayerDlg::CPlayerDlg(const PlayerServices& services, QWidget* parent)
    : CLayoutDlg(PlayerDialogTemplate(), parent, true), m_services(services) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/td-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
}

CPlayerDlg::~CPlayerDlg() {
    // The picture must stop asking the engine for frames before either goes away.
    if (m_player) m_player->SetEngine(nullptr);
}

QWidget* CPlayerDlg::CreateControl(const ControlTemplate& control, QWidget* parent) {
    switch (control.kind) {
    case ControlKind::Button: {
        auto* button = new CBitmapButton(parent);
        button->setText(control.caption);
        return button;
    }
    case ControlKind::Trackbar:
        return new CTrackSlider(parent);
    case ControlKind::MediaPlayer: {
        auto* player = new CMediaPlayer(parent);
        player->SetEngine(m_services.engine);
        return player;
    }
    default:
        return CLayoutDlg::CreateControl(control, parent);
    }
}

void CPlayerDlg::BindControls() {
    auto button = [this](int id) { return qobject_cast<CBitmapButton*>(GetDlgItem(id)); };
    m_sliderVolume = qobject_cast<CTrackSlider*>(GetDlgItem(IDC_VOLUME_SLIDER));
    m_sliderPosition = qobject_cast<CTrackSlider*>(GetDlgItem(IDC_POSITION_SLIDER));
    m_player = qobject_cast<CMediaPlayer*>(GetDlgItem(IDC_PLAYER));
    // The counter changes with every picture, the position slider's thumb every few and the
    // information line every second: where pictures skip Qt's repaint, so do they, and a playing
    // film then repaints nothing of the window through Qt (its buffer, and a round trip to the X
    // server for each flush of it).
    if (m_player && m_player->PresentsDirectly()) {
        for (int id : {IDC_COUNTER, IDC_INFO})
            if (auto* line = qobject_cast<CStaticText*>(GetDlgItem(id))) line->PaintDirectly();
        if (m_sliderPosition) m_sliderPosition->PaintDirectly();
    }
    m_btnSeconds = button(IDC_SECONDS);
    m_btnLoopOff = button(IDC_LOOP_OFF);
    m_btnFrames = button(IDC_FRAMES);
    m_btnLoop = button(IDC_LOOP);
    m_btnVolumeIcon = button(IDC_VOLUME_ICON);
    m_btnAbout = button(IDC_ABOUT);
    m_btnExit = button(IDC_EXIT);
    m_btnMinimize = button(IDC_MINIMIZE);
    m_btnVcd = button(IDC_VCD);
    m_btnOpen = button(IDC_OPEN);
    m_btnPlay = button(IDC_PLAY);
    m_btnPause = button(IDC_PAUSE);
    m_btnStop = button(IDC_STOP);
    m_btnFR = button(IDC_FR);
    m_btnPrev = button(IDC_PREV);
    m_btnNext = button(IDC_NEXT);
    m_btnFF = button(IDC_FF);
    m_btnSpeed1 = button(IDC_SPEED1);
    m_btnSpeed2 = button(IDC_SPEED2);
    m_btnSpeedHalf = button(IDC_SPEED_HALF);
    m_btnSize1 = button(IDC_SIZE1);
    m_btnSize2 = button(IDC_SIZE2);
    m_btnFull = button(IDC_FULL);
    m_btnTheme1 = button(IDC_THEME1);
    m_btnTheme2 = button(IDC_THEME2);
    m_btnTheme3 = button(IDC_THEME3);
    m_btnTheme4 = button(IDC_THEME4);
    m_btnTheme5 = button(IDC_THEME5);
    m_btnTheme6 = button(IDC_THEME6);
    m_btnTheme7 = button(IDC_THEME7);
    // The picture's clicks: a right click opens the context menu.
    connect(m_player, &CMediaPlayer::Click, this, &CPlayerDlg::OnClickPlayer);
}

const std::vector<std::pair<int, CPlayerDlg::Handler>>& CPlayerDlg::CommandTable() {
    static const std::vector<std::pair<int, Handler>> table{
        {IDC_OPEN, &CPlayerDlg::OnOpen},
        {IDC_PLAY, &CPlayerDlg::OnPlay},
        {IDC_STOP, &CPlayerDlg::OnStop},
        {IDC_PREV, &CPlayerDlg::OnPreviousFrame},
        {IDC_NEXT, &CPlayerDlg::OnNextFrame},
        {IDC_FF, &CPlayerDlg::OnFastForward},
        {IDC_FR, &CPlayerDlg::OnFastRewind},
        {IDC_SPEED1, &CPlayerDlg::OnNormalSpeed},
        {IDC_SPEED2, &CPlayerDlg::OnFastSpeed},
        {IDC_SPEED_HALF, &CPlayerDlg::OnSlowSpeed},
        {IDC_FULL, &CPlayerDlg::OnFullSize},
        {IDC_EXIT, &CPlayerDlg::OnExit},
        {IDC_PAUSE, &CPlayerDlg::OnPause},
        {IDC_SIZE1, &CPlayerDlg::OnNormalSize},
        {IDC_SIZE2, &CPlayerDlg::OnDoubleSize},
        {IDC_THEME1, &CPlayerDlg::OnThemeRed},
        {IDC_THEME2, &CPlayerDlg::OnThemeOrange},
        {IDC_THEME3, &CPlayerDlg::OnThemeYellow},
        {IDC_THEME4, &CPlayerDlg::OnThemeGreen},
        {IDC_VCD, &CPlayerDlg::OnVcdOpen},
        {IDC_MINIMIZE, &CPlayerDlg::OnMinimize},
        {IDC_THEME5, &CPlayerDlg::OnThemeBlue},
        {IDC_THEME6, &CPlayerDlg::OnThemeIndigo},
        {IDC_THEME7, &CPlayerDlg::OnThemeViolet},
        {IDC_LOOP, &CPlayerDlg::OnLoop},
        {IDC_FRAMES, &CPlayerDlg::OnViewFrame},
        {IDC_ABOUT, &CPlayerDlg::OnAbout},
        {IDC_LOOP_OFF, &CPlayerDlg::OnNoLoop},
        {IDC_SECONDS, &CPlayerDlg::OnViewTime},
    };
    return table;
}

void CPlayerDlg::OnCommand(int id) {
    for (const auto& [command, handler] : CommandTable()) {
        if (command == id) {
            (this->*handler)();
            return;
        }
    }
}

void CPlayerDlg::UpdateData(bool saveAndValidate) {
    // Texts only ever flow from the members to the controls.
    if (saveAndValidate) return;
    SetDlgItemText(IDC_COUNTER, m_strCounter);
    SetDlgItemText(IDC_INFO, m_strMarquee);
}

int CPlayerDlg::VolumeLevel() const {
    // The left channel decides; the right channel is ignored. An unreadable volume counts as full.
    const auto packed = m_services.volume ? m_services.volume->GetVolume() : std::nullopt;
    const uint32_t left = packed ? (*packed & 0xFFFFu) : 0xFFFFu;
    return static_cast<int>(left / 4095u);
}

bool CPlayerDlg::OnInitDialog() {
    CLayoutDlg::OnInitDialog();
    BindControls();
    ApplyAccessibleNames(*this);
    InstallDesktopInput();
    FollowScreenChanges();
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Tesaly Decoder"));
    LoadButtonBitmaps();

    m_nSizeMode = m_nAppliedSizeMode = SizeMode::kVideoSize;
    m_nTheme = m_nCounterMode = 1;
    NcngSizeState = true;
    m_bDropped = m_bMinimized = MouseSize = m_bOpened = m_bLoop = false;
    m_crTheme = 0x000099;
    m_strUnit = QStringLiteral("Frame");

    m_player->SetDisplayMode(m_nCounterMode);
    m_nLength = 0;

    m_sliderVolume->setRange(0, 16);
    m_sliderVolume->setPageStep(2);
    m_sliderVolume->setValue(VolumeLevel());

    WidenCounterToFit();
    SetLayoutRoot(BuildPlayerLayout(this));
    UpdateLayout();

    for (int id : {IDC_VOLUME_ICON, IDC_LOOP_OFF, IDC_FRAMES, IDC_SIZE1, IDC_SPEED1, IDC_THEME1})
        EnableDlgItem(id, false);
    EnableDlgItem(IDC_OPEN, true);

    m_nAnimStep = 0;
    SetTimer(kAnimationTimer, 500);
    UpdateData(false);
    m_nPlayState = PlayState::kStopped;
    PlayStartupLogo();
    return true;
}

void CPlayerDlg::WidenCounterToFit() {
    // The counter must show a long film's numbers in full; the template's width is made for
    // shorter texts, so it grows to the longest counter when the font needs more.
    QWidget* counter = GetDlgItem(IDC_COUNTER);
    const int needed = counter->fontMetrics().horizontalAdvance(QStringLiteral("000000/000000 Frame")) + 2;
    if (counter->width() < needed) counter->resize(needed, counter->height());
}

void CPlayerDlg::LoadButtonBitmaps() {
    LoadButtonPictures(this);
}

void CPlayerDlg::ArrangeControls(QRect* rect) {
    ArrangePlayerControls(LayoutRoot(), rect);
}

}  // namespace td

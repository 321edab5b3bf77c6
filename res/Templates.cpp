/*
 * Holds the layouts of the player window and the notice dialog, and the entries of the context
 * menu, as constant tables. Each accessor returns a reference to a function-local static, so its
 * table is built on the first call and then shared by later callers until the program ends. The
 * tables tie to the rest of the program by control number: the menu reuses the numbers of the
 * window's buttons, so an entry and a button can stand for one command.
 */
#include "res/Templates.h"

#include "res/ControlIds.h"

namespace td {

namespace {

constexpr unsigned kButton = StyleVisible | StyleTabStop | StyleOwnerDraw;
constexpr unsigned kTrackbar = StyleVisible | StyleTabStop | StyleNoTicks;
constexpr unsigned kText = StyleVisible | StyleGroup;
// Differs from kText only in lacking StyleVisible; the two gap controls use it.
constexpr unsigned kHiddenText = StyleGroup;

// Captions are decoded as UTF-8 because the theme buttons have Korean ones. The last two arguments
// are a width and a height, not a far corner: Pause at x 49 with width 9 ends at 58, where Stop
// begins.
ControlTemplate Button(int id, const char* caption, int x, int y, int w, int h) {
    return {id, ControlKind::Button, QString::fromUtf8(caption), QRect(x, y, w, h), kButton};
}

}  // namespace

// The list is not in left-to-right order, so read positions from the rectangles. The hidden gap
// texts fill the space between button rows: the theme row ends at 127 + 8 = 135, the second gap
// covers 139 to 147, and the next row starts at 150.
const DialogTemplate& PlayerDialogTemplate() {
    static const DialogTemplate player{
        IDD_PLAYER,
        QString(),
        QSize(214, 166),
        QString::fromUtf8("돋움"),
        11,
        {
            Button(IDC_FR, "FR", 69, 150, 9, 9),
            Button(IDC_FF, "FF", 94, 150, 9, 9),
            Button(IDC_OPEN, "Open", 12, 150, 9, 9),
            Button(IDC_PLAY, "Play", 38, 150, 9, 9),
            Button(IDC_STOP, "Stop", 58, 150, 9, 9),
            Button(IDC_PREV, "Pre", 78, 150, 9, 9),
            Button(IDC_NEXT, "Next", 86, 150, 9, 9),
            {IDC_PLAYER, ControlKind::MediaPlayer, QString(), QRect(0, 0, 213, 74), StyleVisible | StyleTabStop},
            Button(IDC_THEME1, "빨", 35, 127, 8, 8),
            Button(IDC_THEME2, "주", 52, 127, 8, 8),
            Button(IDC_THEME3, "노", 70, 127, 8, 8),
            Button(IDC_THEME4, "초", 89, 127, 8, 8),
            Button(IDC_PAUSE, "Pause", 49, 150, 9, 9),
            Button(IDC_EXIT, "Exit", 122, 150, 9, 9),
            Button(IDC_SPEED_HALF, "0.5", 0, 127, 8, 8),
            Button(IDC_SPEED1, "1", 10, 127, 8, 8),
            Button(IDC_SPEED2, "2", 19, 127, 8, 8),
            Button(IDC_SIZE1, "x 1", 163, 127, 8, 8),
            Button(IDC_SIZE2, "x 2", 176, 127, 8, 8),
            Button(IDC_FULL, "full", 193, 127, 8, 8),
            Button(IDC_VCD, "VCD", 0, 150, 9, 9),
            {IDC_VOLUME_SLIDER, ControlKind::Trackbar, QStringLiteral("Slider1"), QRect(149, 150, 26, 9), kTrackbar},
            Button(IDC_MINIMIZE, "-", 110, 150, 9, 9),
            Button(IDC_THEME5, "파", 112, 127, 8, 8),
            Button(IDC_THEME6, "남", 125, 127, 8, 8),
            Button(IDC_THEME7, "보", 143, 127, 8, 8),
            Button(IDC_FRAMES, "frame", 3, 96, 7, 8),
            Button(IDC_LOOP, "noLoop", 19, 150, 9, 9),
            Button(IDC_ABOUT, "about", 131, 150, 9, 9),
            Button(IDC_VOLUME_ICON, "V", 176, 150, 9, 9),
            {IDC_COUNTER, ControlKind::StaticText, QStringLiteral("Static"), QRect(35, 96, 44, 8), kText},
            {IDC_INFO, ControlKind::StaticText, QStringLiteral("Static"), QRect(81, 97, 109, 8), kText},
            {IDC_POSITION_SLIDER, ControlKind::Trackbar, QStringLiteral("Slider1"), QRect(5, 80, 208, 10), kTrackbar},
            Button(IDC_SECONDS, "Button1", 12, 96, 8, 7),
            Button(IDC_LOOP_OFF, "Button2", 30, 150, 9, 9),
            {IDC_GAP1, ControlKind::StaticText, QString(), QRect(0, 115, 213, 8), kHiddenText},
            {IDC_GAP2, ControlKind::StaticText, QString(), QRect(0, 139, 213, 8), kHiddenText},
        },
        QSize(7, 14)};
    return player;
}

// OK is written out in full instead of through Button(), since it needs the default-button style
// and must not be owner-drawn. The message text starts empty, and the icon has number 0, so it has
// no number of its own to be addressed by.
const DialogTemplate& NoticeDialogTemplate() {
    static const DialogTemplate notice{
        IDD_NOTICE,
        QStringLiteral("TessalyDecoder"),
        QSize(163, 73),
        QStringLiteral("System"),
        10,
        {
            {IDOK_BUTTON, ControlKind::Button, QStringLiteral("OK"), QRect(66, 56, 32, 10),
             StyleVisible | StyleTabStop | StyleDefaultButton},
            {IDC_NOTICE_TEXT, ControlKind::StaticText, QString(), QRect(27, 13, 129, 39), StyleVisible | StyleWordWrap},
            {0, ControlKind::Icon, QString(), QRect(8, 13, 20, 20), StyleVisible},
        },
        QSize(8, 16)};
    return notice;
}

// The entry with number 0 and no text stands between the playback commands and the picture sizes;
// it matches no control number.
const std::vector<MenuItem>& ContextMenuItems() {
    static const std::vector<MenuItem> items{
        {IDC_EXIT, QStringLiteral("Exit")},
        {IDC_STOP, QStringLiteral("Stop")},
        {IDC_PLAY, QStringLiteral("Play")},
        {0, QString()},
        {IDC_SIZE1, QStringLiteral("Size1")},
        {IDC_SIZE2, QStringLiteral("Size2")},
        {IDC_FULL, QStringLiteral("Full")},
    };
    return items;
}

}  // namespace td

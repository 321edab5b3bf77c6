#pragma once
// Numbers of the player window's controls, of the notice dialog's and of the menu commands, kept
// beside the templates (Templates.cpp) that give each number its control.
// A control is addressed by its number everywhere: the window's command table, the layout tree,
// the tooltips and the tests.

namespace td {

enum ControlId : int {
    IDOK_BUTTON = 1,
    IDC_OPEN = 1001,
    IDC_PLAY = 1002,
    IDC_STOP = 1003,
    IDC_PREV = 1004,
    IDC_NEXT = 1005,
    IDC_FF = 1007,
    IDC_FR = 1008,
    IDC_PLAYER = 1019,
    IDC_COUNTER = 1037,
    IDC_POSITION_SLIDER = 1039,
    IDC_THEME1 = 1050,
    IDC_THEME2 = 1051,
    IDC_THEME3 = 1052,
    IDC_THEME4 = 1053,
    IDC_PAUSE = 1069,
    IDC_EXIT = 1070,
    IDC_SPEED_HALF = 1072,
    IDC_SPEED1 = 1073,
    IDC_SPEED2 = 1074,
    IDC_SIZE1 = 1075,
    IDC_SIZE2 = 1076,
    IDC_FULL = 1077,
    IDC_VCD = 1084,
    IDC_VOLUME_SLIDER = 1087,
    IDC_MINIMIZE = 1091,
    IDC_THEME5 = 1092,
    IDC_THEME6 = 1093,
    IDC_THEME7 = 1094,
    IDC_FRAMES = 1096,
    IDC_LOOP = 1097,
    IDC_INFO = 1104,
    IDC_ABOUT = 1106,
    IDC_VOLUME_ICON = 1107,
    IDC_SECONDS = 1111,
    IDC_LOOP_OFF = 1112,
    IDC_GAP1 = 1113,
    IDC_GAP2 = 1114,
    IDC_NOTICE_TEXT = 1116,
};

// Dialog templates, menu and icon resources.
enum ResourceId : int {
    IDD_PLAYER = 102,
    IDR_MAINFRAME = 128,
    IDD_NOTICE = 312,
    IDR_CONTEXT_MENU = 313,
};

}  // namespace td

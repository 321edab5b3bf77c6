/*
 * Gives a dialog's controls the names that assistive technology such as a screen reader announces,
 * looked up by control id in one fixed table.
 */
#include "player/AccessibleNames.h"

#include "platform/Dialog.h"
#include "res/ControlIds.h"

#include <QWidget>

namespace td {

namespace {
struct AccessibleName {
    int id;
    const char* name;
};

// The order of the rows does not matter, since each is applied on its own. If an id were listed
// twice, the later name would win.
const AccessibleName kNames[] = {
    {IDC_FR, "Fast rewind"},         {IDC_FF, "Fast forward"},      {IDC_PREV, "Step back"},
    {IDC_NEXT, "Step forward"},      {IDC_OPEN, "Open"},            {IDC_PLAY, "Play"},
    {IDC_STOP, "Stop"},              {IDC_PAUSE, "Pause"},          {IDC_EXIT, "Exit"},
    {IDC_SPEED_HALF, "Half speed"},  {IDC_SPEED1, "Normal speed"},  {IDC_SPEED2, "Double speed"},
    {IDC_SIZE1, "Size 1"},           {IDC_SIZE2, "Size 2"},         {IDC_FULL, "Full screen"},
    {IDC_VCD, "Video CD"},           {IDC_MINIMIZE, "Minimise"},    {IDC_ABOUT, "Help"},
    {IDC_VOLUME_ICON, "Volume"},     {IDC_FRAMES, "Count frames"},  {IDC_SECONDS, "Count seconds"},
    {IDC_LOOP, "Loop on"},           {IDC_LOOP_OFF, "Loop off"},    {IDC_THEME1, "Red theme"},
    {IDC_THEME2, "Orange theme"},    {IDC_THEME3, "Yellow theme"},  {IDC_THEME4, "Green theme"},
    {IDC_THEME5, "Blue theme"},      {IDC_THEME6, "Indigo theme"},  {IDC_THEME7, "Violet theme"},
    {IDC_POSITION_SLIDER, "Position"}, {IDC_VOLUME_SLIDER, "Volume level"},
};
}  // namespace

void ApplyAccessibleNames(CDialog& dialog) {
    // An id with no control in this dialog is skipped, so the table may list more than a dialog
    // has. Names are read as Latin-1, so characters outside it would come out wrong.
    for (const auto& [id, name] : kNames)
        if (QWidget* control = dialog.GetDlgItem(id)) control->setAccessibleName(QString::fromLatin1(name));
}

}  // namespace td

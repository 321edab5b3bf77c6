#include "app/PlayerApp.h"

#include "app/EngineWaveVolume.h"
#include "app/HelpViewer.h"
#include "app/QtPrompts.h"
#include "media/MpvEngine.h"
#include "platform/CdromDrives.h"
#include "platform/DialogColors.h"
#include "player/PlayerDlg.h"

#include <QDir>

#include <cstdlib>

namespace td {

void CPlayerApp::SetColorScheme(int scheme) {
    struct Scheme { QColor background, text; };
    static const Scheme schemes[8] = {
        {QColor(255, 42, 104), QColor(255, 255, 255)},  {QColor(255, 156, 96), QColor(255, 255, 255)},
        {QColor(250, 247, 152), QColor(0, 0, 0)},       {QColor(173, 247, 152), QColor(0, 0, 0)},
        {QColor(7, 146, 255), QColor(255, 255, 255)},   {QColor(131, 176, 206), QColor(255, 255, 255)},
        {QColor(216, 166, 215), QColor(255, 255, 255)}, {QColor(0, 0, 0), QColor(255, 255, 255)},
    };
    if (scheme < 1 || scheme > 8) return;
    SetDialogBkColor(schemes[scheme - 1].background, schemes[scheme - 1].text);
}

int CPlayerApp::InitInstance() {
    m_startFolder = QDir::currentPath();
    SetColorScheme(1);

    CdromDrives drives;
    MpvEngine engine;
    engine.SetCdromDrives(&drives);
    QtPrompts prompts;
    EngineWaveVolume volume(&engine);
    PlayerServices services;
    services.engine = &engine;
    services.prompts = &prompts;
    services.volume = &volume;
    services.drives = &drives;
    services.setColorScheme = &CPlayerApp::SetColorScheme;
    const QString helpFile = QDir(m_startFolder).filePath(QStringLiteral("decoder.chm"));
    services.showHelp = [helpFile](QWidget* owner) { ShowHelp(owner, helpFile); };
    services.exitProcess = [](int status) { std::_Exit(status); };

    {
        CPlayerDlg dialog(services);
        dialog.DoModal();
    }
    return 0;
}

}  // namespace td

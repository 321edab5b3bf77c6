#include "app/PlayerApp.h"

#include "app/DataFolder.h"
#include "app/EngineWaveVolume.h"
#include "app/HeapPolicy.h"
#include "app/HelpViewer.h"
#include "app/QtPrompts.h"
#include "media/MpvEngine.h"
#include "platform/CdromDrives.h"
#include "platform/DialogColors.h"
#include "platform/MprisService.h"
#include "platform/QuitSignals.h"
#include "platform/ScreenSaverInhibitor.h"
#include "player/PlayerDlg.h"
#include "player/PlayerMpris.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <cstdlib>

#include <malloc.h>

namespace td {

namespace {

// Ends the program the way its Exit button does, on a SIGTERM or SIGINT: a menu, message box or
// file dialog open above the window is closed first, so that its own loop returns.
void EndOnRequest(CPlayerDlg& dialog) {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != &dialog && window->isModal() && window->isVisible()) window->close();
    dialog.OnExit();
}

}  // namespace

void CPlayerApp::PrepareProcess() {
    mallopt(M_ARENA_MAX, 2);
    ApplyHeapPolicy();
}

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

int CPlayerApp::InitInstance(const QStringList& files) {
    m_startFolder = QDir::currentPath();
    const QString executableFolder = QCoreApplication::applicationDirPath();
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
    // Declared before the window, so it outlives it and hands back a held inhibition at exit.
    ScreenSaverInhibitor screenSaver(QStringLiteral("tesaly-decoder"), QStringLiteral("Playing a film"));
    services.screenSaver = &screenSaver;
    services.setColorScheme = &CPlayerApp::SetColorScheme;
    const QString helpFile = HelpFile(m_startFolder, executableFolder);
    services.showHelp = [helpFile](QWidget* owner) { ShowHelp(owner, helpFile); };
    services.exitProcess = [](int status) { std::_Exit(status); };

    QuitSignals quitSignals;
    {
        CPlayerDlg dialog(services);
        // A request to end that comes before the modal run waits for it: the window must be
        // running before its Exit can end it.
        bool running = false;
        bool endRequested = false;
        QObject::connect(&quitSignals, &QuitSignals::Received, &dialog, [&] {
            endRequested = true;
            if (running) EndOnRequest(dialog);
        });
        // The window loads the logo clip by its relative name while it initialises; a start
        // outside the program's folder takes the installed clip. The working folder is the
        // start folder again before the user sees a file dialog.
        const QString logoFolder = LogoFolder(m_startFolder, executableFolder);
        QDir::setCurrent(logoFolder);
        dialog.InitDialog();
        QDir::setCurrent(m_startFolder);
        // The desktop's media controls and media keys reach the window over MPRIS; without a
        // session bus the program simply goes without them.
        PlayerMpris mediaControls(dialog);
        MprisService mpris(mediaControls, QStringLiteral("tesaly-decoder"), QStringLiteral("io.github.tesaly.Decoder"));
        mpris.Register();
        // The file from the command line comes once the modal run has started, like a drop.
        if (!files.isEmpty())
            QMetaObject::invokeMethod(
                &dialog, [&dialog, files] { dialog.OpenFromCommandLine(files); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            &dialog,
            [&] {
                running = true;
                if (endRequested) EndOnRequest(dialog);
            },
            Qt::QueuedConnection);
        dialog.DoModal();
    }
    return 0;
}

}  // namespace td

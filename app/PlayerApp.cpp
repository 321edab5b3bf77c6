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

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>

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

// What the start and a first film take beyond what is mapped when main begins (300636 kB here):
// measured with the window's loop running and a 640 x 480 film opened, 128.8 MiB and 8 threads
// on the offscreen platform, 145.6 MiB and 9 threads on X11 (tests/faults/start_limits.sh finds
// the limits). Threads are counted in stacks of the process's default size (from RLIMIT_STACK),
// which is what each of them maps. The rest is the second heap arena the C library may make
// (PrepareProcess; it maps 64 MiB at once, after trying for 128), the platform plugin's
// libraries, and libmpv's and Qt's own blocks.
constexpr int kStartThreads = 10;
constexpr size_t kStartHeapBytes = size_t(80) << 20;

// Starts `count` threads that run all at the same time, then ends them: 0 when all could be
// started, else the error of the first that could not.
int TryThreads(int count) {
    std::mutex gate;
    std::vector<std::thread> threads;
    threads.reserve(count);
    int error = 0;
    {
        const std::lock_guard<std::mutex> hold(gate);
        try {
            for (int i = 0; i < count; ++i) threads.emplace_back([&gate] { const std::lock_guard<std::mutex> pass(gate); });
        } catch (const std::system_error& failure) {
            error = failure.code().value();
        }
    }
    for (std::thread& thread : threads) thread.join();
    return error;
}

size_t DefaultStackBytes() {
    pthread_attr_t attributes;
    size_t bytes = size_t(8) << 20;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &bytes);
        pthread_attr_destroy(&attributes);
    }
    return bytes;
}

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

QString CPlayerApp::StartShortfall() {
    // Mapped and unmapped again without being touched: this asks the address-space and commit
    // limits, and takes no memory.
    const size_t need = kStartThreads * DefaultStackBytes() + kStartHeapBytes;
    void* const block = mmap(nullptr, need, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return QStringLiteral("not enough memory: the %1 MiB it needs could not be had (%2)").arg(need >> 20).arg(ErrorText(errno));
    munmap(block, need);
    // After the memory, which counts their stacks: the C library keeps some stacks of threads that
    // have ended, for the next ones.
    if (const int error = TryThreads(kStartThreads))
        return QStringLiteral("the %1 threads it needs could not be started (%2)").arg(kStartThreads).arg(ErrorText(error));
    return {};
}

int CPlayerApp::StartFailed(const QString& what) {
    std::fprintf(stderr, "tesaly-decoder: cannot start: %s\n", what.toLocal8Bit().constData());
    return kStartFailedStatus;
}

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
    std::optional<MpvEngine> engine;
    try {
        engine.emplace();
    } catch (const std::system_error& error) {
        // One of the engine's own threads could not be started.
        return StartFailed(
            QStringLiteral("the playback engine could not start a thread (%1)").arg(QString::fromLocal8Bit(error.what())));
    }
    if (!engine->IsValid()) return StartFailed(QStringLiteral("the playback library (libmpv) could not be started"));
    engine->SetCdromDrives(&drives);
    QtPrompts prompts;
    EngineWaveVolume volume(&*engine);
    PlayerServices services;
    services.engine = &*engine;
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

    // SIGTERM and SIGINT end the program at once (QuitSignals::EndAtOnce, from main) until the
    // window's modal run has started; from then on they end it the way Exit does.
    std::optional<QuitSignals> quitSignals;
    {
        CPlayerDlg dialog(services);
        // The window loads the logo clip by its relative name while it initialises; a start
        // outside the program's folder takes the installed clip. The working folder is the
        // start folder again before the user sees a file dialog.
        const QString logoFolder = LogoFolder(m_startFolder, executableFolder);
        QDir::setCurrent(logoFolder);
        dialog.InitDialog();
        QDir::setCurrent(m_startFolder);
        // The desktop's media controls and media keys reach the window over MPRIS; without a
        // session bus the program simply goes without them. Qt's first use of the bus waits for
        // a thread of its own, for ever if that thread cannot start.
        if (const int error = TryThreads(1))
            return StartFailed(QStringLiteral("no thread can be started for the session bus (%1)").arg(ErrorText(error)));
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
                quitSignals.emplace();
                QObject::connect(&*quitSignals, &QuitSignals::Received, &dialog, [&] { EndOnRequest(dialog); });
            },
            Qt::QueuedConnection);
        dialog.DoModal();
    }
    return 0;
}

}  // namespace td

// td-bench-player: the real player window with the real services, driven by a script instead of
// a user, for bench/run-bench. It is a separate program so that the product gains nothing for the
// benchmark's sake; the window, the engine and every handler are the product's own.
//
//   td-bench-player play CLIP WIDTH HEIGHT [woven]
//       Starts like the program (logo from ./example/Logo256.avi), opens CLIP through the Open
//       command (the file dialog answered with CLIP), sets loop mode, presses Play and, once
//       playing, resizes the window so that the picture is WIDTH x HEIGHT. Plays until killed.
//       Prints "picture WxH" when the size is set. With "woven", deinterlacing is turned off
//       first, as the D key does, so that interlaced pictures are drawn as they are stored.
//   td-bench-player startup
//       Prints the milliseconds from the process's start to the first painted logo picture, exits.

#include "app/EngineWaveVolume.h"
#include "app/PlayerApp.h"
#include "media/MediaPlayer.h"
#include "media/MpvEngine.h"
#include "platform/Prompts.h"
#include "player/PlayerDlg.h"
#include "res/ControlIds.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

// Answers the file dialog with the clip; shows every message on stderr instead of a box.
class ScriptedPrompts : public td::IPrompts {
public:
    explicit ScriptedPrompts(QString clip) : m_clip(std::move(clip)) {}
    void MessageBox(QWidget*, const QString& text) override { Report(text); }
    std::optional<QString> OpenFileDialog(QWidget*, const td::FileDialogSpec&) override { return m_clip; }
    int TrackPopupMenu(QWidget*, const std::vector<td::MenuItem>&, const QPoint&) override { return 0; }
    void Notice(QWidget*, const QString& text) override { Report(text); }

private:
    static void Report(const QString& text) { std::fprintf(stderr, "td-bench-player: %s\n", qPrintable(text)); }
    QString m_clip;
};

// Milliseconds since this process was started, from the kernel's record of its start.
double MsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // Field 22 (starttime, clock ticks after boot) counts from the field after the ")".
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / sysconf(_SC_CLK_TCK);
}

// Calls back once, after the picture control has painted a picture of the loaded file: the
// control itself, or on X11 the window over it that the pictures are put on.
class FirstPictureWatch : public QObject {
public:
    FirstPictureWatch(td::CMediaPlayer* picture, td::IMediaEngine* engine, std::function<void()> done)
        : m_engine(engine), m_done(std::move(done)) {
        picture->installEventFilter(this);
        for (QWidget* child : picture->findChildren<QWidget*>()) child->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_engine->VideoWidth() > 0 && m_done) {
            // The paint runs right after this filter returns; report once it has.
            QTimer::singleShot(0, m_done);
            m_done = nullptr;
        }
        return false;
    }

private:
    td::IMediaEngine* m_engine;
    std::function<void()> m_done;
};

int Usage() {
    std::fprintf(stderr, "usage: td-bench-player play CLIP WIDTH HEIGHT [woven] | td-bench-player startup\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    td::CPlayerApp::PrepareProcess();  // as the program's own main does
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = QApplication::arguments();
    const QString mode = args.value(1);
    if (!(mode == QLatin1String("startup") && args.size() == 2) &&
        !(mode == QLatin1String("play") && (args.size() == 5 || (args.size() == 6 && args.value(5) == QLatin1String("woven")))))
        return Usage();
    const bool woven = args.value(5) == QLatin1String("woven");

    td::CPlayerApp::SetColorScheme(1);
    td::MpvEngine engine;
    ScriptedPrompts prompts(QFileInfo(args.value(2)).absoluteFilePath());
    td::EngineWaveVolume volume(&engine);
    td::PlayerServices services;
    services.engine = &engine;
    services.prompts = &prompts;
    services.volume = &volume;
    services.setColorScheme = &td::CPlayerApp::SetColorScheme;
    services.showHelp = [](QWidget*) {};
    services.exitProcess = [](int status) { std::_Exit(status); };
    td::CPlayerDlg window(services);

    if (mode == QLatin1String("startup")) {
        // Built and shown as the program's modal run does; the logo loads in OnInitDialog, and
        // the first paint comes once the window is shown.
        window.InitDialog();
        FirstPictureWatch watch(&window.Player(), &engine, [&] {
            std::printf("first-logo-picture-ms %.1f\n", MsSinceProcessStart());
            std::fflush(stdout);
            window.OnExit();
        });
        window.DoModal();
        return 0;
    }

    const QSize picture(args.value(3).toInt(), args.value(4).toInt());
    if (picture.isEmpty()) return Usage();
    // The clip is opened once the start-up logo is in: the logo's open lets events run while it
    // waits, and an Open given then would wait for it inside it and take its place.
    QTimer logoIn;
    logoIn.setInterval(10);
    QObject::connect(&logoIn, &QTimer::timeout, &window, [&] {
        if (!window.isVisible() || window.Player().GetImageSourceWidth() == 0) return;
        logoIn.stop();
        window.OnOpen();
        if (!window.m_bOpened) {
            window.OnExit();
            return;
        }
        window.Player().SetPlayCount(0);  // play again and again, as loop mode does
        if (woven) window.OnDeinterlace();
        // Once playing, give the picture the asked size by resizing the whole window.
        QTimer::singleShot(300, &window, [&] {
            QWidget* control = window.GetDlgItem(td::IDC_PLAYER);
            const QRect outer = window.GetWindowRect();
            window.SetWindowRect(QRect(outer.topLeft(), outer.size() + (picture - control->size())));
            QTimer::singleShot(200, &window, [control] {
                std::printf("picture %dx%d\n", control->width(), control->height());
                std::fflush(stdout);
            });
        });
        window.OnPlay();
    });
    logoIn.start();
    window.DoModal();
    return 0;
}

// Tesaly Decoder: a small skinned video player for MPEG-1/2 movies, Video CD tracks and AVI files.
// Usage: tesaly-decoder [FILE]; --help and --version answer without a display.

#include "app/CommandLine.h"
#include "app/PlayerApp.h"
#include "platform/QuitSignals.h"

#include <QApplication>
#include <QDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>

static bool HasDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

static QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int main(int argc, char** argv) {
    td::QuitSignals::EndAtOnce();
    td::CPlayerApp::PrepareProcess();
    // --help and --version are answered before anything else, with or without a display. Other
    // errors wait until Qt has taken its own options (-platform, -display ...) out of the list.
    const td::CommandLine early = td::ParseCommandLine(Arguments(argc, argv), QDir::currentPath());
    if (early.action == td::CommandLine::Action::Help || early.action == td::CommandLine::Action::Version) {
        std::printf("%s\n", early.message.toLocal8Bit().constData());
        return 0;
    }
    if (!HasDisplay()) {
        std::fprintf(stderr, "tesaly-decoder: no display to show the player on (start it on a desktop, or under xvfb-run)\n");
        return 2;
    }
    if (const QString shortfall = td::CPlayerApp::StartShortfall(); !shortfall.isEmpty())
        return td::CPlayerApp::StartFailed(shortfall);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tesaly-decoder"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tesaly.Decoder"));
    const td::CommandLine line = td::ParseCommandLine(Arguments(argc, argv), QDir::currentPath());
    if (line.action == td::CommandLine::Action::Error) {
        std::fprintf(stderr, "%s\n", line.message.toLocal8Bit().constData());
        return 2;
    }
    // libmpv refuses to start under a locale whose decimal separator is not a point.
    std::setlocale(LC_NUMERIC, "C");
    td::CPlayerApp app;
    return app.InitInstance(line.files);
}

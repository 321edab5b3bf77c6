// Tesaly Decoder: a small skinned video player for MPEG-1/2 movies, Video CD tracks and AVI files.

#include "app/PlayerApp.h"

#include <QApplication>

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

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(stderr, "tesaly-decoder: no display to show the player on (start it on a desktop, or under xvfb-run)\n");
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tesaly-decoder"));
    // libmpv refuses to start under a locale whose decimal separator is not a point.
    std::setlocale(LC_NUMERIC, "C");
    td::CPlayerApp app;
    return app.InitInstance();
}

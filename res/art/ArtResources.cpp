#include "res/art/ArtResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace. Calling it from here also makes the linker
// keep the resource data of this static library.
static void InitArtResourcesOnce() {
    static const bool done = [] {
        Q_INIT_RESOURCE(td_art);
        return true;
    }();
    Q_UNUSED(done);
}

namespace td {

void EnsureArtResources() {
    InitArtResourcesOnce();
}

QString BitmapPath(int number) {
    return QStringLiteral(":/bitmaps/%1.bmp").arg(number);
}

QString BitmapPath2x(int number) {
    return QStringLiteral(":/bitmaps/%1@2x.png").arg(number);
}

QIcon ProgramIcon() {
    EnsureArtResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/td-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace td

// td-read-frame PNG X Y W H [VW VH]
//
// Prints the frame number stamped on a test clip's picture as it appears in a screenshot, or -1
// when no number can be read there. X Y W H is the rectangle of the picture control in the
// screenshot; with VW VH (the clip's picture size) the number is read from the part of the control
// the picture occupies when it is scaled to fit and centred, as the engine letterboxes it.
// Exit status 2 for bad arguments or an unreadable file, otherwise 0.

#include "support/FrameStrip.h"

#include <QImage>
#include <QString>

#include <cstdio>

namespace {

bool ToInt(const char* text, int* value) {
    bool ok = false;
    *value = QString::fromLocal8Bit(text).toInt(&ok);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 8) {
        std::fprintf(stderr, "usage: %s PNG X Y W H [VIDEO_WIDTH VIDEO_HEIGHT]\n", argv[0]);
        return 2;
    }
    int numbers[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 2; i < argc; ++i) {
        if (!ToInt(argv[i], &numbers[i - 2])) {
            std::fprintf(stderr, "%s: not a number: %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    const QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "%s: cannot read the image %s\n", argv[0], argv[1]);
        return 2;
    }
    QRect picture(numbers[0], numbers[1], numbers[2], numbers[3]);
    if (argc == 8) {
        const QRect fitted = td::test::FitPicture(QSize(numbers[4], numbers[5]), picture.size());
        picture = fitted.translated(picture.topLeft());
    }
    const int frame = picture.isEmpty() ? -1 : td::test::ReadFrameNumber(image, picture);
    std::printf("%d\n", frame);
    return 0;
}

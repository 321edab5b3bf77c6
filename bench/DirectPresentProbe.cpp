// td-bench-direct-present: a measurement program, not the player. It plays a clip with the
// engine's own libmpv core and software renderer (CreateEmbeddedMpv, CreateSoftwareRenderContext)
// but shows each picture the way an X11 video output does, without Qt's repaint: libmpv draws
// into one of two MIT-SHM images, which is put on a native child window at once; the frame
// counter is drawn into a small image of its own and put on a second child window. No X round
// trip is made for a picture: before an image is drawn into again (two pictures later) the reply
// to a request sent right after its put, long since arrived, is collected.
//
// It answers one question for bench/README.md: how much of the player's CPU while playing at
// 352 x 240 is Qt's repaint of the picture and the counter for every picture. With
// `--qt-counter` the counter is a QLabel that Qt repaints instead, so the two costs can be told
// apart.
//
//   td-bench-direct-present CLIP [--qt-counter]
//
// X11 only (it needs MIT-SHM); it plays the clip in a loop until it is killed.

#include "media/MpvCore.h"
#include "media/MpvNames.h"
#include "media/MpvSoftwareRender.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QWidget>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 352;
constexpr int kHeight = 240;
constexpr double kFps = 30000.0 / 1001.0;  // run-bench's clip, 1798 pictures: the counter's unit

// A child widget with an X window of its own that Qt never paints.
class NativeArea : public QWidget {
public:
    explicit NativeArea(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QPaintEngine* paintEngine() const override { return nullptr; }
    std::function<void()> repaint;

protected:
    void paintEvent(QPaintEvent*) override {
        if (repaint) repaint();
    }
};

struct ShmImage {
    uint8_t* data = nullptr;
    xcb_shm_seg_t segment = 0;
    xcb_get_input_focus_cookie_t fence{};
    bool fencePending = false;
};

class Presenter {
public:
    Presenter(xcb_connection_t* connection, NativeArea* picture, NativeArea* counter)
        : m_x(connection), m_picture(picture->winId()), m_counterWindow(counter ? counter->winId() : 0) {
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(m_x, &xcb_shm_id);
        if (!shm || !shm->present) return;
        for (ShmImage& image : m_images) {
            const int id = shmget(IPC_PRIVATE, kStride * kHeight, IPC_CREAT | 0600);
            if (id == -1) return;
            void* data = shmat(id, nullptr, 0);
            if (data == reinterpret_cast<void*>(-1)) {
                shmctl(id, IPC_RMID, nullptr);
                return;
            }
            image.data = static_cast<uint8_t*>(data);
            image.segment = xcb_generate_id(m_x);
            xcb_generic_error_t* error = xcb_request_check(m_x, xcb_shm_attach_checked(m_x, image.segment, id, 0));
            // Gone once both sides have let go of it.
            shmctl(id, IPC_RMID, nullptr);
            if (error) {
                free(error);
                return;
            }
            std::memset(image.data, 0, kStride * kHeight);
        }
        m_ok = true;
        m_gc = xcb_generate_id(m_x);
        xcb_create_gc(m_x, m_gc, m_picture, 0, nullptr);
        xcb_flush(m_x);
        picture->repaint = [this] { PutPicture(m_shown); xcb_flush(m_x); };
        if (counter) counter->repaint = [this] { PutCounter(); xcb_flush(m_x); };
    }

    // False when the X server offers no MIT-SHM or a shared image could not be made.
    bool Ok() const { return m_ok; }

    // The image to draw the next picture into, once the X server is done reading it.
    QImage Back() {
        ShmImage& image = m_images[m_next];
        if (image.fencePending) {
            free(xcb_get_input_focus_reply(m_x, image.fence, nullptr));
            image.fencePending = false;
        }
        return QImage(image.data, kWidth, kHeight, kStride, QImage::Format_RGB32);
    }

    void Present(long long frame) {
        PutPicture(m_next);
        m_shown = m_next;
        m_next ^= 1;
        if (m_counterWindow) {
            m_counter.fill(QColor(0, 0, 0x99));
            QPainter painter(&m_counter);
            painter.setPen(Qt::white);
            painter.drawText(m_counter.rect(), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("%1/1798 Frame").arg(frame));
            painter.end();
            PutCounter();
        }
        xcb_flush(m_x);
    }

private:
    static constexpr int kStride = kWidth * 4;

    void PutPicture(int index) {
        ShmImage& image = m_images[index];
        xcb_shm_put_image(m_x, m_picture, m_gc, kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0, 24,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, 0, image.segment, 0);
        image.fence = xcb_get_input_focus(m_x);
        image.fencePending = true;
    }

    void PutCounter() {
        xcb_put_image(m_x, XCB_IMAGE_FORMAT_Z_PIXMAP, m_counterWindow, m_gc, m_counter.width(), m_counter.height(), 0,
                      0, 0, 24, m_counter.sizeInBytes(), m_counter.constBits());
    }

    xcb_connection_t* m_x;
    xcb_window_t m_picture;
    xcb_window_t m_counterWindow;
    xcb_gcontext_t m_gc = 0;
    std::array<ShmImage, 2> m_images;
    int m_next = 0;
    int m_shown = 0;
    bool m_ok = false;
    QImage m_counter{200, 18, QImage::Format_RGB32};
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: td-bench-direct-present CLIP [--qt-counter]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "td-bench-direct-present: needs an X11 display (DISPLAY is not set)\n");
        return 2;
    }
    QApplication app(argc, argv);
    const bool qtCounter = argc > 2 && std::strcmp(argv[2], "--qt-counter") == 0;
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection()) {
        std::fprintf(stderr, "td-bench-direct-present: needs an X11 display\n");
        return 2;
    }

    QWidget window;
    window.resize(kWidth + 8, kHeight + 32);
    auto* picture = new NativeArea(&window);
    picture->setGeometry(4, 4, kWidth, kHeight);
    NativeArea* counter = nullptr;
    QLabel* label = nullptr;
    if (qtCounter) {
        label = new QLabel(&window);
        label->setGeometry(4, kHeight + 8, 200, 18);
    } else {
        counter = new NativeArea(&window);
        counter->setGeometry(4, kHeight + 8, 200, 18);
    }
    window.show();
    QCoreApplication::processEvents();
    Presenter presenter(x11->connection(), picture, counter);
    if (!presenter.Ok()) {
        std::fprintf(stderr, "td-bench-direct-present: the X server's shared memory (MIT-SHM) is not usable\n");
        return 2;
    }

    QString error;
    td::MpvHandle mpv = td::CreateEmbeddedMpv(error);
    int renderError = 0;
    td::MpvRenderContext render = mpv ? td::CreateSoftwareRenderContext(mpv.get(), renderError) : nullptr;
    if (!render) {
        std::fprintf(stderr, "td-bench-direct-present: libmpv: %s\n",
                     mpv ? mpv_error_string(renderError) : qPrintable(error));
        return 1;
    }
    namespace n = td::mpvname;
    mpv_set_option_string(mpv.get(), n::kLoopFile, n::kInf);

    // The same hand-over as the engine's: the update callback posts to the GUI thread, which reads
    // the picture's time once and draws.
    QObject gui;
    auto onPicture = [&] {
        if (!(mpv_render_context_update(render.get()) & MPV_RENDER_UPDATE_FRAME)) return;
        const double time = td::GetDouble(mpv.get(), n::kTimePos, 0);
        QImage target = presenter.Back();
        td::RenderSoftware(render.get(), target);
        const long long frame = std::llround(time * kFps);
        if (label) label->setText(QStringLiteral("%1/1798 Frame").arg(frame));
        presenter.Present(frame);
    };
    std::function<void()> post = [&] { QMetaObject::invokeMethod(&gui, onPicture, Qt::QueuedConnection); };
    mpv_render_context_set_update_callback(
        render.get(), [](void* context) { (*static_cast<std::function<void()>*>(context))(); }, &post);

    const QByteArray clip = QFile::encodeName(QString::fromLocal8Bit(argv[1]));
    // Loaded as the engine loads a small picture: one decoding thread, for this file only.
    const char* load[] = {n::kLoadfile, clip.constData(), n::kReplace, n::kOneDecodingThread, nullptr};
    mpv_command(mpv.get(), load);
    td::SetFlag(mpv.get(), n::kPause, false);
    std::printf("picture %dx%d\n", kWidth, kHeight);
    std::fflush(stdout);
    return app.exec();
}

#include "platform/X11Pixels.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace td {

namespace {

constexpr uint8_t kDepth = 24;
constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;

xcb_connection_t* Connection() {
#if QT_CONFIG(xcb)
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
#else
    return nullptr;
#endif
}

// Whether pictures of depth 24 travel as 32-bit little-endian words, which is Format_RGB32.
bool PixmapsAreRgb32(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format)) {
        if (format.data->depth == kDepth) return format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
    }
    return false;
}

// Whether the visual `id` is a depth-24 true-colour one with red, green and blue in 0x00RRGGBB.
bool IsRgb32Visual(xcb_connection_t* connection, xcb_visualid_t id) {
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem; xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth)) {
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual)) {
                if (visual.data->visual_id != id) continue;
                return depth.data->depth == kDepth &&
                       (visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                        visual.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) &&
                       visual.data->red_mask == kRed && visual.data->green_mask == kGreen &&
                       visual.data->blue_mask == kBlue;
            }
        }
    }
    return false;
}

// MIT-SHM 1.2 or later: segments can be handed over as file descriptors. Asked once.
bool SharedMemoryWorks(xcb_connection_t* connection) {
    static std::optional<bool> works;
    if (works) return *works;
    works = false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present) return false;
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
    if (!version) return false;
    works = version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2);
    std::free(version);
    return *works;
}

// A connection of the program's own to Qt's display, made once; null when none could be made.
// Pixels go through it rather than through Qt's: the reply each shared picture asks for then comes
// back on a socket nobody waits on, instead of waking Qt's event reader thread for every picture.
xcb_connection_t* OwnConnection() {
    static xcb_connection_t* own = [] {
        xcb_connection_t* candidate = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(candidate)) return candidate;
        xcb_disconnect(candidate);
        return static_cast<xcb_connection_t*>(nullptr);
    }();
    return own && !xcb_connection_has_error(own) ? own : nullptr;
}

// Whether `connection` sees the window as Qt's connection does: the same display (DISPLAY may
// differ from where Qt was told to connect), the same size and depth.
bool SeesTheSameWindow(xcb_connection_t* connection, xcb_window_t id, const xcb_get_geometry_reply_t& seen) {
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    const bool same = geometry && geometry->root == seen.root && geometry->depth == seen.depth &&
                      geometry->width == seen.width && geometry->height == seen.height;
    std::free(geometry);
    return same;
}

// Sends what was put on `connection` once the GUI thread has finished what it is doing: when its
// event loop is about to wait (as Qt sends its own requests), or at the latest in the loop's next
// pass. Everything put meanwhile, a picture and the counter that names it, then reaches the
// server in a single write, and the server is woken once for both.
void FlushLater(xcb_connection_t* connection) {
    static std::vector<xcb_connection_t*> pending;
    static QTimer* nextPass = nullptr;  // a loop that only takes what is waiting still sends it
    QAbstractEventDispatcher* dispatcher = qApp ? QAbstractEventDispatcher::instance(qApp->thread()) : nullptr;
    if (!dispatcher) {
        xcb_flush(connection);
        return;
    }
    if (!nextPass) {
        const auto flushAll = [] {
            for (xcb_connection_t* waiting : pending) xcb_flush(waiting);
            pending.clear();
            nextPass->stop();
        };
        // A timer of no delay, not a posted event: a post wakes the event loop through a write of
        // its own, and this runs on the loop's thread, which is awake anyway.
        nextPass = new QTimer(qApp);
        nextPass->setSingleShot(true);
        nextPass->setInterval(0);
        QObject::connect(nextPass, &QTimer::timeout, flushAll);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, nextPass, flushAll);
        QObject::connect(nextPass, &QObject::destroyed, [] {
            pending.clear();
            nextPass = nullptr;
        });
    }
    if (std::find(pending.begin(), pending.end(), connection) != pending.end()) return;
    if (pending.empty()) nextPass->start();
    pending.push_back(connection);
}

}  // namespace

bool CanPutPixelsDirectly() {
    xcb_connection_t* connection = Connection();
    if (!connection || !PixmapsAreRgb32(connection)) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen && IsRgb32Visual(connection, screen->root_visual);
}

bool CanSharePicturesWithDisplay() {
    xcb_connection_t* connection = Connection();
    return connection && SharedMemoryWorks(connection);
}

void MakeDirectlyPainted(QWidget& widget) {
    // Qt makes a native window of every sibling of a native widget unless told otherwise: the
    // player's other controls would each become a window of their own for nothing.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    widget.setAttribute(Qt::WA_NativeWindow);
    widget.setAttribute(Qt::WA_PaintOnScreen);
    widget.setAttribute(Qt::WA_NoSystemBackground);
    widget.setAttribute(Qt::WA_OpaquePaintEvent);
}

X11Pixels::X11Pixels(QWidget& window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !PixmapsAreRgb32(connection)) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Asked once, when the window is first drawn: the visual and depth it was really made with.
    // Asked through Qt's connection, whose requests made the window: once this reply is in, the
    // window exists for every client.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    const bool fits = attributes && geometry && geometry->depth == kDepth && IsRgb32Visual(connection, attributes->visual);
    xcb_connection_t* own = fits ? OwnConnection() : nullptr;
    if (own && SeesTheSameWindow(own, id, *geometry)) {
        connection = own;
        m_ownConnection = true;
    }
    std::free(attributes);
    std::free(geometry);
    if (!fits) return;
    m_connection = connection;
    m_window = id;
    m_maxRequestBytes = xcb_get_maximum_request_length(connection) * 4;
    m_shm = SharedMemoryWorks(connection);
    m_depth = kDepth;
}

X11Pixels::~X11Pixels() {
    if (!m_connection) return;
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    FreeSegment(m_segment);
    if (m_gc) xcb_free_gc(connection, m_gc);
    xcb_flush(connection);
}

bool X11Pixels::EnsureGc() {
    if (m_gc) return true;
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    m_gc = xcb_generate_id(connection);
    const uint32_t noExposures = 0;
    xcb_create_gc(connection, m_gc, m_window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return true;
}

bool X11Pixels::Put(const QImage& image) {
    if (!Ok() || image.isNull() || image.format() != QImage::Format_RGB32 || !EnsureGc()) return false;
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    if (xcb_connection_has_error(connection)) return false;
    const uint32_t stride = static_cast<uint32_t>(image.bytesPerLine());
    if (stride != static_cast<uint32_t>(image.width()) * 4) return false;
    // A request has a size limit: a taller image goes in bands of rows.
    constexpr uint32_t kHeader = 24;
    const int rowsPerRequest = m_maxRequestBytes > kHeader + stride ? int((m_maxRequestBytes - kHeader) / stride) : 0;
    if (rowsPerRequest <= 0) return false;
    for (int top = 0; top < image.height(); top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, image.height() - top);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc, uint16_t(image.width()), uint16_t(rows), 0,
                      int16_t(top), 0, m_depth, stride * uint32_t(rows), image.constScanLine(top));
    }
    FlushLater(connection);
    DropQueuedEvents();
    return true;
}

bool X11Pixels::MakeSegment(Segment& segment, QSize size) {
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    const size_t bytes = size_t(size.width()) * 4 * size_t(size.height());
    const int fd = memfd_create("tesaly-picture", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, off_t(bytes)) != 0) {
        close(fd);
        return false;
    }
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return false;
    }
    const uint32_t id = xcb_generate_id(connection);
    // The server only reads the pictures. xcb closes the descriptor once it is sent; the mapping
    // stays ours until FreeSegment.
    xcb_generic_error_t* error = xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, id, fd, 1));
    if (error) {
        std::free(error);
        munmap(data, bytes);
        return false;
    }
    segment.data = static_cast<uint8_t*>(data);
    segment.bytes = bytes;
    segment.id = id;
    segment.size = size;
    segment.fencePending = false;
    return true;
}

void X11Pixels::FreeSegment(Segment& segment) {
    if (!segment.id) return;
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    WaitUntilRead(segment);
    xcb_shm_detach(connection, segment.id);
    munmap(segment.data, segment.bytes);
    segment = Segment{};
}

void X11Pixels::Fence(Segment& segment) {
    // Requests are carried out in order: once the reply to this one is in, the put before it has
    // been read. Collected only when the segment is next needed.
    segment.fence = xcb_get_input_focus(static_cast<xcb_connection_t*>(m_connection)).sequence;
    segment.fencePending = true;
}

void X11Pixels::WaitUntilRead(Segment& segment) {
    if (!segment.fencePending) return;
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    // By the next picture the reply has long arrived: one read takes it, with no wait before.
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(connection, segment.fence, &reply, &error) == 0) {
        xcb_get_input_focus_cookie_t cookie{segment.fence};
        reply = xcb_get_input_focus_reply(connection, cookie, &error);
    }
    std::free(reply);
    std::free(error);
    segment.fencePending = false;
    DropQueuedEvents();
}

void X11Pixels::Sync() {
    if (!Ok()) return;
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    DropQueuedEvents();
}

void X11Pixels::DropQueuedEvents() {
    // The program's own connection selects no events: what comes is an error for a put on a
    // window Qt has destroyed meanwhile, of no use to anyone. Qt's connection is left alone.
    if (!m_ownConnection) return;
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection)) std::free(event);
}

QImage X11Pixels::Back(QSize size) {
    m_backOut = false;
    if (!Ok() || !m_shm || size.isEmpty() || !EnsureGc()) return {};
    if (xcb_connection_has_error(static_cast<xcb_connection_t*>(m_connection))) return {};
    Segment& segment = m_segment;
    if (segment.id && segment.size != size) FreeSegment(segment);
    if (!segment.id && !MakeSegment(segment, size)) return {};
    WaitUntilRead(segment);
    m_backOut = true;
    return QImage(segment.data, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
}

bool X11Pixels::PutBack() {
    if (!m_backOut) return false;
    m_backOut = false;
    auto* connection = static_cast<xcb_connection_t*>(m_connection);
    Segment& segment = m_segment;
    const auto width = uint16_t(segment.size.width()), height = uint16_t(segment.size.height());
    xcb_shm_put_image(connection, m_window, m_gc, width, height, 0, 0, width, height, 0, 0, m_depth,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment.id, 0);
    Fence(segment);
    FlushLater(connection);
    return true;
}

}  // namespace td

#pragma once
// Putting pixels straight on a native X11 child window, past Qt's repaint.
//
// For what changes with every picture of a playing film (the picture itself, the frame counter).
// A repaint through Qt costs a pass over the window's buffer and an X round trip each time; at 30
// pictures a second that was the larger part of the player's CPU on a small picture. A widget
// drawn this way is a native child window that Qt does not paint (MakeDirectlyPainted): its paint
// events still come as usual, for an update() or an expose, and in them it puts its own pixels
// with an X11Pixels.
//
// Only on the xcb platform, and only for a window whose visual is 24-bit TrueColor with pixels of
// 32 bits, 0x00RRGGBB, least significant byte first: QImage::Format_RGB32's layout, so an image is
// put as it is. Shared-memory images need MIT-SHM 1.2 (segments passed as file descriptors, which
// work across containers where System V segments do not). Wayland, the offscreen platform, other
// visuals and displays without shared memory keep Qt's painting: callers check Ok() and fall back.
//
// Pixels go through a connection of the program's own to the same display (Qt's where a second
// one cannot be made), so that the reply each shared picture asks for does not wake Qt's event
// reader. Requests on two connections are not ordered with each other: a put that reaches a
// window before Qt's resize of it is clipped, and the expose that follows puts it again.
//
// Threading: GUI thread only.

#include <QImage>
#include <QSize>

#include <cstdint>

class QWidget;

namespace td {

// Whether this process shows its windows on an X11 display whose pixels can be put this way.
bool CanPutPixelsDirectly();
// Whether that display also takes pictures in shared memory (MIT-SHM 1.2). Asked once.
bool CanSharePicturesWithDisplay();

// Makes a widget a native child window that Qt never paints; call before it is first shown. Its
// class must return no paint engine (paintEngine() returning nullptr) while it is drawn this way.
// Only the widget and its ancestors become native windows, never its siblings.
void MakeDirectlyPainted(QWidget& widget);

class X11Pixels {
public:
    // window: a widget made native (MakeDirectlyPainted); its window must exist (winId()).
    explicit X11Pixels(QWidget& window);
    ~X11Pixels();
    X11Pixels(const X11Pixels&) = delete;
    X11Pixels& operator=(const X11Pixels&) = delete;

    // False when this window's pixels cannot be put directly (no X11, another visual).
    bool Ok() const { return m_depth != 0; }
    // Whether the pixels go through the program's own connection rather than Qt's.
    bool OnOwnConnection() const { return m_ownConnection; }

    // Puts a Format_RGB32 image at the window's top-left corner through the connection (copied):
    // for small images such as a line of text. False when nothing could be put.
    //
    // What is put goes to the server when the GUI thread's event loop is about to wait (as Qt
    // sends its own requests), or at the latest in its next pass: all that is put while one event
    // is handled goes in one write.
    bool Put(const QImage& image);

    // A picture of `size` device pixels in memory shared with the X server, to draw the next
    // picture into. One picture is kept, not two: before it is handed out again, the server has
    // finished reading the last one put (a reply asked for right after that put is collected,
    // which by the next picture of a film has long arrived, so no picture waits). Null image when
    // shared memory is not available or a segment could not be made.
    QImage Back(QSize size);
    // Puts the image Back last handed out (sent as Put's are). False if there was none.
    bool PutBack();

    // Returns once the server has carried out every put so far (a round trip): for a reader of
    // the screen on another connection, which would otherwise race the puts.
    void Sync();

private:
    struct Segment {
        uint8_t* data = nullptr;
        size_t bytes = 0;
        uint32_t id = 0;           // the server's name for the segment; 0 while none
        QSize size;
        uint32_t fence = 0;        // sequence of a reply to collect before drawing into it again
        bool fencePending = false;
    };

    bool MakeSegment(Segment& segment, QSize size);
    void FreeSegment(Segment& segment);
    void WaitUntilRead(Segment& segment);
    void Fence(Segment& segment);
    void DropQueuedEvents();
    bool EnsureGc();

    void* m_connection = nullptr;  // xcb_connection_t*: the program's own, or else Qt's
    bool m_ownConnection = false;
    uint32_t m_window = 0;
    uint32_t m_gc = 0;
    uint8_t m_depth = 0;
    uint32_t m_maxRequestBytes = 0;
    bool m_shm = false;
    Segment m_segment;
    bool m_backOut = false;
};

}  // namespace td

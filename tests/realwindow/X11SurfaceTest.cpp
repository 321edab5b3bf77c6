// Pictures and the frame counter put straight on an X11 display, past Qt's repaint: what reaches
// the screen (read back from the X server, not from Qt) is the picture the engine is at and the
// counter Qt itself would draw, through seeks, steps, playing, themes and sizes; clicks pass
// through to the control; a grab still shows the picture; and where the display cannot take
// pictures that way, the software surface shows them instead.
//
// Runs under Xvfb (a real X server): X11Surface.*, X11Pixels.* and X11SurfaceFallback.* with
// MIT-SHM, X11Surface* again at scale factor 2, X11WithoutSharedMemory.* on a server started
// without it, X11PixelsWithoutASecondConnection.* in a process of its own.

#include "controls/TrackSlider.h"
#include "media/MediaPlayer.h"
#include "media/MpvEngine.h"
#include "platform/DialogColors.h"
#include "platform/StaticText.h"
#include "platform/X11Pixels.h"
#include "tests/support/RealPlayer.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <set>

namespace td::test {
namespace {

constexpr QSize kClip(352, 240);

// What the X server shows now in the widget's rectangle, read back from the screen.
QImage OnScreen(const QWidget& widget) {
    QCoreApplication::processEvents();
    const QPoint at = widget.mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), widget.width(), widget.height()).toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// What Qt draws for the widget itself (render(), the path QWidget::grab takes).
QImage DrawnByQt(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int ScreenFrame(const QWidget& picture) {
    const QImage shown = OnScreen(picture);
    return ReadFrameNumber(shown, FitPicture(kClip, shown.size()));
}

// Lets events run until the screen's picture shows `frame`, for at most 3 s; the frame last seen.
int WaitForScreenFrame(const QWidget& picture, int frame) {
    QElapsedTimer clock;
    clock.start();
    int shown = ScreenFrame(picture);
    while (shown != frame && clock.elapsed() < 3000) {
        QTest::qWait(10);
        shown = ScreenFrame(picture);
    }
    return shown;
}

// The counter as Qt paints such a label on this screen: a label of its own (Qt's painting, not put
// directly) with the counter's text, font, colours and size, in a window of its own beside the
// player, read back from the screen.
QImage QtPaintsOnScreen(const CStaticText& counter) {
    CStaticText label(counter.Text());
    label.setFont(counter.font());
    label.setPalette(counter.palette());
    label.setAlignment(counter.alignment());
    label.setAutoFillBackground(true);  // as the dialog fills the counter's background
    label.setWindowFlag(Qt::FramelessWindowHint);
    // Right of the player window, on the screen at scale factor 2 too.
    label.setGeometry(QRect(QPoint(420, 420), counter.size()));
    label.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&label));
    QTest::qWait(20);
    return OnScreen(label);
}

// Lets events run until the counter on the screen is what Qt paints for it, for at most 3 s.
bool CounterOnScreenMatches(CStaticText& counter) {
    const QImage expected = QtPaintsOnScreen(counter);
    QElapsedTimer clock;
    clock.start();
    while (OnScreen(counter) != expected) {
        if (clock.elapsed() > 3000) {
            if (!qEnvironmentVariableIsEmpty("TD_TEST_SHOTS")) {
                expected.save(qEnvironmentVariable("TD_TEST_SHOTS") + QStringLiteral("/counter-expected.png"));
                OnScreen(counter).save(qEnvironmentVariable("TD_TEST_SHOTS") + QStringLiteral("/counter-shown.png"));
            }
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

// Lets events run until the widget on the screen is what Qt draws for it, for at most 3 s.
bool OnScreenMatchesQt(QWidget& widget) {
    QElapsedTimer clock;
    clock.start();
    while (OnScreen(widget) != DrawnByQt(widget)) {
        if (clock.elapsed() > 3000) return false;
        QTest::qWait(10);
    }
    return true;
}

// Gives a picture control the engine and the 352 x 240 clip, at the clip's size; false when the
// clip did not load.
bool LoadClip352(CMediaPlayer& player, MpvEngine& engine) {
    player.SetEngine(&engine);
    player.SetFileName(QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(QStringLiteral("clip352.mpg")));
    player.resize(kClip);
    return player.LastLoad().ok;
}

class X11Surface : public RealPlayerTest {
protected:
    void SetUp() override {
        RealPlayerTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under an X server (xvfb-run)";
    }
    QWidget& Picture() const { return *dialog->GetDlgItem(IDC_PLAYER); }
    CStaticText& Counter() const { return *qobject_cast<CStaticText*>(dialog->GetDlgItem(IDC_COUNTER)); }
    CStaticText& Info() const { return *qobject_cast<CStaticText*>(dialog->GetDlgItem(IDC_INFO)); }
    CTrackSlider& Slider() const { return *qobject_cast<CTrackSlider*>(dialog->GetDlgItem(IDC_POSITION_SLIDER)); }
    int Position() const { return static_cast<int>(dialog->Player().GetCurrentPosition()); }

    // The picture on screen is the engine's, the counter says so, and the counter on screen is
    // pixel for pixel what Qt draws for it.
    void ExpectScreenShows(int frame, const char* after) {
        EXPECT_EQ(Position(), frame) << after;
        EXPECT_EQ(WaitForScreenFrame(Picture(), frame), frame) << after;
        EXPECT_EQ(Counter().Text(), QStringLiteral("%1/150 Frame").arg(frame)) << after;
        EXPECT_TRUE(CounterOnScreenMatches(Counter())) << after;
        EXPECT_TRUE(OnScreenMatchesQt(Slider())) << after << ": the slider on the screen";
    }
};

TEST_F(X11Surface, PictureAndCounterReachTheScreenThroughSeeksStepsAndPause) {
    CPlayerDlg& window = OpenClip(QStringLiteral("clip352.mpg"));
    ASSERT_TRUE(window.Player().PresentsDirectly());
    ASSERT_TRUE(Counter().PaintsDirectly());
    ASSERT_TRUE(Slider().PaintsDirectly());
    ASSERT_TRUE(Info().PaintsDirectly());
    // The picture is a window of its own over the whole control, and the counter, the position
    // slider and the information line are one each too.
    auto* canvas = Picture().findChild<QWidget*>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->internalWinId());
    EXPECT_EQ(canvas->geometry(), Picture().rect());
    EXPECT_TRUE(Counter().internalWinId());
    EXPECT_TRUE(Slider().internalWinId());
    // Only those and their parents: the buttons stay drawn by Qt in their window's buffer.
    EXPECT_FALSE(window.GetDlgItem(IDC_PLAY)->internalWinId());

    ExpectScreenShows(0, "open");
    window.OnNextFrame();
    ExpectScreenShows(Position(), "a step forward");
    EXPECT_GT(Position(), 0);
    EXPECT_EQ(window.OnSld(IDC_POSITION_SLIDER, Picture().width() / 2), 1);
    ExpectScreenShows(Position(), "a click on the slider");
    window.OnPreviousFrame();
    ExpectScreenShows(Position(), "a step back");

    // Playing: the screen's picture moves on, and the counter stays with it.
    std::set<int> seen;
    bool paused = false;
    QTimer sampler;
    sampler.setInterval(120);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (window.m_nPlayState != 2) return;
        const int shown = ScreenFrame(Picture());
        const int counter = Counter().Text().section(QLatin1Char('/'), 0, 0).toInt();
        if (shown >= 0) {
            seen.insert(shown);
            EXPECT_NEAR(shown, counter, 3);
        }
        if (!paused && seen.size() >= 6) {
            paused = true;
            window.OnPause();
        }
    });
    sampler.start();
    window.OnPlay();  // returns when the pause ends the play loop
    sampler.stop();
    ASSERT_TRUE(paused) << "the picture on screen did not move on";
    // The information line has scrolled meanwhile, on the screen as Qt draws it.
    EXPECT_TRUE(CounterOnScreenMatches(Info()));
    window.OnNextFrame();  // from the pause, a step settles counter and picture on one frame
    ExpectScreenShows(Position(), "a step after the pause");

    // Qt's own drawing of the window (a grab) shows the same picture.
    const QImage grabbed = DrawnByQt(Picture());
    EXPECT_EQ(ReadFrameNumber(grabbed, FitPicture(kClip, grabbed.size())), Position());
}

TEST_F(X11Surface, ThemesAndSizesReachTheDirectWindows) {
    CPlayerDlg& window = OpenClip(QStringLiteral("clip352.mpg"));
    ASSERT_TRUE(window.Player().PresentsDirectly());
    // The dialog colours as the program's colour schemes set them: blue with white text, then
    // yellow with black.
    for (const auto& [background, text] : {std::pair{QColor(7, 146, 255), QColor(Qt::white)},
                                           std::pair{QColor(250, 247, 152), QColor(Qt::black)}}) {
        SetDialogBkColor(background, text);
        EXPECT_TRUE(CounterOnScreenMatches(Counter())) << background.name().toStdString();
        // The counter's background is the scheme's, as around it.
        EXPECT_EQ(OnScreen(Counter()).pixelColor(0, 0), background);
        EXPECT_TRUE(OnScreenMatchesQt(Slider())) << background.name().toStdString();
    }

    const QSize normal = Picture().size();
    window.OnDoubleSize();
    QTest::qWait(100);
    ASSERT_NE(Picture().size(), normal);
    auto* canvas = Picture().findChild<QWidget*>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->geometry(), Picture().rect());
    ExpectScreenShows(0, "double size");
    window.OnNormalSize();
    QTest::qWait(100);
    EXPECT_EQ(canvas->geometry(), Picture().rect());
    ExpectScreenShows(0, "back to the video size");
}

// A directly drawn text that changes with every picture costs the event loop no pass of its own:
// the change posts nothing (no repaint of the label, no geometry request to its window) and is on
// the screen as Qt draws it. When an assistive technology starts listening, the label's own text,
// which it reads, catches up at once.
TEST(X11SurfaceText, AChangePostsNothingAndReachesTheScreen) {
    struct PostedRequests : QObject {
        const QObject* line = nullptr;
        int count = 0;
        bool eventFilter(QObject* receiver, QEvent* event) override {
            if ((receiver == line || receiver == line->parent()) &&
                (event->type() == QEvent::UpdateRequest || event->type() == QEvent::LayoutRequest))
                ++count;
            return false;
        }
    };
    QWidget window;
    window.resize(220, 60);
    auto* line = new CStaticText(QStringLiteral("0/1798 Frame"), &window);
    line->setTextFormat(Qt::PlainText);  // as the dialog's texts are
    line->setGeometry(10, 10, 160, 22);
    line->PaintDirectly();
    ASSERT_TRUE(line->PaintsDirectly());
    // Set before it is shown: nothing is put, and no window made, until it is shown.
    line->SetText(QStringLiteral("0/1798 Sec"));
    EXPECT_FALSE(line->internalWinId());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    EXPECT_TRUE(CounterOnScreenMatches(*line)) << "the text set before it was shown";

    PostedRequests posted;
    posted.line = line;
    qApp->installEventFilter(&posted);
    for (int frame = 1; frame <= 12; ++frame) {
        line->SetText(QStringLiteral("%1/1798 Frame").arg(frame));
        QCoreApplication::processEvents();
    }
    qApp->removeEventFilter(&posted);
    EXPECT_EQ(posted.count, 0) << "a change posted requests of Qt's";
    EXPECT_EQ(line->Text(), QStringLiteral("12/1798 Frame"));
    EXPECT_TRUE(CounterOnScreenMatches(*line));
    // A shorter text leaves nothing of the longer one behind, and a change at the end shows.
    line->SetText(QStringLiteral("8/1798 Frame"));
    EXPECT_TRUE(CounterOnScreenMatches(*line)) << "after a shorter text";
    line->SetText(QStringLiteral("8/1798 Sec"));
    EXPECT_TRUE(CounterOnScreenMatches(*line)) << "after a change at the end";

    QAccessible::setActive(true);
    EXPECT_EQ(line->text(), QStringLiteral("8/1798 Sec"));
    line->SetText(QStringLiteral("13/1798 Frame"));
    EXPECT_EQ(line->text(), QStringLiteral("13/1798 Frame")) << "while listened to, QLabel's text follows";
    QAccessible::setActive(false);
    EXPECT_TRUE(CounterOnScreenMatches(*line));
}

TEST(X11SurfaceControl, ClicksOnThePicturePassThroughToTheControl) {
    MpvEngine engine;
    ASSERT_TRUE(engine.IsValid());
    CMediaPlayer player;
    ASSERT_TRUE(LoadClip352(player, engine));
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    ASSERT_TRUE(player.PresentsDirectly());
    EXPECT_EQ(WaitForScreenFrame(player, 0), 0);

    // Real presses from the X server, which delivers them to the picture's own window.
    QSignalSpy clicks(&player, &CMediaPlayer::Click);
    // xdotool counts the screen's own pixels.
    const QPoint at = (QPointF(player.mapToGlobal(QPoint(40, 30))) * player.devicePixelRatioF()).toPoint();
    for (const char* button : {"1", "3"}) {
        const int status = QProcess::execute(QStringLiteral("xdotool"),
                                             {QStringLiteral("mousemove"), QString::number(at.x()),
                                              QString::number(at.y()), QStringLiteral("click"),
                                              QString::fromLatin1(button)});
        ASSERT_EQ(status, 0) << "xdotool";
    }
    QElapsedTimer clock;
    clock.start();
    while (clicks.size() < 2 && clock.elapsed() < 3000) QTest::qWait(10);
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks.at(0).at(0).value<short>(), 1);
    EXPECT_EQ(clicks.at(1).at(0).value<short>(), 2);
    EXPECT_EQ(clicks.at(0).at(2).value<long>(), 40);
    EXPECT_EQ(clicks.at(0).at(3).value<long>(), 30);
}

// A widget whose pixels are put directly, for the tests of the pixel layer alone.
class DirectWidget : public QWidget {
public:
    DirectWidget() { MakeDirectlyPainted(*this); }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {}
};

QImage Pattern(QSize size, int seed) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) & 0xff, (y * 5 + seed) & 0xff, (x ^ y) & 0xff));
    return image;
}

TEST(X11Pixels, PutsExactPixelsCopiedAndThroughSharedMemory) {
    ASSERT_TRUE(CanPutPixelsDirectly());
    ASSERT_TRUE(CanSharePicturesWithDisplay());
    DirectWidget widget;
    widget.resize(97, 61);  // a width that is no multiple of anything
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    X11Pixels pixels(widget);
    ASSERT_TRUE(pixels.Ok());
    EXPECT_TRUE(pixels.OnOwnConnection());

    const QImage copied = Pattern(widget.size(), 11);
    ASSERT_TRUE(pixels.Put(copied));
    pixels.Sync();
    EXPECT_EQ(OnScreen(widget), copied);

    // The shared image: each picture drawn into it and put reaches the screen whole, and a new
    // size takes a new image.
    for (int seed : {1, 2, 3}) {
        QImage back = pixels.Back(widget.size());
        ASSERT_FALSE(back.isNull());
        const QImage picture = Pattern(widget.size(), seed * 40);
        back.fill(Qt::black);
        for (int y = 0; y < picture.height(); ++y) std::memcpy(back.scanLine(y), picture.constScanLine(y), back.bytesPerLine());
        ASSERT_TRUE(pixels.PutBack());
        pixels.Sync();
        EXPECT_EQ(OnScreen(widget), picture) << seed;
    }
    widget.resize(40, 30);
    QTest::qWait(50);
    QImage small = pixels.Back(widget.size());
    ASSERT_EQ(small.size(), widget.size());
    small.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(pixels.PutBack());
    pixels.Sync();
    EXPECT_EQ(OnScreen(widget).pixel(39, 29), qRgb(10, 200, 30));
    EXPECT_FALSE(pixels.PutBack()) << "nothing handed out to put";
}

// What is put while one event is handled (a picture, the counter naming it) goes to the server
// together, once the event loop takes its next pass, even a pass that only takes what is waiting.
TEST(X11Pixels, WhatIsPutGoesToTheServerInTheEventLoopsNextPass) {
    DirectWidget widget;
    widget.resize(50, 40);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    X11Pixels pixels(widget);
    ASSERT_TRUE(pixels.Ok());
    ASSERT_TRUE(pixels.OnOwnConnection());
    const QRect area(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    // Read through Qt's connection without running the event loop.
    const auto screenNow = [&] {
        return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = Pattern(widget.size(), 5);
    ASSERT_TRUE(pixels.Put(before));
    pixels.Sync();
    ASSERT_EQ(screenNow(), before);

    const QImage picture = Pattern(widget.size(), 77);
    QImage back = pixels.Back(widget.size());
    ASSERT_FALSE(back.isNull());
    for (int y = 0; y < picture.height(); ++y) std::memcpy(back.scanLine(y), picture.constScanLine(y), back.bytesPerLine());
    ASSERT_TRUE(pixels.PutBack());
    const QImage counter = Pattern(QSize(20, 10), 150);
    ASSERT_TRUE(pixels.Put(counter));
    QImage expected = picture;
    for (int y = 0; y < counter.height(); ++y)
        std::memcpy(expected.scanLine(y), counter.constScanLine(y), size_t(counter.bytesPerLine()));
    EXPECT_EQ(screenNow(), before) << "sent before the event loop took a pass";

    QCoreApplication::processEvents();  // takes what is waiting and returns, never waits
    QElapsedTimer clock;
    clock.start();
    QImage shown = screenNow();
    while (shown != expected && clock.elapsed() < 2000) {
        QThread::msleep(10);
        shown = screenNow();
    }
    EXPECT_EQ(shown, expected) << "not sent by the event loop's pass";
}

// Run on its own (the program's connection is made once per process): where no second
// connection to the display can be made, the pixels go through Qt's.
TEST(X11PixelsWithoutASecondConnection, PutsThroughQtsConnection) {
    qputenv("DISPLAY", ":4321");  // Qt is connected already; a new connection finds no server
    DirectWidget widget;
    widget.resize(64, 48);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    X11Pixels pixels(widget);
    ASSERT_TRUE(pixels.Ok());
    EXPECT_FALSE(pixels.OnOwnConnection());
    const QImage copied = Pattern(widget.size(), 5);
    ASSERT_TRUE(pixels.Put(copied));
    pixels.Sync();
    EXPECT_EQ(OnScreen(widget), copied);
    if (CanSharePicturesWithDisplay()) {
        QImage back = pixels.Back(widget.size());
        ASSERT_FALSE(back.isNull());
        back.fill(qRgb(200, 20, 90));
        ASSERT_TRUE(pixels.PutBack());
        pixels.Sync();
        EXPECT_EQ(OnScreen(widget).pixel(63, 47), qRgb(200, 20, 90));
    }
}

TEST(X11Pixels, RefusesAWindowWithAnotherVisual) {
    // A translucent window gets a 32-bit visual with alpha, which Format_RGB32 does not fill.
    QWidget translucent;
    translucent.setAttribute(Qt::WA_TranslucentBackground);
    translucent.resize(50, 50);
    translucent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&translucent));
    EXPECT_FALSE(X11Pixels(translucent).Ok());
}

TEST(X11SurfaceFallback, AControlWhosePicturesCannotBePutDirectlyIsPaintedByQt) {
    // Inside a translucent window the picture's window gets the parent's 32-bit visual: the X11
    // surface finds out when it first draws and hands over to the software surface.
    MpvEngine engine;
    ASSERT_TRUE(engine.IsValid());
    QWidget translucent;
    translucent.setAttribute(Qt::WA_TranslucentBackground);
    translucent.resize(kClip);
    auto* player = new CMediaPlayer(&translucent);
    ASSERT_TRUE(LoadClip352(*player, engine));
    ASSERT_TRUE(player->PresentsDirectly());
    translucent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&translucent));
    QElapsedTimer clock;
    clock.start();
    while (player->PresentsDirectly() && clock.elapsed() < 3000) QTest::qWait(10);
    EXPECT_FALSE(player->PresentsDirectly());
    EXPECT_EQ(WaitForScreenFrame(*player, 0), 0);
    // New pictures still arrive: a seek shows its frame.
    player->SetCurrentPosition(30);
    EXPECT_EQ(WaitForScreenFrame(*player, 30), 30);
}

TEST(X11SurfaceFallback, TextAndSliderThatCannotBePutDirectlyArePaintedByQt) {
    // In a translucent window their own windows get its 32-bit visual: each finds out when it is
    // first put and goes back to Qt's painting, a text set past QLabel included.
    QWidget translucent;
    translucent.setAttribute(Qt::WA_TranslucentBackground);
    translucent.resize(220, 80);
    auto* line = new CStaticText(QStringLiteral("0/1798 Frame"), &translucent);
    line->setTextFormat(Qt::PlainText);
    line->setGeometry(10, 10, 160, 22);
    auto* slider = new CTrackSlider(&translucent);
    slider->setGeometry(10, 40, 200, 22);
    slider->setRange(0, 1798);
    line->PaintDirectly();
    slider->PaintDirectly();
    ASSERT_TRUE(line->PaintsDirectly() && slider->PaintsDirectly());
    line->SetText(QStringLiteral("5/1798 Frame"));
    EXPECT_EQ(line->text(), QStringLiteral("0/1798 Frame")) << "set past QLabel while drawn directly";
    translucent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&translucent));
    // Each finds out at its first paint, which a busy machine may hold back.
    QTest::qWaitFor([&] { return !line->PaintsDirectly() && !slider->PaintsDirectly(); }, 3000);
    EXPECT_FALSE(line->PaintsDirectly());
    EXPECT_FALSE(slider->PaintsDirectly());
    EXPECT_EQ(line->text(), QStringLiteral("5/1798 Frame")) << "QLabel shows the text last set";
    // Later changes go through Qt's painting.
    line->SetText(QStringLiteral("9/1798 Frame"));
    EXPECT_EQ(line->text(), QStringLiteral("9/1798 Frame"));
    slider->setValue(900);
    // The slider paints itself opaque, so the screen holds exactly what Qt draws for it.
    EXPECT_TRUE(OnScreenMatchesQt(*slider)) << "the moved thumb is on the screen";
}

TEST(X11WithoutSharedMemory, TheSoftwareSurfaceShowsThePictures) {
    // Run on a server without MIT-SHM: pixels could be put, but not pictures in shared memory.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_FALSE(CanSharePicturesWithDisplay()) << "run on an X server started with -extension MIT-SHM";
    MpvEngine engine;
    ASSERT_TRUE(engine.IsValid());
    CMediaPlayer player;
    ASSERT_TRUE(LoadClip352(player, engine));
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    EXPECT_FALSE(player.PresentsDirectly());
    EXPECT_FALSE(player.internalWinId() && player.findChild<QWidget*>());
    EXPECT_EQ(WaitForScreenFrame(player, 0), 0);
}

}  // namespace
}  // namespace td::test

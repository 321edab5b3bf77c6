/*
 * Drives the help window through ShowHelp and CHelpViewer::Find, as an application window would,
 * and inspects its browser and contents tree. The fixture shows an owner widget; OpenViewer
 * requests help for it and returns the viewer registered for that owner. Viewers outlive the call
 * that opened them, so TearDown deletes those still present, and an ownerless one cannot spill
 * into the next test's counts.
 */
#include "app/HelpViewer.h"

#include "tests/help/QtPrinters.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace td {
namespace {

const QString kHelpFile = QStringLiteral(TD_HELP_FILE);

int OpenViewerCount() {
    int count = 0;
    // A viewer with a parent is still a window, so it is listed here too; a hidden one does not
    // count.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<CHelpViewer*>(widget) && widget->isVisible()) ++count;
    return count;
}

// Clicks the first link to `href` in the browser, as the user would.
void ClickLink(QTextBrowser* browser, const QString& href) {
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The link is compared as the page writes it, so callers pass relative text such as
            // "files.html" and not a resolved chm URL.
            if (fragment.charFormat().anchorHref() != href) continue;
            QTextCursor middle(browser->document());
            // Aiming at the middle keeps the click away from the link's edges: a fragment at
            // position 10 with length 8 is clicked at position 14.
            middle.setPosition(fragment.position() + fragment.length() / 2);
            browser->setTextCursor(middle);
            // Scrolling comes before the rectangle is taken, because cursorRect is in viewport
            // coordinates and a click outside the visible area would miss the link.
            browser->ensureCursorVisible();
            const QRect place = browser->cursorRect(middle);
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
            return;
        }
    }
    // This records a failure without stopping the test, so the caller's checks on the loaded page
    // run next and fail as well.
    ADD_FAILURE() << "no link to " << href.toStdString();
}

class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, though TearDown still does.
        ASSERT_TRUE(QFile::exists(kHelpFile)) << "build decoder.chm first";
        owner.resize(200, 100);
        owner.show();
    }
    void TearDown() override {
        // The list is a copy, so deleting a viewer does not disturb the loop. A deleted viewer
        // also leaves its parent's child list, so the owner will not delete it again.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* viewer = qobject_cast<CHelpViewer*>(widget)) delete viewer;
    }
    CHelpViewer* OpenViewer() {
        // ASSERT_TRUE cannot be used in a function that returns a value; a failed request is noted
        // here and the tests stop on the null pointer instead.
        EXPECT_TRUE(ShowHelp(&owner, kHelpFile));
        return CHelpViewer::Find(&owner);
    }
    QWidget owner;
};

TEST_F(HelpViewerTest, OpensAtTheDefaultTopicWithoutBlocking) {
    CHelpViewer* viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->parentWidget(), &owner);
    EXPECT_EQ(viewer->windowModality(), Qt::NonModal);
    EXPECT_FALSE(viewer->isModal());

    QTextBrowser* browser = viewer->Browser();
    // The URL has an empty host, hence three slashes, and its path is the object's path in the
    // archive.
    EXPECT_EQ(browser->source(), QUrl(QStringLiteral("chm:///index.html")));
    EXPECT_EQ(browser->documentTitle(), "Tesaly Decoder Help");
    EXPECT_EQ(viewer->windowTitle(), "Tesaly Decoder Help");
    EXPECT_TRUE(browser->toPlainText().contains("Tesaly Decoder is a small video player"));
    EXPECT_FALSE(browser->openExternalLinks());

    // The contents come from the file's own table of contents.
    QTreeWidget* contents = viewer->Contents();
    ASSERT_EQ(contents->topLevelItemCount(), 1);
    EXPECT_EQ(contents->topLevelItem(0)->text(0), "Tesaly Decoder");
    EXPECT_EQ(contents->topLevelItem(0)->childCount(), 5);
}

TEST_F(HelpViewerTest, LinksAndContentsLoadTheirPages) {
    CHelpViewer* viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    QTextBrowser* browser = viewer->Browser();

    ClickLink(browser, QStringLiteral("files.html"));
    EXPECT_EQ(browser->source().path(), "/files.html");
    EXPECT_EQ(browser->documentTitle(), "Opening files");
    EXPECT_TRUE(browser->toPlainText().contains("One file at a time, please."));
    EXPECT_EQ(viewer->windowTitle(), "Opening files");

    // A relative link with a fragment, from a page that is not the first one.
    ClickLink(browser, QStringLiteral("view.html#sizes"));
    EXPECT_EQ(browser->source(), QUrl(QStringLiteral("chm:///view.html#sizes")));
    EXPECT_TRUE(browser->toPlainText().contains("DobleSize"));

    // The history now holds the index, files and view pages, so one step back lands on files.html
    // and not on the start page.
    browser->backward();
    EXPECT_EQ(browser->source().path(), "/files.html");

    // A contents entry loads its page.
    const auto keys = viewer->Contents()->findItems(QStringLiteral("Keyboard"), Qt::MatchRecursive);
    ASSERT_EQ(keys.size(), 1);
    // Which gesture activates an item depends on the platform's style, so the signal is emitted
    // directly.
    emit viewer->Contents()->itemActivated(keys.first(), 0);
    EXPECT_EQ(browser->source().path(), "/keys.html");
    EXPECT_TRUE(browser->toPlainText().contains("Escape"));

    // Nothing outside the archive is followed.
    browser->setSource(QUrl(QStringLiteral("http://example.com/")));
    EXPECT_EQ(browser->source().path(), "/keys.html");
    // A foreign address leaves the current page in place, while a missing page inside the archive
    // is answered with a message in the browser.
    browser->setSource(QUrl(QStringLiteral("chm:///missing.html")));
    EXPECT_TRUE(browser->toPlainText().contains("Page not found"));
}

TEST_F(HelpViewerTest, PicturesResolveFromTheArchive) {
    CHelpViewer* viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    QTextBrowser* browser = viewer->Browser();

    // The picture the index page refers to, resolved against the page as the document does.
    QString pictureName;
    // A picture in a text document is a character with an image format, so it is found by walking
    // the fragments. The outer loop stops after the first block that holds one.
    for (QTextBlock block = browser->document()->begin(); block.isValid() && pictureName.isEmpty(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictureName = it.fragment().charFormat().toImageFormat().name();
    ASSERT_EQ(pictureName, "images/window.png");

    const QUrl pictureUrl = browser->source().resolved(QUrl(pictureName));
    const QImage picture = browser->loadResource(QTextDocument::ImageResource, pictureUrl).value<QImage>();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(360, 200));
    // Asking the document rather than the browser checks the route that page layout takes to the
    // same picture.
    EXPECT_FALSE(browser->document()->resource(QTextDocument::ImageResource, pictureUrl).isNull());

    EXPECT_TRUE(browser->loadResource(QTextDocument::ImageResource, QUrl("chm:///images/none.png")).isNull());
    EXPECT_FALSE(browser->loadResource(QTextDocument::StyleSheetResource, QUrl("chm:///style.css")).toString().isEmpty());
}

TEST_F(HelpViewerTest, ReusesTheOwnersWindow) {
    CHelpViewer* first = OpenViewer();
    ASSERT_NE(first, nullptr);
    first->Browser()->setSource(QUrl(QStringLiteral("chm:///keys.html")));
    // Hiding keeps the viewer alive, unlike the close further down, so the next request must find
    // this one and show it again.
    first->hide();

    EXPECT_EQ(OpenViewer(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->Browser()->source().path(), "/keys.html") << "an open viewer keeps its page";
    EXPECT_EQ(owner.findChildren<CHelpViewer*>().size(), 1);

    // Closed by the user, it is gone; the next request opens a fresh one at the default topic.
    first->close();
    // The closed viewer is deleted through a posted event and no event loop runs here, so the
    // event is sent by hand before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(owner.findChildren<CHelpViewer*>().size(), 0);
    CHelpViewer* second = OpenViewer();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Browser()->source().path(), "/index.html");
    EXPECT_EQ(OpenViewerCount(), 1);

    // Help asked for without an owner gets one window of its own, reused in the same way.
    ASSERT_TRUE(ShowHelp(nullptr, kHelpFile));
    CHelpViewer* ownerless = CHelpViewer::Find(nullptr);
    ASSERT_NE(ownerless, nullptr);
    EXPECT_EQ(ownerless->parentWidget(), nullptr);
    ASSERT_TRUE(ShowHelp(nullptr, kHelpFile));
    EXPECT_EQ(CHelpViewer::Find(nullptr), ownerless);
    // The two are the owner's second viewer and the ownerless one; asking again without an owner
    // added none.
    EXPECT_EQ(OpenViewerCount(), 2);
}

TEST_F(HelpViewerTest, MissingOrUnreadableFileShowsNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The QFile destructor closes the file as the lambda returns, so the bytes are on disk before
    // ShowHelp gets the path.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString cases[] = {
        dir.filePath(QStringLiteral("decoder.chm")),  // missing
        dir.path(),                                   // a folder
        write(QStringLiteral("empty.chm"), QByteArray()),
        write(QStringLiteral("text.chm"), QByteArray("<html>not compiled</html>")),
        QString(),
    };
    for (const QString& path : cases) {
        EXPECT_FALSE(ShowHelp(&owner, path)) << path.toStdString();
        EXPECT_FALSE(ShowHelp(nullptr, path)) << path.toStdString();
    }
    // Find would also turn up a viewer that was created but left hidden, which the count of
    // visible windows below would miss.
    EXPECT_EQ(CHelpViewer::Find(&owner), nullptr);
    EXPECT_EQ(CHelpViewer::Find(nullptr), nullptr);
    EXPECT_EQ(OpenViewerCount(), 0);
}

}  // namespace
}  // namespace td

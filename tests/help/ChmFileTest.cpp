/*
 * Exercises CChmFile against the built help archive named by TD_HELP_FILE: its metadata and object
 * reads, path normalisation, and then files that are empty, truncated, spliced or random. The good
 * archive doubles as raw material for the damaged ones, so the last test needs it to be readable
 * and larger than 4096 bytes. Those damaged files live in a temporary directory that goes away
 * with the test.
 */
#include "app/ChmFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace td {
namespace {

TEST(ChmFileTest, ReadsTheBuiltHelpFile) {
    CChmFile chm(QStringLiteral(TD_HELP_FILE));
    ASSERT_TRUE(chm.IsOpen());
    EXPECT_EQ(chm.DefaultTopic(), "/index.html");
    EXPECT_EQ(chm.Title(), "Tesaly Decoder Help");
    EXPECT_EQ(chm.ContentsFile(), "/toc.hhc");

    const auto index = chm.Read(QStringLiteral("/index.html"));
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->contains("<title>Tesaly Decoder Help</title>"));
    // Lookup ignores case and resolves "..", which chmlib itself does not.
    EXPECT_EQ(chm.Read(QStringLiteral("/INDEX.HTML")), index);
    EXPECT_EQ(chm.Read(QStringLiteral("images/../index.html")), index);

    const auto picture = chm.Read(QStringLiteral("/images/window.png"));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->startsWith("\x89PNG"));

    EXPECT_FALSE(chm.Read(QStringLiteral("/no-such-page.html")));
    // An overlong name, 600 characters without a slash, must come back empty just as an unknown
    // page does.
    EXPECT_FALSE(chm.Read(QString(600, u'a')));
}

TEST(ChmFileTest, NormalisesObjectPaths) {
    const std::pair<const char*, const char*> cases[] = {
        {"index.html", "/index.html"},
        {"/a/../b.html", "/b.html"},
        {"a\\b.html", "/a/b.html"},
        {"/../../x.html", "/x.html"},
        {"./a/./b.png", "/a/b.png"},
        {"", "/"},
    };
    // Surplus ".." steps stop at the root, so "/../../x.html" gives "/x.html", and an empty path
    // gives the root itself.
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(CChmFile::NormalisePath(QString::fromLatin1(input)), QString::fromLatin1(expected)) << input;
}

// Files that are not (whole) help archives give an archive that is closed or reads nothing
// useful, never a crash.
TEST(ChmFileTest, BadFilesGiveNoContent) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile real(QStringLiteral(TD_HELP_FILE));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    const QByteArray archive = real.readAll();
    ASSERT_GT(archive.size(), 4096);

    QByteArray noise(8192, Qt::Uninitialized);
    // A fixed seed yields the same noise on each run, so a failure can be reproduced.
    QRandomGenerator generator(42);
    for (char& byte : noise) byte = static_cast<char>(generator.bounded(256));

    const std::pair<const char*, QByteArray> cases[] = {
        {"empty.chm", QByteArray()},
        {"text.chm", QByteArray("this is not a help file\n")},
        {"noise.chm", noise},
        {"magic-then-noise.chm", QByteArray("ITSF") + noise},
        {"header-only.chm", archive.left(120)},
        {"first-kilobyte.chm", archive.left(1024)},
        {"first-half.chm", archive.left(archive.size() / 2)},
        {"damaged-middle.chm", archive.left(archive.size() / 3) + noise.left(archive.size() / 3) +
                                   archive.mid(2 * (archive.size() / 3))},
    };
    for (const auto& [name, bytes] : cases) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the buffered bytes, which must be on disk before CChmFile opens the same
        // path.
        file.close();

        CChmFile chm(path);
        // Refusing a damaged file is as acceptable as opening it, so a closed archive ends the
        // case without a failure.
        if (!chm.IsOpen()) continue;
        // Whatever could be opened must read without crashing; a page read back must be whole.
        for (const char* object : {"/#SYSTEM", "/index.html", "/images/window.png", "/toc.hhc"}) {
            const auto data = chm.Read(QString::fromLatin1(object));
            if (data && QByteArray(object) == "/index.html" && data->startsWith("<html>")) {
                EXPECT_TRUE(data->contains("</html>")) << name;
            }
        }
    }
    EXPECT_FALSE(CChmFile(dir.filePath(QStringLiteral("missing.chm"))).IsOpen());
    EXPECT_FALSE(CChmFile(dir.path()).IsOpen());
}

}  // namespace
}  // namespace td

// The command line and where the program's own files are found.

#include "app/CommandLine.h"
#include "app/DataFolder.h"
#include "player/OpenRules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace td {

namespace {
using Action = CommandLine::Action;

struct Case {
    QStringList arguments;
    Action action;
    QStringList files;  // expected, relative to /start
};
}  // namespace

TEST(CommandLineTest, ArgumentsGiveTheirActionAndFiles) {
    const Case cases[] = {
        {{}, Action::Run, {}},
        {{"film.mpg"}, Action::Run, {"/start/film.mpg"}},
        {{"../other/film.MPG"}, Action::Run, {"/other/film.MPG"}},
        {{"/abs/a b.avi"}, Action::Run, {"/abs/a b.avi"}},
        {{"a.mpg", "b.mpg"}, Action::Run, {"/start/a.mpg", "/start/b.mpg"}},
        {{"-"}, Action::Run, {"/start/-"}},
        {{"--", "--help", "-x.mpg"}, Action::Run, {"/start/--help", "/start/-x.mpg"}},
        {{"--help"}, Action::Help, {}},
        {{"film.mpg", "-h"}, Action::Help, {}},
        {{"--version", "--help"}, Action::Version, {}},
        {{"--bogus", "--version"}, Action::Version, {}},
        {{"--bogus"}, Action::Error, {}},
        {{"film.mpg", "-x"}, Action::Error, {}},
        {{""}, Action::Error, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine line = ParseCommandLine(c.arguments, QStringLiteral("/start"));
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.files, c.files);
        // Help, version and errors are one line each.
        if (c.action != Action::Run) {
            EXPECT_FALSE(line.message.isEmpty());
            EXPECT_FALSE(line.message.contains(QLatin1Char('\n')));
        }
    }
    EXPECT_TRUE(ParseCommandLine({"--version"}, "/").message.startsWith(QStringLiteral("tesaly-decoder 0.")));
    EXPECT_TRUE(ParseCommandLine({"--help"}, "/").message.contains(QStringLiteral("tesaly-decoder [FILE]")));
    EXPECT_TRUE(ParseCommandLine({"-q"}, "/").message.contains(QStringLiteral("-q")));
}

// A file manager offers the program every file of the MIME types its desktop entry lists, found by
// the globs of the shared MIME database: each of those names must be one Open takes, in either
// letter case, and each name Open takes must be claimed by one of them, except those no MIME type
// of the database names (.m1v, .m2v, .dat).
TEST(DesktopEntryTest, MimeTypesClaimExactlyTheNamesOpenTakes) {
    QFile entry(QStringLiteral(TD_SOURCE_DIR "/packaging/io.github.tesaly.Decoder.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList types;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("MimeType=")))
            types = line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    ASSERT_FALSE(types.isEmpty());

    const QMimeDatabase database;
    QStringList claimed;
    for (const QString& name : types) {
        SCOPED_TRACE(name.toStdString());
        const QMimeType type = database.mimeTypeForName(name);
        ASSERT_TRUE(type.isValid()) << "not in the shared MIME database";
        ASSERT_FALSE(type.globPatterns().isEmpty());
        for (const QString& glob : type.globPatterns()) {
            // A name the glob matches: "*.mpg" -> "film.mpg", "[0-9][0-9][0-9].vdr" -> "000.vdr".
            QString example = glob;
            example.replace(QStringLiteral("*"), QStringLiteral("film"));
            example.replace(QRegularExpression(QStringLiteral("\\[[^]]*\\]")), QStringLiteral("0"));
            EXPECT_TRUE(HasPlayableExtension(example)) << glob.toStdString();
            EXPECT_TRUE(HasPlayableExtension(example.toUpper())) << glob.toStdString();
            claimed << example.section(QLatin1Char('.'), -1).toLower();
        }
    }
    const QStringList unnamedByTheDatabase = {QStringLiteral("m1v"), QStringLiteral("m2v"), QStringLiteral("dat")};
    for (const QString& extension : PlayableExtensions()) {
        if (unnamedByTheDatabase.contains(extension)) continue;
        EXPECT_TRUE(claimed.contains(extension)) << extension.toStdString();
    }
}

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("prefix/bin"));
        QDir(root.path()).mkpath(QStringLiteral("work"));
        bin = root.filePath(QStringLiteral("prefix/bin"));
        work = root.filePath(QStringLiteral("work"));
        data = root.filePath(QStringLiteral("prefix/share/tesaly-decoder"));
    }
    void Put(const QString& folder, const QString& file) {
        QDir(folder).mkpath(QFileInfo(QDir(folder).filePath(file)).path());
        QFile out(QDir(folder).filePath(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    QTemporaryDir root;
    QString bin, work, data;
};

TEST_F(DataFolderTest, WorkingFolderFirstThenTheInstalledDataFolder) {
    EXPECT_EQ(InstalledDataFolder(bin), data);
    // Nothing anywhere: the working folder, whose missing clip is then reported as always.
    EXPECT_EQ(LogoFolder(work, bin), work);
    EXPECT_EQ(HelpFile(work, bin), QDir(work).filePath(QStringLiteral("decoder.chm")));

    Put(data, QStringLiteral("example/Logo256.avi"));
    Put(data, QStringLiteral("decoder.chm"));
    EXPECT_EQ(LogoFolder(work, bin), data);
    EXPECT_EQ(HelpFile(work, bin), QDir(data).filePath(QStringLiteral("decoder.chm")));

    // A folder named like the clip is no clip.
    QDir(work).mkpath(QStringLiteral("example/Logo256.avi"));
    EXPECT_EQ(LogoFolder(work, bin), data);

    QDir(QDir(work).filePath(QStringLiteral("example"))).rmdir(QStringLiteral("Logo256.avi"));
    Put(work, QStringLiteral("example/Logo256.avi"));
    Put(work, QStringLiteral("decoder.chm"));
    EXPECT_EQ(LogoFolder(work, bin), work);
    EXPECT_EQ(HelpFile(work, bin), QDir(work).filePath(QStringLiteral("decoder.chm")));
}

}  // namespace td

// Films as other programs write them, in the real window on the real engine: every name an MPEG
// or AVI file goes by opens, and the counter matches the picture (whose number is drawn in it).

#include "platform/ControlIds.h"
#include "player/PlayerDlg.h"
#include "tests/support/RealPlayer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

namespace td::test {

class RealFilms : public RealPlayerTest {
protected:
    QString Counter() const { return dialog->GetDlgItemText(IDC_COUNTER); }
    static QString Media(const QString& name) {
        return QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(name);
    }
};

TEST_F(RealFilms, EveryAcceptedNameOpensByDialogDropAndCommandLine) {
    const struct { const char* name; const char* clip; const char* counter; } cases[] = {
        {"film.mpg", "clip320.mpg", "0/90 Frame"},   {"FILM.MPEG", "clip320.mpg", "0/90 Frame"},
        {"film.mpe", "clip320.mpg", "0/90 Frame"},   {"VTS_01_1.VOB", "clip640.mpg", "0/75 Frame"},
        {"film.mp2", "clip320.mpg", "0/90 Frame"},   {"001.vdr", "clip640.mpg", "0/75 Frame"},
        {"film.M1V", "clip.m1v", "0/120 Frame"},     {"film.m2v", "clip.m1v", "0/120 Frame"},
        {"AVSEQ01.DAT", "clip.dat", "0/150 Frame"},  {"film.AVI", "clip.avi", "0/100 Frame"},
        {"film.divx", "clip.avi", "0/100 Frame"},    {"film.avf", "clip.avi", "0/100 Frame"},
    };
    CPlayerDlg& window = StartWindow(nullptr);
    int way = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QFile::copy(Media(QString::fromLatin1(c.clip)), path));
        window.OnStop();
        window.m_bOpened = false;
        switch (way++ % 3) {
        case 0:
            prompts.fileAnswers.push_back(path);
            window.OnOpen();
            break;
        case 1: window.OnDropFiles({QUrl::fromLocalFile(path)}); break;
        default: window.OpenFromCommandLine({path}); break;
        }
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(' ').toStdString();
        prompts.messages.clear();
        EXPECT_TRUE(window.m_bOpened);
        EXPECT_EQ(Counter(), QString::fromLatin1(c.counter));
    }
}

}  // namespace td::test

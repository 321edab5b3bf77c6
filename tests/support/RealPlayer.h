#pragma once
// The real player window on the real libmpv engine, started in a scratch folder that holds its
// logo clip, with scripted prompts: the fixture of the suites that drive the whole window.
// Needs TD_SOURCE_DIR (the source tree, for example/Logo256.avi) defined by the suite's build.

#include "media/MpvEngine.h"
#include "player/PlayerDlg.h"
#include "res/ControlIds.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/FrameStrip.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace td::test {

class RealPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The window plays example/Logo256.avi from the working directory at start-up.
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("example")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TD_SOURCE_DIR "/example/Logo256.avi"),
                                QDir(folder.path()).filePath(QStringLiteral("example/Logo256.avi"))));
        QDir::setCurrent(folder.path());
        ASSERT_TRUE(engine.IsValid());
    }
    void TearDown() override {
        if (dialog) dialog->close();
        dialog.reset();
    }

    // Builds and shows the window with the real engine; volume may be null (no master volume).
    CPlayerDlg& StartWindow(IWaveVolume* volume) {
        PlayerServices services;
        services.engine = &engine;
        services.prompts = &prompts;
        services.volume = volume;
        services.setColorScheme = [](int) {};
        services.showHelp = [](QWidget*) {};
        services.exitProcess = [this](int status) { exitStatuses.push_back(status); };
        dialog = std::make_unique<CPlayerDlg>(services);
        dialog->InitDialog();
        dialog->show();
        EXPECT_TRUE(exitStatuses.empty()) << "the start-up logo was not found";
        return *dialog;
    }

    // Starts the window and opens one of the generated clips (in TD_TEST_MEDIA) with Open.
    CPlayerDlg& OpenClip(const QString& clip, IWaveVolume* volume = nullptr) {
        EXPECT_FALSE(qEnvironmentVariable("TD_TEST_MEDIA").isEmpty()) << "TD_TEST_MEDIA is not set";
        StartWindow(volume);
        prompts.fileAnswers.push_back(QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(clip));
        dialog->OnOpen();
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(' ').toStdString();
        EXPECT_TRUE(dialog->m_bOpened);
        return *dialog;
    }

    // The frame number on the picture control as drawn now, for a clip of the given picture size;
    // -1 when it cannot be read.
    int ShownFrame(QSize picture) const {
        const QImage image = dialog->GetDlgItem(IDC_PLAYER)->grab().toImage();
        return ReadFrameNumber(image, FitPicture(picture, image.size()));
    }
    // Pictures arrive asynchronously: lets events run until the picture shows one of the frames
    // from low to high, or 3 s have passed. Returns the frame shown last.
    int WaitForFrameIn(QSize picture, int low, int high) const {
        QElapsedTimer clock;
        clock.start();
        int shown = ShownFrame(picture);
        while ((shown < low || shown > high) && clock.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::qSleep(5);
            shown = ShownFrame(picture);
        }
        return shown;
    }

    QTemporaryDir folder;
    MpvEngine engine;
    FakePrompts prompts;
    std::vector<int> exitStatuses;
    std::unique_ptr<CPlayerDlg> dialog;
};

}  // namespace td::test

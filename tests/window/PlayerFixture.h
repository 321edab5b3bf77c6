#pragma once
// One world for window tests: the real player window on the offscreen platform with a fake
// engine, scripted prompts and a fake volume. The logo clip is a file the fake engine knows.

#include "controls/BitmapButton.h"
#include "controls/TrackSlider.h"
#include "media/MediaPlayer.h"
#include "player/PlayerDlg.h"
#include "res/ControlIds.h"
#include "tests/support/FakeEngine.h"
#include "tests/support/FakePrompts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace td::test {

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QDir::setCurrent(folder.path());
        engine.media.insert(QStringLiteral("Logo256.avi"), FakeMedia{352, 240, 25.0, 50});
    }
    void TearDown() override {
        if (dialog) dialog->close();
        dialog.reset();
    }

    // Builds and initialises the window, as the program does before its modal run.
    CPlayerDlg& Start() {
        PlayerServices services;
        services.engine = &engine;
        services.prompts = &prompts;
        services.volume = &volume;
        services.setColorScheme = [this](int scheme) {
            schemes.push_back(scheme);
            if (applyScheme) applyScheme(scheme);
        };
        services.showHelp = [this](QWidget*) { ++helpRequests; };
        services.exitProcess = [this](int status) { exitStatuses.push_back(status); };
        dialog = std::make_unique<CPlayerDlg>(services);
        dialog->InitDialog();
        dialog->show();
        return *dialog;
    }

    // Creates a file of the given size in the scratch folder and returns its full path.
    QString MakeFile(const QString& name, int size = 1234) {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(size, '\0'));
        return path;
    }

    // Opens a file through the file dialog; the fake engine knows it with the given media.
    void OpenClip(const QString& name, FakeMedia clip = FakeMedia{}, int size = 1234) {
        engine.media.insert(name, clip);
        prompts.fileAnswers.push_back(MakeFile(name, size));
        dialog->OnOpen();
    }

    // Runs the action from inside the play loop once playback has reached the given frame.
    void DuringPlayback(int64_t atFrame, std::function<void()> action) {
        auto* poll = new QTimer(dialog.get());
        poll->setInterval(1);
        QObject::connect(poll, &QTimer::timeout, dialog.get(), [this, poll, atFrame, action] {
            if (engine.State() == EngineState::Playing && dialog->m_nPosition >= atFrame) {
                poll->stop();
                action();
            }
        });
        poll->start();
    }

    bool Enabled(int id) const { return dialog->IsDlgItemEnabled(id); }
    QString Text(int id) const { return dialog->GetDlgItemText(id); }

    QTemporaryDir folder;
    FakeEngine engine;
    FakePrompts prompts;
    FakeVolume volume;
    std::vector<int> schemes;               // every colour scheme the window asked for
    std::function<void(int)> applyScheme;   // when set (before Start), also applies each scheme
    std::vector<int> exitStatuses;
    int helpRequests = 0;
    std::unique_ptr<CPlayerDlg> dialog;
};

}  // namespace td::test

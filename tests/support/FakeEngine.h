#pragma once
// A playback engine for window tests: files are described by the test, playback advances a fixed
// number of frames each time the position is read, and every call is recorded. It keeps the same
// contract as the real engine (tests/engine/EngineContractTest.cpp runs one suite against both):
// Pause of a loaded file pauses from any state, a seek in seconds lands on the picture of that
// time, and each new picture (a load, a seek, a frame played) posts the frame-ready callback to
// the GUI thread, never calling it from inside a call on the engine.

#include "media/MediaEngine.h"

#include <QColor>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QHash>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace td::test {

struct FakeMedia {
    int width = 352;
    int height = 240;
    double fps = 25.0;
    int64_t frames = 100;
    int64_t bytes = -1;  // the length Load reports; -1: the file's size on the file system
    std::vector<SoundTrack> sound = {SoundTrack{}};  // one track the file says nothing about
};

class FakeEngine : public IMediaEngine {
public:
    // Files the engine can load, by file name (the last part of the path); others fail after
    // closing the file loaded before.
    QHash<QString, FakeMedia> media;
    // Files refused before anything is closed, by file name, with the reason: what the real
    // engine tells from the file system and the first bytes (missing, not a film).
    QHash<QString, QString> refusals;
    int framesPerPoll = 1;          // playback speed as seen by the play loop
    QStringList loads;              // every path handed to Load
    std::vector<int64_t> seeks;     // every frame sought
    double rate = 1.0;
    bool loop = false;
    double volume = 100.0;
    int playCalls = 0, pauseCalls = 0, stopCalls = 0;
    // Runs inside the next Load (once), as the handlers that the real engine's open lets run would.
    std::function<void()> whileOpening;
    int cancelCalls = 0;
    bool deinterlace = true;
    std::vector<int> soundChoices;  // every index handed to SelectSoundTrack

    LoadResult Load(const QString& path) override {
        if (m_opening) return {false, QStringLiteral("another file is still opening"), 0, true};
        loads << path;
        if (const auto refused = refusals.find(path.section(QLatin1Char('/'), -1)); refused != refusals.end())
            return {false, *refused, 0, true};
        m_state = EngineState::Stopped;
        m_frame = 0;
        m_loaded = false;
        m_cancelled = false;
        if (whileOpening) {
            const std::function<void()> handlers = std::exchange(whileOpening, nullptr);
            m_opening = true;
            handlers();
            m_opening = false;
        }
        if (m_cancelled) return {false, QStringLiteral("the open was given up")};
        const auto found = media.find(path.section(QLatin1Char('/'), -1));
        if (found == media.end()) {
            m_loaded = false;
            return {false, QStringLiteral("unrecognized file format")};
        }
        m_loaded = true;
        m_media = *found;
        m_sound = m_media.sound.empty() ? -1 : 0;
        PictureReady();
        const QFileInfo file(path);
        return {true, QString(), m_media.bytes >= 0 ? m_media.bytes : file.isFile() ? file.size() : 0};
    }
    int VideoWidth() const override { return m_loaded ? m_media.width : 0; }
    int VideoHeight() const override { return m_loaded ? m_media.height : 0; }
    double FrameRate() const override { return m_loaded ? m_media.fps : 0.0; }
    double DurationSeconds() const override { return m_loaded ? m_media.frames / m_media.fps : 0.0; }
    int64_t FrameCount() const override { return m_loaded ? m_media.frames : 0; }
    double PositionSeconds() const override {
        Advance();
        return m_loaded ? m_frame / m_media.fps : 0.0;
    }
    int64_t PositionFrame() const override {
        Advance();
        return m_frame;
    }
    void SeekSeconds(double seconds) override { SeekFrame(std::llround(seconds * m_media.fps)); }
    void SeekFrame(int64_t frame) override {
        seeks.push_back(frame);
        m_frame = std::clamp<int64_t>(frame, 0, std::max<int64_t>(0, FrameCount() - 1));
        if (m_loaded) PictureReady();
    }
    void CancelLoad() override {
        ++cancelCalls;
        m_cancelled = m_opening;
    }
    bool Opening() const { return m_opening; }
    void SetRate(double r) override { rate = r; }
    void SetLoop(bool endless) override { loop = endless; }
    void SetVolume(double percent) override { volume = percent; }
    void Play() override {
        ++playCalls;
        if (!m_loaded) return;
        if (m_atEnd) m_frame = 0;
        m_atEnd = false;
        m_state = EngineState::Playing;
    }
    void Pause() override {
        ++pauseCalls;
        if (m_loaded) m_state = EngineState::Paused;
    }
    void Stop() override {
        ++stopCalls;
        m_state = EngineState::Stopped;
    }
    EngineState State() const override { return m_state; }
    void SetDeinterlace(bool on) override {
        if (on == deinterlace) return;
        deinterlace = on;
        if (m_loaded) PictureReady();
    }
    bool Deinterlace() const override { return deinterlace; }
    std::vector<SoundTrack> SoundTracks() const override { return m_loaded ? m_media.sound : std::vector<SoundTrack>{}; }
    int CurrentSoundTrack() const override { return m_loaded ? m_sound : -1; }
    void SelectSoundTrack(int index) override {
        soundChoices.push_back(index);
        if (m_loaded && index >= 0 && index < static_cast<int>(m_media.sound.size())) m_sound = index;
    }
    void SetFrameReadyCallback(std::function<void()> callback) override { m_callback = std::move(callback); }
    bool RenderFrame(QImage& target) override {
        if (!m_loaded) return false;
        target.fill(QColor(20, 40, 60));
        QPainter painter(&target);
        painter.setPen(Qt::white);
        painter.drawText(target.rect(), Qt::AlignCenter, QString::number(m_frame));
        return true;
    }

    // Puts the fake straight into a state, as the real engine would reach it by itself.
    void ForceState(EngineState state) { m_state = state; }

private:
    // Posts the frame-ready callback once for any number of new pictures before it runs.
    void PictureReady() const {
        if (!m_callback || m_picturePosted) return;
        m_picturePosted = true;
        QMetaObject::invokeMethod(&m_context, [this] {
            m_picturePosted = false;
            if (m_callback) m_callback();
        }, Qt::QueuedConnection);
    }

    void Advance() const {
        if (m_state != EngineState::Playing) return;
        PictureReady();
        m_frame += framesPerPoll;
        if (m_frame >= m_media.frames) {
            if (loop) {
                m_frame %= m_media.frames;
            } else {
                m_frame = m_media.frames - 1;
                m_state = EngineState::Stopped;
                m_atEnd = true;
            }
        }
    }

    bool m_loaded = false;
    bool m_opening = false;
    bool m_cancelled = false;
    FakeMedia m_media;
    int m_sound = -1;
    mutable int64_t m_frame = 0;
    mutable EngineState m_state = EngineState::Stopped;
    mutable bool m_atEnd = false;
    std::function<void()> m_callback;
    mutable bool m_picturePosted = false;
    // Posted callbacks die with the fake.
    mutable QObject m_context;
};

}  // namespace td::test

// The sound at the player's rates: played at 0.5 and 2 through the engine's rate rule, a tone
// keeps its pitch while its length follows the rate. The sound is written to a WAV file by
// libmpv's own PCM output on a core started exactly as the engine starts its own.

#include "media/MpvCore.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kToneHz = 1000;
constexpr int kSampleRate = 48000;
constexpr double kToneSeconds = 2.0;

// The 16-bit samples of a WAV file's data chunk (empty when it is no such file).
std::vector<int16_t> ReadWavSamples(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.constData() + at + 4, 4);
        if (bytes.mid(at, 4) == "data") {
            // libmpv writes the header before it knows the length: take what is there.
            const qsizetype available = bytes.size() - (at + 8);
            const qsizetype count = std::min<qsizetype>(size ? size : available, available) / 2;
            std::vector<int16_t> samples(count);
            std::memcpy(samples.data(), bytes.constData() + at + 8, count * 2);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// Upward zero crossings a second over the middle half of the sound: the tone's frequency, away
// from the filter's run-in and run-out.
double Frequency(const std::vector<int16_t>& samples)
{
    const size_t begin = samples.size() / 4;
    const size_t end = samples.size() - samples.size() / 4;
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++crossings;
    return end > begin ? crossings * static_cast<double>(kSampleRate) / (end - begin) : 0;
}

// Plays the whole file once at `rate` into `wav`; false when libmpv did not get to its end.
// `filters` collects the names of the audio filters libmpv reports putting in its chain.
bool PlayInto(const QString& media, const QString& wav, double rate, QStringList& filters)
{
    QString error;
    td::MpvHandle mpv = td::CreateEmbeddedMpv(error);
    if (!mpv)
        return false;
    mpv_set_property_string(mpv.get(), "ao", "pcm");
    mpv_set_property_string(mpv.get(), "ao-pcm-file", wav.toUtf8().constData());
    mpv_set_property_string(mpv.get(), "audio-format", "s16");
    mpv_set_property_string(mpv.get(), "audio-samplerate", QByteArray::number(kSampleRate).constData());
    mpv_set_property_string(mpv.get(), "keep-open", "no");
    mpv_request_log_messages(mpv.get(), "v");
    td::SetPlaybackRate(mpv.get(), rate);
    const QByteArray path = media.toUtf8();
    const char* load[] = {"loadfile", path.constData(), nullptr};
    if (mpv_command(mpv.get(), load) < 0)
        return false;
    td::SetFlag(mpv.get(), "pause", false);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        const mpv_event* event = mpv_wait_event(mpv.get(), 1.0);
        if (event->event_id == MPV_EVENT_LOG_MESSAGE) {
            // The chain as libmpv sets it up: "  [name] format" lines of the "af" module.
            const auto* message = static_cast<const mpv_event_log_message*>(event->data);
            const QString text = QString::fromUtf8(message->text).trimmed();
            if (qstrcmp(message->prefix, "af") == 0 && text.startsWith(QLatin1Char('[')))
                filters << text.section(QLatin1Char(']'), 0, 0).mid(1);
            if (text.contains(QLatin1String("scaletempo2")))
                filters << QStringLiteral("scaletempo2");
        }
        if (event->event_id == MPV_EVENT_END_FILE)
            return static_cast<const mpv_event_end_file*>(event->data)->reason == MPV_END_FILE_REASON_EOF;
    }
    return false;
}

TEST(TempoSound, ToneKeepsItsPitchAtHalfAndDoubleSpeed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tone = dir.filePath(QStringLiteral("tone.mpg"));
    // Mono MP2 in an MPEG program stream, as a Video CD's or a camera's sound comes.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3").arg(kToneHz).arg(kSampleRate).arg(kToneSeconds),
                  "-ac", "1", "-c:a", "mp2", "-b:a", "192k", "-f", "mpeg", tone});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();

    for (const double rate : {0.5, 1.0, 2.0}) {
        const QString wav = dir.filePath(QStringLiteral("out-%1.wav").arg(rate));
        QStringList filters;
        ASSERT_TRUE(PlayInto(tone, wav, rate, filters)) << "rate " << rate;
        // libmpv 0.35's own tempo filter, whose handling of the end of the sound corrupts the
        // heap, is never put in.
        EXPECT_FALSE(filters.contains(QStringLiteral("scaletempo2"))) << filters.join(' ').toStdString();
        if (rate != 1.0)
            EXPECT_TRUE(filters.contains(QStringLiteral("rubberband"))) << filters.join(' ').toStdString();
        const std::vector<int16_t> samples = ReadWavSamples(wav);
        ASSERT_FALSE(samples.empty()) << "rate " << rate;
        const double seconds = samples.size() / static_cast<double>(kSampleRate);
        // The length follows the rate; the pitch does not (a resampled tone would be at
        // 2000 Hz at rate 2 and 500 Hz at rate 0.5).
        EXPECT_NEAR(seconds, kToneSeconds / rate, 0.15 / rate) << "rate " << rate;
        EXPECT_NEAR(Frequency(samples), kToneHz, kToneHz * 0.03) << "rate " << rate;
    }
}

}  // namespace

#include "media/MpvCore.h"

#include "media/FileClassifier.h"
#include "media/MpvNames.h"
#include "media/MpvStreamAdapter.h"

#include <QByteArray>

#include <clocale>
#include <csignal>
#include <cmath>
#include <utility>

namespace td {

namespace n = mpvname;

MpvHandle CreateEmbeddedMpv(QString& error)
{
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    // libmpv's audio outputs write into pipes and sockets (a sound server, an ALSA plugin); one
    // whose reader goes away must fail that write, not end the program with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    MpvHandle mpv(mpv_create());
    if (!mpv) {
        error = QStringLiteral("the playback library could not be started");
        return nullptr;
    }
    // libavformat's own options, given with every file it opens: local files only, and only the
    // demuxers of the kinds of film played (bracketed: a value of libmpv's key-value lists that
    // holds commas is quoted so).
    const QByteArray lavfOptions = QByteArray(n::kLavfProtocolWhitelist) + '=' + n::kLavfLocalFilesOnly + ',' +
                                   n::kLavfFormatWhitelist + "=[" + AllowedDemuxerFormats() + ']';
    const std::pair<const char*, const char*> options[] = {
        {n::kConfig, n::kNo},
        {n::kLoadScripts, n::kNo},
        {n::kYtdl, n::kNo},
        {n::kOsc, n::kNo},
        {n::kInputDefaultBindings, n::kNo},
        {n::kInputVoKeyboard, n::kNo},
        {n::kInputMediaKeys, n::kNo},
        {n::kTerminal, n::kNo},
        {n::kKeepOpen, n::kYes},
        {n::kHrSeek, n::kYes},
        {n::kAudioFallbackToNull, n::kYes},
        {n::kVo, n::kVoLibmpv},
        {n::kIdle, n::kYes},
        {n::kPause, n::kYes},
        {n::kLoadUnsafePlaylists, n::kNo},
        {n::kOsdLevel, n::kOsdLevelNone},
        {n::kAudioDisplay, n::kNo},
        {n::kSubAuto, n::kNo},
        {n::kAudioFileAuto, n::kNo},
        {n::kCoverArtAuto, n::kNo},
        {n::kAutoloadFiles, n::kNo},
        {n::kResumePlayback, n::kNo},
        {n::kResetOnNextFile, n::kAudioTrack},
        {n::kAccessReferences, n::kNo},
        {n::kDemuxerLavfOptions, lavfOptions.constData()},
        {n::kLoadStatsOverlay, n::kNo},
        {n::kLoadOsdConsole, n::kNo},
        {n::kLoadAutoProfiles, n::kNo},
        {n::kSwsAllowZimg, n::kNo},
        {n::kSwsFast, n::kYes},
        {n::kSwsScaler, n::kSwsBilinear},
        // The core does not wait for the window to take a seek's first picture (MpvNames.h). Its
        // other effect, timing each picture by the file's frame rate instead of decoding one
        // picture ahead, changed neither the CPU while playing nor any picture the exact seeks show.
        {n::kVideoLatencyHacks, n::kYes},
        // video-timing-offset stays at libmpv's 50 ms: each picture is handed over as soon as it
        // is decoded and reaches the screen up to a frame before its sound, which nobody sees
        // (sound may trail a picture by about 125 ms before viewers notice). Handed over when due,
        // libmpv's video thread waits for the window while its core decodes the next picture,
        // and playing took 4 to 9 % more CPU (medians of two sets of six alternating rounds).
    };
    for (const auto& [name, value] : options)
        mpv_set_option_string(mpv.get(), name, value);

    int code = mpv_initialize(mpv.get());
    if (code >= 0)
        code = RegisterStreamProtocols(mpv.get());
    if (code < 0) {
        error = QString::fromUtf8(mpv_error_string(code));
        return nullptr;
    }
    return mpv;
}

bool GetFlag(mpv_handle* mpv, const char* name)
{
    int value = 0;
    return mpv && mpv_get_property(mpv, name, MPV_FORMAT_FLAG, &value) >= 0 && value != 0;
}

double GetDouble(mpv_handle* mpv, const char* name, double fallback)
{
    double value = 0;
    if (!mpv || mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &value) < 0 || !std::isfinite(value))
        return fallback;
    return value;
}

int64_t GetInt(mpv_handle* mpv, const char* name, int64_t fallback)
{
    int64_t value = 0;
    if (!mpv || mpv_get_property(mpv, name, MPV_FORMAT_INT64, &value) < 0)
        return fallback;
    return value;
}

void SetFlag(mpv_handle* mpv, const char* name, bool value)
{
    int flag = value ? 1 : 0;
    mpv_set_property(mpv, name, MPV_FORMAT_FLAG, &flag);
}

void SetDouble(mpv_handle* mpv, const char* name, double value)
{
    mpv_set_property(mpv, name, MPV_FORMAT_DOUBLE, &value);
}

void SetPlaybackRate(mpv_handle* mpv, double rate)
{
    if (!mpv || !(rate > 0))
        return;
    // At 1 the filter would still stretch the sound by nothing and delay it, so it is in the chain
    // only while the rate asks for it. Setting the chain rebuilds it (a short gap in the sound),
    // so it is set only when it changes, and in an order that never leaves a rate other than 1
    // without it even for a moment (libmpv would put its own filter in then).
    const bool normal = rate == 1.0;
    const QByteArray wanted = normal ? QByteArray() : QByteArray(n::kTempoFilter);
    const MpvString current(mpv_get_property_string(mpv, n::kAudioFilters));
    const bool change = !current || wanted != current.get();
    if (normal)
        SetDouble(mpv, n::kSpeed, rate);
    if (change)
        mpv_set_property_string(mpv, n::kAudioFilters, wanted.constData());
    if (!normal)
        SetDouble(mpv, n::kSpeed, rate);
}

QString OptionString(mpv_handle* mpv, const char* name)
{
    if (!mpv)
        return {};
    const MpvString value(mpv_get_property_string(mpv, (QByteArray(n::kOptionsPrefix) + name).constData()));
    return value ? QString::fromUtf8(value.get()) : QString();
}

}  // namespace td

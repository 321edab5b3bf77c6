#pragma once
// The playback engine on libmpv: one mpv instance, its software renderer, and the file facts the
// media control needs (picture size, frame rate, length, frame count).
//
// Threading: construct, use and destroy on the GUI thread. libmpv's events reach the engine on
// the GUI thread through its event pump. Load reads the file's own facts (its kind, picture size,
// length; bounded reads, see ElementaryStreamIndex.h and ProgramStreamLength.h) on a thread of its
// own, then has libmpv open it, and waits for both with the event loop running: the window answers
// whatever the storage's speed. Slow storage is waited for while its reads keep coming; storage
// that gives nothing for kLoadTimeoutMs ends the open, and libmpv's own open has kLoadTimeoutMs
// too. A read that never returns is left to its thread, which ends by itself once the kernel
// returns it; the engine does not wait for it, at an open or at its destruction.
//
// Frames: a position written as frame N becomes an exact seek to the time of picture N; the frame
// shown is the time of the picture shown, counted in pictures from the first. While playing that
// time is read once per new picture, as the picture arrives; until a seek is carried out its
// target stands in for it.
//
// Kinds of file: how each is opened, and where its true length and frame-to-time mapping come
// from, is that kind's own rule (media/kinds/FileKinds.h). In short: files of MPEG program
// streams, Video CD tracks and elementary MPEG video seek with a demuxer offset so that exact
// seeks and back steps land on the asked picture. Elementary streams get their frame count and
// length from their own picture index, program streams from their own first and last time stamps
// (one without any is played as its bare video stream, timed by its pictures; one with a damaged
// video time stamp at either end is read with that stamp taken out, so that no exact seek stops on
// the picture it misplaces). Video CD track
// files (RIFF/CDXA) are read through the sector reader, and a Video CD or Super Video CD track on
// a mounted CD-ROM from the disc's device through the track reader. An AVI's frame count is the
// video chunks its data holds (not its sound's length, nor the length its header gives when the
// file was cut short), and its playback ends on its last one; in an AVI whose index leaves slots
// empty, frame N is a slot: it shows the last real picture at or before it, and the position
// stays N until playback reaches the next picture. AVI exact seeks start the demuxer 16 pictures
// early: with B-pictures an AVI's index times a key picture up to a few pictures before it is
// shown, and a seek just after that time would start from it and show it.
//
// Interlacing and sound: the deinterlacer (MpvNames.h) is put in the video chain of each file whose
// plan says it may hold interlaced pictures, while deinterlacing is on; the sound tracks are
// libmpv's audio tracks of the file, chosen by their number for that file only.
//
// Video: nothing is drawn unless asked. Whoever shows the video should call RenderFrame from the
// frame-ready callback; while no callback is set the engine takes each new picture itself, without
// drawing it, so that playback keeps time with nobody watching.

#include "media/MediaEngine.h"

#include <memory>

namespace td {

class ICdromDrives;

class MpvEngine final : public IMediaEngine {
public:
    // How long Load waits for a read of the file's facts that brings nothing, and for libmpv's open,
    // before it reports a failure.
    static constexpr int kLoadTimeoutMs = 10000;

    MpvEngine();
    ~MpvEngine() override;
    MpvEngine(const MpvEngine&) = delete;
    MpvEngine& operator=(const MpvEngine&) = delete;

    // Where Load looks up whether a file lies on a mounted CD-ROM (not owned; it must outlive the
    // engine). Null restores the engine's own view of the system's drives.
    void SetCdromDrives(const ICdromDrives* drives);

    // False when libmpv could not be started; every Load then fails with the reason.
    bool IsValid() const;

    // The value libmpv holds for one of its options, as text ("" when unknown), so that the
    // configuration the engine starts with can be checked.
    QString OptionValue(const char* name) const;

    LoadResult Load(const QString& path) override;
    void CancelLoad() override;

    int VideoWidth() const override;
    int VideoHeight() const override;
    double FrameRate() const override;
    double DurationSeconds() const override;
    int64_t FrameCount() const override;

    double PositionSeconds() const override;
    int64_t PositionFrame() const override;

    void SeekSeconds(double seconds) override;
    void SeekFrame(int64_t frame) override;

    void SetRate(double rate) override;
    void SetLoop(bool endless) override;
    void SetVolume(double percent) override;

    void Play() override;
    void Pause() override;
    void Stop() override;
    EngineState State() const override;

    void SetDeinterlace(bool on) override;
    bool Deinterlace() const override;
    std::vector<SoundTrack> SoundTracks() const override;
    int CurrentSoundTrack() const override;
    void SelectSoundTrack(int index) override;

    void SetFrameReadyCallback(std::function<void()> callback) override;
    bool RenderFrame(QImage& target) override;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace td

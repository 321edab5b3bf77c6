#pragma once
// Every libmpv option, property, command and protocol name the engine uses, in one place, so a
// rename in a later libmpv is one edit and a typo cannot hide in a string literal elsewhere.

namespace td::mpvname {

// Options set once before mpv_initialize: an embedded player that trusts no configuration, script,
// key binding or on-screen controller of its own, and never starts a file by itself.
inline constexpr const char* kConfig = "config";
inline constexpr const char* kLoadScripts = "load-scripts";
inline constexpr const char* kYtdl = "ytdl";
inline constexpr const char* kOsc = "osc";
inline constexpr const char* kInputDefaultBindings = "input-default-bindings";
inline constexpr const char* kInputVoKeyboard = "input-vo-keyboard";
inline constexpr const char* kInputMediaKeys = "input-media-keys";
inline constexpr const char* kTerminal = "terminal";
inline constexpr const char* kKeepOpen = "keep-open";
inline constexpr const char* kHrSeek = "hr-seek";
inline constexpr const char* kAudioFallbackToNull = "audio-fallback-to-null";
inline constexpr const char* kVo = "vo";
inline constexpr const char* kIdle = "idle";
inline constexpr const char* kLoadUnsafePlaylists = "load-unsafe-playlists";
inline constexpr const char* kOsdLevel = "osd-level";
inline constexpr const char* kAudioDisplay = "audio-display";
// Nothing beside the file is looked for: no subtitles, no separate sound, no cover art (for a
// file without pictures libmpv would open x.jpg or cover.jpg next to it), and so the file's folder
// is never listed (every open would otherwise read the whole folder, however large).
inline constexpr const char* kSubAuto = "sub-auto";
inline constexpr const char* kAudioFileAuto = "audio-file-auto";
inline constexpr const char* kCoverArtAuto = "cover-art-auto";
inline constexpr const char* kAutoloadFiles = "autoload-files";
inline constexpr const char* kResumePlayback = "resume-playback";
// A file may not lead anywhere else: no playlist, EDL, cue sheet, HLS list, concat list or other
// reference is followed, and libavformat's demuxers may open local files only (an SDP file would
// otherwise bind UDP ports and wait for a network stream). Those options do not stop
// libavformat's concat demuxer, which opens the files its list names in the list's own folder
// itself: so libavformat may use only the demuxers of the kinds of film played
// (FileClassifier.h), probed or named, and every file is read by libmpv's libavformat demuxer,
// never by one of libmpv's own (playlists, EDL, cue sheets, Matroska, archives, pictures).
inline constexpr const char* kAccessReferences = "access-references";
inline constexpr const char* kDemuxerLavfOptions = "demuxer-lavf-o";
inline constexpr const char* kLavfProtocolWhitelist = "protocol_whitelist";
inline constexpr const char* kLavfLocalFilesOnly = "file";
inline constexpr const char* kLavfFormatWhitelist = "format_whitelist";
// libmpv's built-in Lua scripts (statistics page, console, automatic profiles), which an embedded
// player never shows: each costs a thread and a Lua interpreter's memory.
inline constexpr const char* kLoadStatsOverlay = "load-stats-overlay";
inline constexpr const char* kLoadOsdConsole = "load-osd-console";
inline constexpr const char* kLoadAutoProfiles = "load-auto-profiles";
// How the software renderer turns decoded pictures into the window's 32-bit pixels: libswscale's
// fast path (its SIMD table conversion when the size is kept, bilinear when scaled) rather than
// zimg, which converts through floating point with random dither. At 352 x 240 that is about a
// fifth of the player's CPU while playing; the colours stay those of the picture's own matrix
// and range.
inline constexpr const char* kSwsAllowZimg = "sws-allow-zimg";
inline constexpr const char* kSwsFast = "sws-fast";
inline constexpr const char* kSwsScaler = "sws-scaler";
inline constexpr const char* kSwsBilinear = "bilinear";
// After a seek, libmpv's core otherwise waits until the window has taken the seek's first picture.
// The window takes pictures on its GUI thread, and a call the GUI thread makes into libmpv in that
// moment (a pause, the loop, the next step) waits for the core: both stood still until libmpv's
// video thread gave up on the picture after 200 ms, once or several times in a row.
inline constexpr const char* kVideoLatencyHacks = "video-latency-hacks";
// Options a user's choice sets for the file playing only: the next file starts with its own sound
// track again, not with the number chosen in the one before.
inline constexpr const char* kResetOnNextFile = "reset-on-next-file";

// Runtime properties.
inline constexpr const char* kPause = "pause";
inline constexpr const char* kHrSeekDemuxerOffset = "hr-seek-demuxer-offset";
inline constexpr const char* kLoopFile = "loop-file";
inline constexpr const char* kSpeed = "speed";
// The user's audio filters. libmpv 0.35 keeps the sound's pitch at other rates with a tempo
// filter of its own choosing (scaletempo2) unless a filter of this list takes the rate; that
// filter's handling of the end of the sound writes null pointers over its own buffers when its
// input is empty or short (fixed in libmpv 0.37), which crashed the program on libmpv's core
// thread or corrupted its heap at the end of a film played faster or slower. So the engine puts
// librubberband's time stretcher here itself while the rate is not 1 (MpvCore.h, SetPlaybackRate).
inline constexpr const char* kAudioFilters = "af";
inline constexpr const char* kVolume = "volume";
// The user's video filters: the deinterlacer while it is on (MpvEngine.cpp, SetDeinterlace).
inline constexpr const char* kVideoFilters = "vf";
// The sound track that plays (its track number; "no" for none), and every track of the file.
inline constexpr const char* kAudioTrack = "aid";
inline constexpr const char* kTrackList = "track-list";
inline constexpr const char* kEofReached = "eof-reached";
inline constexpr const char* kIdleActive = "idle-active";
inline constexpr const char* kTimePos = "time-pos";
inline constexpr const char* kDuration = "duration";
inline constexpr const char* kContainerFps = "container-fps";
inline constexpr const char* kVideoWidth = "current-tracks/video/demux-w";
inline constexpr const char* kVideoHeight = "current-tracks/video/demux-h";
inline constexpr const char* kDecodedWidth = "width";
inline constexpr const char* kDecodedHeight = "height";

// Values.
inline constexpr const char* kYes = "yes";
inline constexpr const char* kNo = "no";
inline constexpr const char* kInf = "inf";
inline constexpr const char* kVoLibmpv = "libmpv";
inline constexpr const char* kOsdLevelNone = "0";
// The tempo filter that keeps the pitch at rates other than 1: librubberband's time stretcher,
// which takes the rate from the speed property. (libmpv's older WSOLA filter, scaletempo, kept
// the pitch too, but after a change from 2 to 0.5 the film went on at 0.75.)
inline constexpr const char* kTempoFilter = "rubberband";
// The deinterlacer: libavfilter's bwdif, one picture out for each picture in (send_frame, so
// frame numbers keep their meaning), the field order as each picture gives it, and only pictures
// flagged interlaced are touched (progressive ones pass unchanged). Its graph works on one thread,
// as small pictures are decoded: with libavfilter's default of a thread for each processor it
// took two threads more and no less CPU (a 720 x 480 clip, mpv pinned to two processors, medians
// of three 10 s rounds: 1.68 s with them, 1.60 s without, 1.53 s with no filter). Why bwdif,
// measured against the others: MpvEngine.cpp, SetDeinterlace.
inline constexpr const char* kDeinterlaceFilter =
    "lavfi=[bwdif=mode=send_frame:parity=auto:deint=interlaced]:o=[threads=1]";
// Keys and values of a track-list entry.
inline constexpr const char* kTrackType = "type";
inline constexpr const char* kTrackTypeAudio = "audio";
inline constexpr const char* kTrackId = "id";
inline constexpr const char* kTrackSelected = "selected";
inline constexpr const char* kTrackLanguage = "lang";
inline constexpr const char* kTrackTitle = "title";
inline constexpr const char* kTrackCodec = "codec";
inline constexpr const char* kTrackChannels = "demux-channel-count";
inline constexpr const char* kTrackSampleRate = "demux-samplerate";

// The property tree under which every option's value can be read.
inline constexpr const char* kOptionsPrefix = "options/";

// Commands and their arguments.
inline constexpr const char* kLoadfile = "loadfile";
inline constexpr const char* kReplace = "replace";
// Per-file options of loadfile (see the engine's Load): small pictures decoded on one thread,
// small pictures from a file libmpv reads itself demuxed without a thread or cache of their
// own, libmpv's libavformat demuxer for every file, and libavformat's demuxer named where the
// first bytes tell it.
inline constexpr const char* kOneDecodingThread = "vd-lavc-threads=1";
inline constexpr const char* kNoDemuxerThread = "demuxer-thread=no";
inline constexpr const char* kNoCache = "cache=no";
inline constexpr const char* kLavfOnly = "demuxer=lavf";
inline constexpr const char* kDemuxerFormat = "demuxer-lavf-format";
// Where playback ends, as a time ("none": at the file's end). Given to every loadfile, so that
// libmpv restores it when the file ends whatever the engine sets while it plays.
inline constexpr const char* kEnd = "end";
inline constexpr const char* kEndNone = "end=none";
inline constexpr const char* kStop = "stop";
inline constexpr const char* kSeek = "seek";
inline constexpr const char* kAbsoluteExact = "absolute+exact";
inline constexpr const char* kPlaylistEntryId = "playlist_entry_id";

// Pixel layout of the software renderer that matches QImage::Format_RGB32 on a little-endian
// machine (bytes B, G, R, unused).
inline constexpr const char* kSwFormatRgb32 = "bgr0";

// Our own protocol for Video CD track files, served by the sector reader.
inline constexpr const char* kCdxaProtocol = "tdcdxa";
// Our own protocol for Video CD tracks read from the disc's device, served by the track reader.
inline constexpr const char* kVcdProtocol = "tdvcd";
// The video stream of a program stream without time stamps, as an elementary stream.
inline constexpr const char* kVideoOnlyProtocol = "tdvideo";
inline constexpr const char* kMendedProtocol = "tdmended";
// An elementary stream with soft pulldown, served as the film it carries (FilmStream.h).
inline constexpr const char* kFilmProtocol = "tdfilm";
// The video of a program stream without time stamps that carries a film with soft pulldown.
inline constexpr const char* kFilmVideoOnlyProtocol = "tdfilmvideo";

}  // namespace td::mpvname

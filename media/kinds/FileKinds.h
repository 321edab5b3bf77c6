#pragma once
// The kinds of film the engine opens, each with its rules in one place: how a file of the kind is
// recognised, which libavformat demuxer reads it, whether its exact seeks need the demuxer to start
// early, and how its load plan is made (how libmpv reads it, its true length and its frame-to-time
// mapping, OpenPlan.h). Each kind's rules live in a file of their own in this folder; the table in
// FileKinds.cpp lists them in the order they are tried. Adding a kind is a new file, a value of
// FileKind and a row of that table; the classifier (FileClassifier.h) and the engine's load plan
// follow from the table.
//
// Only these kinds are opened at all, each by the one libavformat demuxer named here: any other
// demuxer may read what a file names (a concat or HLS list opens the files beside it, an SDP
// session listens on the network).
//
// Thread: any; the rules keep no state (a plan reads the file, or the disc, it is given).

#include "media/FileFactReader.h"
#include "media/OpenPlan.h"
#include "platform/CdromDrives.h"

#include <QString>

#include <optional>
#include <span>
#include <stop_token>

namespace td {

enum class FileKind {
    Other,            // anything else: not opened
    Avi,              // a RIFF file of form type "AVI "
    MpegProgram,      // an MPEG program stream: a pack header (00 00 01 BA) at the start or, after
                      // bytes of something else (a cut, leading zeros), early in the file
    CdxaTrack,        // a Video CD track file: RIFF of form type "CDXA" holding raw sectors
    ElementaryVideo,  // an MPEG-1/2 elementary video stream: starts with a sequence header
    DiscTrack,        // a Video CD or Super Video CD track on a mounted CD-ROM, read from the disc
};

// Where a file to open lies: its path and, when it is on a mounted CD-ROM, its device and its
// path on the disc; and the open it is read for, whose reads end once it is given up and mark
// each piece that arrives (FileFactReader.h).
struct FileSource {
    QString path;  // absolute
    std::optional<CdromFile> onDisc;
    std::stop_token stop;
    ReadProgress* progress = nullptr;  // null: nobody follows the reads
};

struct FileKindRules {
    FileKind kind;
    // Whether the file is of this kind, from where it lies or its first bytes.
    bool (*recognises)(const FileSource& source);
    // libavformat's demuxer for the kind, or null to let libavformat probe among the allowed ones.
    // Named, it spares the open libmpv's probe, which clears a 10 MB buffer on every file (and so
    // adds as much to the peak memory) to learn what the first bytes already told.
    const char* demuxer;
    // The demuxer the kind's files are read with: the named one, or the one the probe comes to.
    // libavformat refuses any other, probed or not.
    const char* readWith;
    // MPEG video of any packing: exact seeks need the demuxer to start early.
    bool demuxerOffset;
    // Fills the kind's part of the plan (url, picture size, length, mapping); url and bytes come
    // in as those of the plain file. False when the file is not of the kind after all (a file on
    // a disc that holds no track there), and the next kind is tried.
    bool (*plan)(const FileSource& source, OpenPlan& plan);
};

// Every kind, in the order they are tried.
std::span<const FileKindRules* const> FileKinds();

// The rules of a kind; null for FileKind::Other.
const FileKindRules* RulesOf(FileKind kind);

// The kinds' own rules, one file each.
extern const FileKindRules kDiscTrackKind;        // DiscTrackKind.cpp
extern const FileKindRules kCdxaTrackKind;        // CdxaTrackKind.cpp
extern const FileKindRules kElementaryVideoKind;  // ElementaryVideoKind.cpp
extern const FileKindRules kAviKind;              // AviKind.cpp
extern const FileKindRules kProgramStreamKind;    // ProgramStreamKind.cpp

}  // namespace td

/*
 * Turns libmpv's event queue into a stream of the engine's own events. The source blocks in
 * libmpv's wait, then either flags a shutdown or hands on a copy of the event, left empty for
 * kinds the engine does not react to. The wake-up ends a blocked wait from another thread. Both
 * closures hold the bare handle and do not own it.
 */
#include "media/MpvEventSource.h"

#include "media/MpvNames.h"

#include <QByteArray>

#include <mpv/client.h>

namespace td {

namespace {

MpvEvent::EndReason EndReasonOf(int reason)
{
    switch (reason) {
    case MPV_END_FILE_REASON_EOF: return MpvEvent::EndReason::Eof;
    case MPV_END_FILE_REASON_STOP: return MpvEvent::EndReason::Stop;
    case MPV_END_FILE_REASON_QUIT: return MpvEvent::EndReason::Quit;
    case MPV_END_FILE_REASON_ERROR: return MpvEvent::EndReason::Error;
    case MPV_END_FILE_REASON_REDIRECT: return MpvEvent::EndReason::Redirect;
    default: return MpvEvent::EndReason::Other;
    }
}

std::optional<MpvEvent> Copy(const mpv_event& event)
{
    MpvEvent copy;
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        copy.kind = MpvEvent::Kind::StartFile;
        copy.entry = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        return copy;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        copy.kind = MpvEvent::Kind::EndFile;
        copy.entry = end->playlist_entry_id;
        copy.endReason = EndReasonOf(end->reason);
        copy.endError = end->error;
        return copy;
    }
    case MPV_EVENT_FILE_LOADED:
        copy.kind = MpvEvent::Kind::FileLoaded;
        return copy;
    case MPV_EVENT_PLAYBACK_RESTART:
        copy.kind = MpvEvent::Kind::PlaybackRestart;
        return copy;
    case MPV_EVENT_SEEK:
        copy.kind = MpvEvent::Kind::Seek;
        return copy;
    case MPV_EVENT_COMMAND_REPLY:
        copy.kind = MpvEvent::Kind::CommandReply;
        copy.reply = event.reply_userdata;
        copy.error = event.error;
        return copy;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        if (qstrcmp(property->name, mpvname::kEofReached) != 0)
            return std::nullopt;
        copy.kind = MpvEvent::Kind::EofReached;
        // A property without a value arrives with MPV_FORMAT_NONE and no data, so the format is
        // tested before the pointer is read; the flag is then false.
        copy.flag = property->format == MPV_FORMAT_FLAG && *static_cast<const int*>(property->data);
        return copy;
    }
    // Also takes MPV_EVENT_NONE, which a wake-up produces: the pull returns with neither event nor
    // shutdown.
    default:
        return std::nullopt;
    }
}

}  // namespace

EventPump::Source MpvEventSource(mpv_handle* mpv)
{
    return [mpv] {
        // -1 waits without a time limit. The event stays libmpv's memory, valid only until the
        // next wait on this handle, hence the copy.
        const mpv_event* event = mpv_wait_event(mpv, -1);
        EventPump::Pulled pulled;
        if (event->event_id == MPV_EVENT_SHUTDOWN)
            pulled.shutdown = true;
        else
            pulled.event = Copy(*event);
        return pulled;
    };
}

std::function<void()> MpvEventWake(mpv_handle* mpv)
{
    // With no wait in progress, the next one returns at once, so an early wake-up is not lost.
    return [mpv] { mpv_wakeup(mpv); };
}

}  // namespace td

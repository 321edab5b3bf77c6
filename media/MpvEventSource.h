#pragma once
// The event pump's source on a libmpv core: blocks in libmpv's event wait and copies the events
// the engine reacts to into our own event type. Runs on the pump's thread only.

#include "media/EventPump.h"

struct mpv_handle;

namespace td {

// The source for EventPump::Start on this core (the core must outlive the pump's thread), and
// the matching wake-up.
EventPump::Source MpvEventSource(mpv_handle* mpv);
std::function<void()> MpvEventWake(mpv_handle* mpv);

}  // namespace td

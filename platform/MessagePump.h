#pragma once
// Letting queued events run from inside a handler, as the play loop and the re-layout need.

namespace td {

// Runs the events that are waiting now, without waiting for more.
void PumpWaitingEvents();

// Runs waiting events; if there are none, sleeps until the next event arrives or the timeout
// passes. Never spins: an idle call costs no CPU.
void WaitForNextEvent(int timeoutMilliseconds);

}  // namespace td

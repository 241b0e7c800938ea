// Termination, interrupt and hang-up signals as a request to end in order: the handler only notes
// the request, and the message pump turns it into a close message for every window.
#pragma once

namespace platform {

// Installs the handlers for SIGTERM, SIGINT and SIGHUP (the previous ones are kept for release).
void catchStopSignals();
void releaseStopSignals();

// True while a signal's request waits to be delivered.
bool stopRequested();
// Takes the waiting request (false when there is none).
bool takeStopRequest();
// How many stop signals have arrived since the process started; a loop of its own notes it on
// entry to learn whether one came meanwhile, even after the pump took the request.
unsigned stopSignalCount();
// True from the first stop signal on, also once its request has been taken: the run is ending,
// and work whose result nobody will see (loading the rest of the data) can be left undone.
bool stopSignalled();

}  // namespace platform

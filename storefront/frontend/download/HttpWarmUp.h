// The web client's system library loaded and started on a worker once the catalogue has opened, so
// the first fetch's frame does not wait for the loader: until the worker is done, no frame touches
// the client (a fetch started meanwhile begins at the first frame after it).
#pragma once

#include <functional>

// Starts the worker once per library load; later calls do nothing.
void StartHttpWarmUp();
// True while the worker runs: the client is not ready, and asking for it would wait (the library's
// shut-down then keeps the library loaded for the worker).
bool IsHttpWarmingUp();
// The work the worker does in place of loading the client; tests hold it to see what waits on it.
// An empty function puts the real work back, and a next StartHttpWarmUp runs again.
void SetHttpWarmUpWorkForTesting(std::function<void()> work);

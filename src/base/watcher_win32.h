#pragma once
// What the Windows service asks of the watcher, beside the console's events.

namespace briskole {

// Ends the Watcher's waits as Ctrl-C does, for the service manager's stop:
// the Watcher that lives now, or the next one made. Callable from any thread.
void askWatchToStop();

}  // namespace briskole

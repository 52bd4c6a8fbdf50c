// The signals that concern the terminal, in one small module: every signal
// whose default action ends the process gives the terminal back first
// (terminal_settings) and then takes that action; a suspension gives it
// back, stops, and takes it again on return; a continue takes it again; a
// resize is noted. The program learns of resizes and returns through a
// descriptor it can wait on beside its input.
#pragma once

namespace tally::terminal_signals {

// Takes the signals over (signals ignored by whoever started us stay
// ignored, except the program's own faults) and opens the wake descriptor.
void install();
// Every signal's earlier action back, and the wake descriptor closed.
void uninstall();

// Readable once a resize or a return from suspension has happened (-1
// when there is none).
int wake_fd();
// Empties the wake descriptor, after it was readable.
void drain_wake();

// What the terminal shows may be gone and its size new (a resize, a return
// from suspension): pending until taken.
bool screen_change_pending();
bool take_screen_change();

}  // namespace tally::terminal_signals

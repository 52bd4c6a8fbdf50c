// Raw mode and the terminal's settings, in one place: the key terminal's
// settings recorded when it is taken, raw while it is the program's, given
// back on every way out, and what the screen is left showing then. The
// state is kept where the signal handlers reach it, since a suspension or a
// fatal signal gives the terminal back too; the calls marked
// async-signal-safe are the ones a handler may make.
#pragma once

#include <chrono>
#include <csignal>
#include <string>
#include <string_view>
#include <termios.h>

namespace tally {

// What the terminal shows once the program has drawn its own picture there
// and is over: the text screen as drawn (the default), or blank with the
// cursor at the top-left.
enum class ScreenAtEnd { as_drawn, blank };

// The bytes that leave the screen as at_end says, for a way out that cannot
// ask the presenter (a signal): fixed texts, built before any signal comes.
std::string_view screen_restore_text(ScreenAtEnd at_end);

// Keys as they are typed: no echo, no line editing, Ctrl+C/Z/\ and
// Ctrl+S/Q as codes rather than signals or flow control, Enter as 13.
termios raw_settings(termios settings);

// How the program wants the terminal: not at all (before it asks, and after
// the end), always (in the background the system stops it until the shell
// brings it to the front), or only while in the terminal's foreground (in
// the background the terminal is left alone until a continue signal finds
// the program in front again).
enum class TerminalClaim { none, always, in_foreground };

namespace terminal_settings {

// The job-control signals, suspend and continue (SIGTSTP, SIGCONT): blocked
// while either's handler runs and while the settings change, so that a
// resume arriving in the middle of a suspension, or of a change, waits its
// turn instead of seeing half of the other's work. Async-signal-safe.
sigset_t job_control_signals();

// The terminal whose settings are taken (-1: keys come from elsewhere), the
// one whose foreground counts (-1: none), and the one the screen is drawn
// on (-1: none). Set once, before any signal handler is installed.
void set_terminals(int key_fd, int job_control_fd, int screen_fd);

// The program asks for the terminal, and takes it now where the claim
// allows; TerminalClaim::none asks for it no more. Async-signal-safe.
void claim(TerminalClaim claim);
// A claim made earlier taken up again (after a suspension, a stop we did
// not see): the settings raw once more, since the shell may have changed
// them. Async-signal-safe.
void take_if_claimed();
// The terminal is the program's now: raw settings, and ours to draw on.
bool taken();

// From now on a way out by signal leaves the screen as at_end says.
void end_screen_as(ScreenAtEnd at_end);
// Sent first on a way out by signal: what takes the program's own picture
// away where an erase leaves it (images a terminal keeps apart from its
// cells). A constant: it must outlive the program.
void remove_picture_at_end(std::string_view removal);
// The terminal's keypad-transmit mode switches (terminfo's smkx and rmkx):
// on is sent whenever the terminal is taken (at start, on a return from
// suspension), off whenever it is given back (by signal here, at the end by
// the device). Copied; empty, or too long to keep, switches nothing. Set
// before the terminal is claimed.
void keypad_transmit(std::string_view on, std::string_view off);
// The keypad-transmit switch that turns it off ("" where there is none).
std::string_view keypad_transmit_off();
// The switch that ends the terminal's line-drawing set (terminfo's rmacs),
// for a look that draws with the set: a frame switches it on only inside
// its own bytes, so a signal arriving while one is written may find it on.
// Sent first on a way out by signal. Copied; empty, or too long to keep,
// sends nothing. Set before the terminal is claimed.
void end_line_drawing_with(std::string_view off);
// The cursor's shape to give back on a way out by signal (the DECSCUSR of
// the user's own shape, or of the terminal's default); empty while the
// program has not changed it. Copied.
void give_cursor_shape_back(std::string_view decscusr);
// Answers to queries are on their way on the key terminal (or the lent
// one) until the DA1 answer that closes their batch: a way out by signal
// reads and drops them, up to that answer, before it gives the settings
// back, waiting until `until` at most (and at least a moment, from the
// signal). answers_in says nothing is due any more.
void answers_due(std::chrono::steady_clock::time_point until);
void answers_in();
// The keys typed while a suspend read the answers still due (their bytes,
// the answers among them dropped), taken once: the program reads them
// before anything that arrives after.
std::string take_keys_typed_meanwhile();
// Gives the terminal back at once: the answers still due read and dropped
// (answers_due), the line-drawing set ended (end_line_drawing_with), the
// settings as recorded and the screen as remove_picture_at_end and
// end_screen_as said, keypad-transmit mode off
// and the cursor's shape back, with writes that never block. Does nothing
// when it is not taken. Async-signal-safe.
void give_back_now();
// The program's own end, after claim(TerminalClaim::none) (so that a
// resume arriving meanwhile takes nothing) and the last frame: the settings
// back once the output already written has gone out, so that the frame is
// not cut short.
void give_back_at_end();

// Another terminal lent to the program (the screen's, when keys come from a
// pipe, for the answers to the queries): its settings are recorded and
// given back as the key terminal's are, by give_back_now and
// give_back_at_end. False if fd is no terminal.
bool lend(int fd);
// How the lent terminal is set: raw while answers are read from it, or only
// without echo while the program runs (answers that come late are not shown;
// Ctrl+C and the line editing stay the user's). A resume sets it the same.
enum class LentSettings { raw, without_echo };
void set_lent(LentSettings settings);

}  // namespace terminal_settings

}  // namespace tally

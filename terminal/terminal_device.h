// The console on a real Linux terminal: raw keys from standard input, the
// screen drawn by diff on standard output or the controlling terminal, the
// terminal's settings recorded at start and given back on every way out,
// including signals. With no terminal at all it runs headless. Its parts:
// terminal_settings (raw mode and the settings), terminal_signals (the
// signals), query_channel (the queries and their answers),
// cursor_shape_exchange (the user's cursor shape), standard_error (kept off
// the screen), frame_time (the animations' pace).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console_device.h"
#include "sdl/standard_error.h"
#include "terminal/cursor_shape_exchange.h"
#include "terminal/query_channel.h"
#include "vt/terminal_answers.h"
#include "vt/terminal_input.h"
#include "vt/terminal_presenter.h"
#include "terminal/terminal_profile.h"
#include "terminal/terminal_settings.h"
#include "sdl/tone.h"
#include "terminal/terminal_geometry.h"

namespace tally {

// When the terminal becomes the program's: at once (tm4), or only when the
// program asks, once it knows it will draw there or read keys from it.
enum class TerminalStart { take_now, when_asked };

class TerminalDevice : public ConsoleDevice {
 public:
  // The profile is the terminal's description, read once by the program's
  // main (read_terminal_profile) and handed over whole.
  explicit TerminalDevice(TerminalStart start = TerminalStart::take_now,
                          TerminalProfile profile = read_terminal_profile());
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void present(const TextScreen& screen) override;
  void present_frame(const TextScreen& screen) override;
  InputRead read_input(int timeout_ms) override;
  bool input_pending() const override;
  int pending_key_wait_ms() const override { return escape_silence_ms; }
  void settle_input(std::deque<Text>& keys) override;
  bool input_is_terminal() const override { return input_ == InputSource::terminal; }
  bool output_is_terminal() const override { return screen_ == ScreenSink::standard_output; }
  void write_standard_output(std::string_view bytes) override;
  void bell() override;
  void sound_tone(int frequency, double seconds) override;
  void restore() override;
  bool screen_hidden() const override;

  // Raw mode on the key terminal and the screen ours from now on. In the
  // background the system stops us here until the shell brings us to the
  // foreground, as for any full-screen program.
  void take_terminal();
  // The same, but only while in the terminal's foreground: in the background
  // the terminal is left alone (no settings, no output, no reading) until a
  // continue signal finds us in the foreground.
  void take_terminal_in_foreground();
  // There is a terminal to draw on (standard output or the controlling one).
  bool has_screen_terminal() const { return screen_fd_ >= 0; }

  // A standard input that is a character device but no terminal (/dev/null)
  // gives no keys and never ends: for a program whose keys come from
  // elsewhere (raysweep's window).
  void ignore_character_device_input();

  // From now on the program draws the screen itself with send_raw; the text
  // screen is no longer presented, and every way out leaves the terminal as
  // at_end says. picture_removal, sent first on every way out (signals
  // included), takes away what an erase leaves (images a terminal keeps
  // apart from its cells); it must outlive the device, a constant.
  void show_own_picture(ScreenAtEnd at_end, std::string_view picture_removal = {});
  // The text screen stays presented, but a stop by signal leaves the terminal
  // as at_end says instead of below the 25 rows: for a program whose text
  // screen stays blank while its picture is elsewhere (raysweep's window),
  // so that a signal ends it as its own end does.
  void end_signals_as(ScreenAtEnd at_end);
  // Bytes for the screen terminal, at once, through the device's one writer.
  void send_raw(std::string_view bytes);
  // Sends the queries and reads the answers until the DA1 answer (which the
  // requests should end with) has come, or for a time long enough for a far
  // link: the answer window (query_channel.h). Keys typed meanwhile are kept
  // for read_input. An answer that comes later is dropped, never keys;
  // answers still due at the end are read and dropped before the terminal
  // is given back, also by a signal, so that none is echoed or left for the
  // shell.
  TerminalAnswers query(std::string_view requests);
  TerminalGeometry geometry() const;
  // Grows whenever what the terminal showed may be gone (a resize, a return
  // from suspension): a program drawing its own picture draws it again.
  std::uint64_t terminal_revision() const { return terminal_revision_; }
  // The terminal's description: its entry, its colours, its quirks.
  const TerminalProfile& profile() const { return profile_; }

 private:
  // Where keys come from: the terminal (decoded), a pipe or file (every
  // byte a key), or nowhere (a character device that gives none).
  enum class InputSource { terminal, pipe_or_file, ignored };
  // Where the screen goes: standard output, the controlling terminal
  // opened for it (standard output is not a terminal), or nowhere.
  enum class ScreenSink { standard_output, controlling_terminal, none };
  // Who draws the screen: the presenter from the text screen, or the
  // program itself with send_raw.
  enum class Drawing { text_screen, own_picture };
  // Whether the terminal has been given back for good.
  enum class Life { running, restored };

  void send(std::string_view bytes);
  BytesRead read_bytes(int timeout_ms);
  TerminalSize query_size() const;
  void handle_signal_events();
  // After a signal woke a wait: repaints; true when that brought the screen
  // back into view.
  bool repaint_after_signal();
  bool running() const { return life_ == Life::running; }
  // Over a slow line: output sent earlier is still on its way (the answer
  // to the request after the last frame has not come, the line's queue is
  // not empty, or a write would block).
  bool earlier_output_queued();
  // After a frame, where the terminal answers: a DA1 request, whose answer
  // tells that the terminal has taken the frame.
  void ask_when_frame_taken();
  // What the terminal has sent by now, without waiting: answers noted,
  // keys kept for read_input.
  void read_arrived_input();
  // The keys a suspend read with the answers still due, ahead of the rest.
  void take_keys_typed_while_suspending();

  TerminalProfile profile_;
  InputSource input_ = InputSource::pipe_or_file;
  ScreenSink screen_ = ScreenSink::none;
  int screen_fd_ = -1;  // where the screen goes; -1: nowhere
  Drawing drawing_ = Drawing::text_screen;
  ScreenAtEnd at_end_ = ScreenAtEnd::as_drawn;
  std::string_view picture_removal_;
  // The keys from the terminal, with the answers taken out of them.
  TerminalInput keys_;
  std::deque<Text> keys_read_early_;  // typed while a query waited for its answers
  // The queries, answered among the keys or on the screen's terminal.
  QueryChannel queries_;
  std::vector<char> read_buffer_ = std::vector<char>(64 * 1024);
  // What a suspend read as keys, handed on by read_bytes.
  std::string typed_while_suspending_;
  std::uint64_t terminal_revision_ = 0;
  // Standard error off the terminal while the screen is drawn there.
  std::optional<StandardErrorSilenced> quiet_standard_error_;
  Life life_ = Life::running;
  TerminalPresenter presenter_;
  CursorShapeExchange cursor_shape_;
  TerminalSize size_;
  const TextScreen* last_screen_ = nullptr;
  // When the next animation frame may be shown.
  std::chrono::steady_clock::time_point next_frame_{};
  // A DA1 request went out after the last frame; its answer has not come.
  bool frame_answer_due_ = false;
  std::unique_ptr<TonePlayer> tone_;
};

}  // namespace tally

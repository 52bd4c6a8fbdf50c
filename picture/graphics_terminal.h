// The narrow seam between raysweep's terminal picture and the terminal it
// draws on: take it, ask it what it can do, write bytes to it, read its size
// in cells and pixels, and its description (its profile: colours, entry,
// multiplexer, quirks), which the picture's choice judges nothing past. The
// real one sits on the console's terminal device; the tests put a terminal
// of their own in its place.
#pragma once

#include <cstdint>
#include <string_view>

#include "vt/terminal_answers.h"
#include "terminal/terminal_device.h"
#include "terminal/terminal_geometry.h"
#include "terminal/terminal_profile.h"

namespace tally {

class GraphicsTerminal {
 public:
  virtual ~GraphicsTerminal() = default;

  // Takes the terminal for the picture; false when there is none to draw on.
  virtual bool take() = 0;
  // Sends the queries (ending with DA1) and returns the answers that came.
  virtual TerminalAnswers ask(std::string_view queries) = 0;
  // From now on the picture is the program's own; every way out blanks the
  // terminal, after sending removal (a constant: it must outlive the run).
  virtual void own_picture(std::string_view removal) = 0;
  virtual void write(std::string_view bytes) = 0;
  // Size in cells and, where the terminal tells (TIOCGWINSZ), in pixels.
  virtual TerminalGeometry geometry() const = 0;
  // Grows whenever what the terminal showed may be gone (a resize, a return
  // from suspension): the picture is drawn again.
  virtual std::uint64_t terminal_revision() const = 0;
  // What the terminal is, judged once at the start (terminal_profile.h).
  virtual const TerminalProfile& profile() const = 0;
};

// The real terminal: the console's device, and its profile.
class DeviceGraphicsTerminal final : public GraphicsTerminal {
 public:
  explicit DeviceGraphicsTerminal(TerminalDevice& device) : device_(device) {}

  bool take() override;
  TerminalAnswers ask(std::string_view queries) override;
  void own_picture(std::string_view removal) override;
  void write(std::string_view bytes) override { device_.send_raw(bytes); }
  TerminalGeometry geometry() const override { return device_.geometry(); }
  std::uint64_t terminal_revision() const override { return device_.terminal_revision(); }
  const TerminalProfile& profile() const override { return device_.profile(); }

 private:
  TerminalDevice& device_;
};

}  // namespace tally

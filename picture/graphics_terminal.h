// The narrow seam between raysweep's terminal picture and the terminal it
// draws on: take it, ask it what it can do, write bytes to it, and read its
// size in cells and pixels. The real one sits on the console's terminal
// device; the tests put a terminal of their own in its place.
#pragma once

#include <cstdint>
#include <string_view>

#include "vt/terminal_answers.h"
#include "terminal/terminal_device.h"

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
  // The terminal takes 24-bit colours.
  virtual bool true_colour() const = 0;
  // Erases paint the erased cells in the current background (terminfo's
  // bce); without it they take the terminal's own background.
  virtual bool erases_in_background() const = 0;
  // Running inside tmux or GNU screen, which keep a state of their own that
  // some sequences would change.
  virtual bool inside_multiplexer() const = 0;
  // The terminal keeps one image per cell (mlterm): a later image in a cell
  // replaces the earlier one whole.
  virtual bool one_image_per_cell() const = 0;
};

// The real terminal: the console's device, and what its profile says.
class DeviceGraphicsTerminal final : public GraphicsTerminal {
 public:
  explicit DeviceGraphicsTerminal(TerminalDevice& device) : device_(device) {}

  bool take() override;
  TerminalAnswers ask(std::string_view queries) override;
  void own_picture(std::string_view removal) override;
  void write(std::string_view bytes) override { device_.send_raw(bytes); }
  TerminalGeometry geometry() const override { return device_.geometry(); }
  std::uint64_t terminal_revision() const override { return device_.terminal_revision(); }
  bool true_colour() const override {
    return device_.profile().colour_depth == ColourDepth::true_colour;
  }
  bool erases_in_background() const override {
    return device_.profile().terminfo.background_colour_erase;
  }
  bool inside_multiplexer() const override { return tally::inside_multiplexer(device_.profile()); }
  bool one_image_per_cell() const override { return device_.profile().one_image_per_cell; }

 private:
  TerminalDevice& device_;
};

}  // namespace tally

// A graphics terminal of the tests' own for raysweep's terminal picture:
// the answers it gives, its size, and everything written to it kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture/graphics_terminal.h"

namespace tally::e2e {

class FakeGraphicsTerminal final : public GraphicsTerminal {
 public:
  explicit FakeGraphicsTerminal(TerminalGeometry geometry) : geometry_(geometry) {}

  bool take() override { return present; }
  TerminalAnswers ask(std::string_view queries) override {
    asked += queries;
    return answers;
  }
  void own_picture(std::string_view picture_removal) override {
    owned = true;
    removal = picture_removal;
  }
  void write(std::string_view bytes) override {
    written += bytes;
    writes.emplace_back(bytes);
  }
  TerminalGeometry geometry() const override { return geometry_; }
  std::uint64_t terminal_revision() const override { return revision_; }
  // The profile of the facts below, as the test last set them.
  const TerminalProfile& profile() const override {
    profile_.colour_depth = colours_24_bit ? ColourDepth::true_colour : ColourDepth::ansi_16;
    profile_.terminfo.background_colour_erase = background_colour_erase;
    profile_.multiplexer = multiplexer ? Multiplexer::tmux : Multiplexer::none;
    profile_.one_image_per_cell = images_per_cell;
    return profile_;
  }

  // A resize, as the device reports it: the new size and a new revision.
  void resize(TerminalGeometry geometry) {
    geometry_ = geometry;
    ++revision_;
  }

  // What the test sets.
  bool present = true;
  TerminalAnswers answers;
  bool colours_24_bit = false;
  bool background_colour_erase = true;
  bool multiplexer = false;
  bool images_per_cell = false;
  // What the presenter did.
  std::string asked;
  bool owned = false;
  std::string_view removal;
  std::string written;
  std::vector<std::string> writes;

 private:
  TerminalGeometry geometry_;
  std::uint64_t revision_ = 0;
  mutable TerminalProfile profile_;
};

}  // namespace tally::e2e

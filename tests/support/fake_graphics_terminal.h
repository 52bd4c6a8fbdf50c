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
  bool true_colour() const override { return colours_24_bit; }
  bool erases_in_background() const override { return background_colour_erase; }
  bool inside_multiplexer() const override { return multiplexer; }
  bool one_image_per_cell() const override { return images_per_cell; }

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
};

}  // namespace tally::e2e

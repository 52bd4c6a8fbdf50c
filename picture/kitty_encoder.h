// The picture in kitty's graphics protocol (kitty, WezTerm, Konsole):
// APC G keys ; payload ST. Each frame is one image of the changed
// rectangle (24-bit pixels, deflated, base64, in chunks) placed at its
// exact pixel with the cell offsets X and Y. The images of one sweep do not
// overlap and share a z-index, a layer; a layer whose every pixel later
// images cover is deleted with one command, so the terminal holds a few
// layers at a time and nothing is ever sent twice.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vt/escape_sequences.h"
#include "vt/terminal_answers.h"
#include "picture/picture_encoder.h"

namespace tally {

namespace kitty {

namespace detail {
inline constexpr std::string_view graphics_letter = "G";
inline constexpr std::string_view query_command = "i=31,s=1,v=1,a=q,t=d,f=24;AAAA";
inline constexpr std::string_view delete_all_command = "a=d,d=A,q=2";
}  // namespace detail

// Every graphics command: APC G, its keys and payload, ST.
inline constexpr std::string_view graphics_start = esc::Joined<esc::APC, detail::graphics_letter>::text;
// A query of a 1 x 1 image, which a terminal that speaks the protocol
// answers with "OK" under the same id.
inline constexpr std::string_view query_id = "31";
inline constexpr std::string_view query =
    esc::Joined<graphics_start, detail::query_command, esc::ST>::text;
// Every image of ours, placements and data, gone; no answer.
inline constexpr std::string_view delete_all =
    esc::Joined<graphics_start, detail::delete_all_command, esc::ST>::text;

// The terminal answered the query above with "OK".
bool query_answered(const TerminalAnswers& answers);

// Where an image is placed: the cell (from 0) and the pixel in it.
struct Placement {
  int column = 0, row = 0;
  int x_offset = 0, y_offset = 0;
};

// The deflate stream images are packed with, kept from image to image: a
// new one costs more than the packing of a frame.
class Deflater {
 public:
  Deflater();
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  // For a picture of so many pixels: the level to pack its images at.
  void suit_picture(std::int64_t pixels);
  // Packs the bytes (finish: the image's last), handing out what is packed.
  void pack(const unsigned char* data, std::size_t length, bool finish,
            const std::function<void(const unsigned char*, std::size_t)>& packed);

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

// An image of width x height pixels whose rows row_at renders (colour
// numbers into a buffer of width, which holds the row before), placed at the cursor's cell plus the
// offsets without moving the cursor, on the layer z; the terminal sends no
// answer.
void append_image(std::string& out, int width, int height, const Placement& placement, int z_index,
                  const std::function<void(int y, std::uint8_t* row)>& row_at, Deflater& deflater);
// The placements on layer z and their data gone.
void append_layer_deletion(std::string& out, int z_index);

}  // namespace kitty

class KittyEncoder final : public PictureEncoder {
 public:
  explicit KittyEncoder(const TerminalAnswers& answers) : answers_(answers) {}

  CanvasLayout lay_out(const TerminalGeometry& geometry) override;
  std::string_view removal() const override { return kitty::delete_all; }
  void erased() override { layers_.clear(); }
  void draw(const CanvasChange& change, std::string& out) override;

  // Layers the terminal holds now (for the tests).
  std::size_t layers_shown() const { return layers_.size(); }

 private:
  struct Layer {
    int z_index = 0;
    std::vector<PixelArea> images;
    std::vector<PixelArea> uncovered;  // what of its images no later image covers
  };
  TerminalAnswers answers_;
  ImageCanvas canvas_;
  std::vector<Layer> layers_;  // oldest first
  int next_z_index_ = 1;
  kitty::Deflater deflater_;
};

}  // namespace tally

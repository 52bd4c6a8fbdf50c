#include "picture/kitty_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <functional>

#include "vt/escape_sequences.h"
#include "console/pc_colours.h"

namespace tally {

namespace kitty {

namespace {

// The protocol's largest chunk of base64 data per escape code.
constexpr std::size_t chunk_size = 4096;

constexpr char base64_digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Deflated bytes in, base64 out in chunks of the protocol's size, each in
// its own escape code: the first carries the image's keys, every one
// but the last says more follow (m=1).
class ChunkWriter {
 public:
  ChunkWriter(std::string& out, std::string keys) : out_(out), keys_(std::move(keys)) {}

  void add(const unsigned char* data, std::size_t length) {
    for (std::size_t at = 0; at < length; ++at) {
      triple_[filled_++] = data[at];
      if (filled_ == 3) {
        append_triple();
        if (chunk_.size() == chunk_size) {
          pending_.push_back(std::move(chunk_));
          chunk_.clear();
          flush_all_but_last();
        }
      }
    }
  }

  void finish() {
    if (filled_ > 0) {
      const unsigned value = unsigned{triple_[0]} << 16 | (filled_ > 1 ? unsigned{triple_[1]} << 8 : 0u);
      chunk_ += base64_digits[(value >> 18) & 63];
      chunk_ += base64_digits[(value >> 12) & 63];
      chunk_ += filled_ > 1 ? base64_digits[(value >> 6) & 63] : '=';
      chunk_ += '=';
      filled_ = 0;
    }
    if (!chunk_.empty() || pending_.empty()) pending_.push_back(std::move(chunk_));
    for (std::size_t at = 0; at < pending_.size(); ++at) write_chunk(pending_[at], at + 1 == pending_.size());
    pending_.clear();
  }

 private:
  void append_triple() {
    const unsigned value = unsigned{triple_[0]} << 16 | unsigned{triple_[1]} << 8 | triple_[2];
    for (int shift = 18; shift >= 0; shift -= 6) chunk_ += base64_digits[(value >> shift) & 63];
    filled_ = 0;
  }
  // A full chunk goes out once the next has begun: only then is it known
  // not to be the last.
  void flush_all_but_last() {
    while (pending_.size() > 1) {
      write_chunk(pending_.front(), false);
      pending_.erase(pending_.begin());
    }
  }
  void write_chunk(const std::string& data, bool last) {
    out_ += graphics_start;
    if (first_) {
      out_ += keys_;
      out_ += ',';
      first_ = false;
    }
    out_ += last ? "m=0;" : "m=1;";
    out_ += data;
    out_ += esc::ST;
  }

  std::string& out_;
  std::string keys_;
  bool first_ = true;
  std::array<unsigned char, 3> triple_{};
  int filled_ = 0;
  std::string chunk_;
  std::vector<std::string> pending_;
};

void append_key(std::string& out, char key, int value) {
  if (!out.empty()) out += ',';
  out += key;
  out += '=';
  esc::append_number(out, value);
}

// The rectangles of area that cut does not cover (at most four).
void subtract(const PixelArea& area, const PixelArea& cut, std::vector<PixelArea>& pieces) {
  const int left = std::max(area.x, cut.x);
  const int top = std::max(area.y, cut.y);
  const int right = std::min(area.x + area.width, cut.x + cut.width);
  const int bottom = std::min(area.y + area.height, cut.y + cut.height);
  if (left >= right || top >= bottom) {
    pieces.push_back(area);
    return;
  }
  auto add = [&](int x, int y, int width, int height) {
    if (width > 0 && height > 0) pieces.push_back({x, y, width, height});
  };
  add(area.x, area.y, area.width, top - area.y);                             // above
  add(area.x, bottom, area.width, area.y + area.height - bottom);            // below
  add(area.x, top, left - area.x, bottom - top);                             // left
  add(right, top, area.x + area.width - right, bottom - top);                // right
}

bool overlap(const PixelArea& a, const PixelArea& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

bool query_answered(const TerminalAnswers& answers) {
  for (const std::string& command : answers.application_program_commands) {
    // G keys ; message: ours has i=31 among its keys and the message OK.
    if (!command.starts_with('G')) continue;
    const std::string_view body = std::string_view(command).substr(1);
    const std::size_t semicolon = body.find(';');
    if (semicolon == std::string_view::npos || body.substr(semicolon + 1) != "OK") continue;
    const std::string_view keys = body.substr(0, semicolon);
    for (std::size_t at = 0; at <= keys.size();) {
      const std::size_t comma = std::min(keys.find(',', at), keys.size());
      if (keys.substr(at, comma - at) == std::string("i=") + std::string(query_id)) return true;
      at = comma + 1;
    }
  }
  return false;
}

// Level 4 and up find the long runs of one colour at a quarter of the
// bytes level 1 takes, at three times its time: worth it for the picture of
// a usual terminal (1280 x 960 at 200 x 60 cells), not for one thousands of
// pixels wide, whose sweeps would take a tenth of a core to pack.
constexpr int small_picture_level = 4;
constexpr int large_picture_level = 1;
constexpr std::int64_t large_picture_pixels = 4'000'000;

struct Deflater::Stream {
  z_stream stream{};
  bool ready = false;
  int level = small_picture_level;
  std::array<unsigned char, 16384> packed;  // no need to clear: written before read
};

Deflater::Deflater() : stream_(std::make_unique<Stream>()) {
  // Filtered is the fastest strategy at these levels here.
  stream_->ready =
      deflateInit2(&stream_->stream, small_picture_level, Z_DEFLATED, 15, 8, Z_FILTERED) == Z_OK;
}

void Deflater::suit_picture(std::int64_t pixels) {
  const int level = pixels > large_picture_pixels ? large_picture_level : small_picture_level;
  if (!stream_->ready || level == stream_->level) return;
  // Nothing is pending between images: the change takes effect at once.
  if (deflateParams(&stream_->stream, level, Z_FILTERED) == Z_OK) stream_->level = level;
}

Deflater::~Deflater() {
  if (stream_->ready) deflateEnd(&stream_->stream);
}

void Deflater::pack(const unsigned char* data, std::size_t length, bool finish,
                    const std::function<void(const unsigned char*, std::size_t)>& packed) {
  if (!stream_->ready) return;
  z_stream& stream = stream_->stream;
  std::array<unsigned char, 16384>& buffer = stream_->packed;
  stream.next_in = const_cast<unsigned char*>(data);
  stream.avail_in = static_cast<uInt>(length);
  const int flush = finish ? Z_FINISH : Z_NO_FLUSH;
  do {
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    deflate(&stream, flush);
    packed(buffer.data(), buffer.size() - stream.avail_out);
  } while (stream.avail_out == 0);
  if (finish) deflateReset(&stream);
}

void append_image(std::string& out, int width, int height, const Placement& placement, int z_index,
                  const std::function<void(int y, std::uint8_t* row)>& row_at, Deflater& deflater) {
  std::string keys = "a=T,f=24,o=z,q=2,C=1";
  append_key(keys, 's', width);
  append_key(keys, 'v', height);
  if (placement.x_offset > 0) append_key(keys, 'X', placement.x_offset);
  if (placement.y_offset > 0) append_key(keys, 'Y', placement.y_offset);
  append_key(keys, 'z', z_index);
  esc::CUP(out, placement.row + 1, placement.column + 1);
  ChunkWriter chunks(out, std::move(keys));

  std::vector<std::uint8_t> colours(static_cast<std::size_t>(width));
  std::vector<std::uint8_t> converted(static_cast<std::size_t>(width), kept_unit);
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * 3);
  const auto add = [&](const unsigned char* data, std::size_t length) { chunks.add(data, length); };
  for (int y = 0; y < height; ++y) {
    row_at(y, colours.data());
    // A scaled picture repeats its rows: one converted already is not again.
    if (colours == converted) {
      deflater.pack(rgb.data(), rgb.size(), y + 1 == height, add);
      continue;
    }
    converted = colours;
    for (std::size_t x = 0; x < colours.size(); ++x) {
      const Rgb& value = pc_palette[colours[x]];
      rgb[3 * x] = value.red;
      rgb[3 * x + 1] = value.green;
      rgb[3 * x + 2] = value.blue;
    }
    deflater.pack(rgb.data(), rgb.size(), y + 1 == height, add);
  }
  if (height <= 0) deflater.pack(nullptr, 0, true, add);
  chunks.finish();
}

void append_layer_deletion(std::string& out, int z_index) {
  out += graphics_start;
  out += "a=d,d=Z,q=2";
  std::string keys;
  append_key(keys, 'z', z_index);
  out += ',';
  out += keys;
  out += esc::ST;
}

}  // namespace kitty

CanvasLayout KittyEncoder::lay_out(const TerminalGeometry& geometry) {
  canvas_ = image_canvas(geometry, answers_, geometry.rows, 0, 0);
  const PixelArea picture = fit_picture(canvas_.width, canvas_.height);
  deflater_.suit_picture(static_cast<std::int64_t>(picture.width) * picture.height);
  return {canvas_.width, canvas_.height, 1, 1};
}

void KittyEncoder::draw(const CanvasChange& change, std::string& out) {
  const PixelArea& area = change.area();
  if (area.empty()) return;
  // What the image covers of the layers below it; a layer covered whole goes.
  const int newest = layers_.empty() ? 0 : layers_.back().z_index;
  std::vector<PixelArea> pieces;
  for (auto layer = layers_.begin(); layer != layers_.end();) {
    pieces.clear();
    for (const PixelArea& piece : layer->uncovered) kitty::subtract(piece, area, pieces);
    layer->uncovered.swap(pieces);
    if (layer->uncovered.empty()) {
      kitty::append_layer_deletion(out, layer->z_index);
      layer = layers_.erase(layer);
    } else {
      ++layer;
    }
  }
  // The image joins the newest layer while it overlaps none of its images
  // (same z-index, no order among them); else it begins a layer above.
  const bool joins_newest =
      !layers_.empty() && layers_.back().z_index == newest &&
      std::none_of(layers_.back().images.begin(), layers_.back().images.end(),
                   [&](const PixelArea& image) { return kitty::overlap(image, area); });
  if (!joins_newest) layers_.push_back({next_z_index_++, {}, {}});
  layers_.back().images.push_back(area);
  layers_.back().uncovered.push_back(area);

  const int x = canvas_.x + area.x;
  const int y = canvas_.y + area.y;
  const kitty::Placement placement{x / canvas_.cell.width, y / canvas_.cell.height,
                                   x % canvas_.cell.width, y % canvas_.cell.height};
  kitty::append_image(out, area.width, area.height, placement, layers_.back().z_index,
                      [&, source = -2](int row, std::uint8_t* colours) mutable {
                        // The buffer still holds the row before: the same model row is not
                        // rendered again.
                        if (change.source_row(area.y + row) == source) return;
                        source = change.source_row(area.y + row);
                        change.row(area.y + row, colours);
                      },
                      deflater_);
}

}  // namespace tally

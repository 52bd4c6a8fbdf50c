// The numbers of numeric/ and of tm4's result screens for a reproducible
// stream of random operands and entries, summed up as digests: built
// natively (the x87's long double) and for WebAssembly (the software
// Extended), the two must print the same lines. tests/digits/run.sh compares
// them.
//
//   digits_probe operations FIRST COUNT SEED
//       one line per operation: its name, the cases, the digest of the
//       display texts and the digest of the evaluation results' bits
//   digits_probe screens FIRST COUNT SEED CHUNK
//       one line per CHUNK entries: the digest of the entry, the status line
//       and the work area after each result screen
//   digits_probe about
//       the evaluation type (x87 or extended) and the machine's long double
//   digits_probe show-operation NAME FIRST COUNT SEED
//   digits_probe show-screens FIRST COUNT SEED
//       every case in full, to find what differed
// Cases are numbered, each drawn from its own number and the seed, so that
// a long run can be split into ranges run side by side.
#include <cfloat>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/stop.h"
#include "console/console.h"
#include "tests/support/memory_device.h"
#include "numeric/arithmetic.h"
#include "numeric/extended.h"
#include "numeric/number_format.h"
#include "numeric/number_parse.h"
#include "tool/tool.h"
#include "tests/support/x87_fields.h"

namespace tally {
namespace {

// The same stream on every platform: splitmix64 of a case's own key, so that
// any case can be regenerated alone.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

class CaseRandom {
 public:
  CaseRandom(std::uint64_t seed, std::uint64_t stream, std::uint64_t index)
      : state_(mix(seed ^ mix(stream ^ mix(index)))) {}
  std::uint64_t next() { return state_ = mix(state_); }
  std::uint64_t below(std::uint64_t n) { return next() % n; }

 private:
  std::uint64_t state_;
};

std::uint64_t name_key(std::string_view name) {
  std::uint64_t hash = 1469598103934665603u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash;
}

// FNV-1a over everything added.
class Digest {
 public:
  void add(std::string_view bytes) {
    for (const char c : bytes) hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 1099511628211u;
    hash_ = (hash_ ^ 0xFF) * 1099511628211u;  // a separator, so that "ab"+"c" differs from "a"+"bc"
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 1469598103934665603u;
};

// A single as the programs hold them: from its bits, often anywhere in the
// range, mostly at the magnitudes people type, sometimes whole or half-way.
float random_single(CaseRandom& random) {
  const auto bits = static_cast<std::uint32_t>(random.next());
  const std::uint32_t sign = bits & 0x80000000u;
  std::uint32_t pattern = 0;
  switch (random.below(8)) {
    case 0:  // any finite single, denormals included
      pattern = bits & 0x7FFFFFFFu;
      if ((pattern >> 23) == 0xFF) pattern &= 0x7F7FFFFFu;
      break;
    case 1: {  // a whole number or a half
      const auto halves = static_cast<std::int32_t>(random.below(280000)) - 140000;
      return static_cast<float>(halves) / 2;
    }
    case 2: {  // near the limits of the screens' ranges: 2^15, 2^16, 2^31, pi/2
      const float anchors[] = {32767.5f, 65535.0f, 2147483648.0f, 1.5707964f, 88.02969f, 1.0f, 90000000.0f};
      float v = anchors[random.below(std::size(anchors))];
      std::memcpy(&pattern, &v, 4);
      pattern += static_cast<std::uint32_t>(random.below(64)) - 32;
      break;
    }
    default: {  // exponents from 2^-30 to 2^40
      const auto exponent = static_cast<std::uint32_t>(127 - 30 + random.below(71));
      pattern = (exponent << 23) | (bits & 0x7FFFFFu);
      break;
    }
  }
  pattern |= sign;
  float v;
  std::memcpy(&v, &pattern, 4);
  return v;
}

std::string hex(std::uint64_t v) {
  char text[20];
  std::snprintf(text, sizeof text, "%016" PRIX64, v);
  return text;
}

// The evaluation format's bits, sign and exponent then significand.
std::string bits_of(const X87Fields& fields) {
  return hex((std::uint64_t{fields.negative} << 15) | fields.biased_exponent) + ":" + hex(fields.significand);
}
[[maybe_unused]] std::string bits_of(Extended v) {
  return bits_of(X87Fields{v.negative(), v.biased_exponent(), v.significand()});
}
[[maybe_unused]] std::string bits_of(long double v) { return bits_of(x87_fields_of(v)); }

std::string stop_text(const ProgramStop& stop) {
  return "stop " + std::to_string(stop.error_number) + " " + stop.address;
}

// One operation's case: what it shows, and the bits of its result.
struct Outcome {
  std::string text;
  std::string bits;
};

using Operation = std::function<Outcome(CaseRandom&)>;

Outcome shown(Evaluation v) {
  Outcome outcome;
  outcome.bits = bits_of(v);
  try {
    outcome.text = format_number(to_single(v));
  } catch (const ProgramStop& stop) {
    outcome.text = stop_text(stop);
  }
  return outcome;
}

template <typename Function>
Outcome guarded(Function function) {
  try {
    return function();
  } catch (const ProgramStop& stop) {
    return {stop_text(stop), "-"};
  }
}

// The tool's own pi_value, as its start sets it.
float tool_pi_value() {
  static const float pi_value = [] {
    MemoryDevice device;
    Console console(device, "TM4     ");
    Tool tool(console);
    start_tool(tool);
    return tool.pi_value;
  }();
  return pi_value;
}

struct NamedOperation {
  const char* name;
  Operation operation;
};

std::vector<NamedOperation> operations() {
  const auto unary = [](Evaluation (*function)(Evaluation)) {
    return [function](CaseRandom& random) {
      const Evaluation x = random_single(random);
      return guarded([&] { return shown(function(x)); });
    };
  };
  return {
      {"add", [](CaseRandom& r) { const Evaluation a = random_single(r), b = random_single(r); return shown(a + b); }},
      {"subtract", [](CaseRandom& r) { const Evaluation a = random_single(r), b = random_single(r); return shown(a - b); }},
      {"multiply", [](CaseRandom& r) { const Evaluation a = random_single(r), b = random_single(r); return shown(a * b); }},
      {"divide",
       [](CaseRandom& r) {
         const Evaluation a = random_single(r);
         Evaluation b = random_single(r);
         if (b == 0) b = 1;
         return shown(a / b);
       }},
      {"square_root", unary([](Evaluation x) { return square_root(absolute_value(x)); })},
      {"floor_to_whole", unary([](Evaluation x) { return floor_to_whole(x); })},
      {"to_int16",
       [](CaseRandom& r) {
         const Evaluation x = random_single(r);
         return guarded([&] { return Outcome{format_integer(to_int16(x)), "-"}; });
       }},
      {"to_int32",
       [](CaseRandom& r) {
         const Evaluation x = random_single(r);
         return guarded([&] {
           const std::int32_t n = to_int32(x);
           return Outcome{to_hex_text(n) + " " + to_octal_text(n), "-"};
         });
       }},
      {"sine", unary([](Evaluation x) { return sine(x); })},
      {"cosine", unary([](Evaluation x) { return cosine(x); })},
      {"tangent", unary([](Evaluation x) { return tangent(x); })},
      {"arctangent", unary([](Evaluation x) { return arctangent(x); })},
      {"natural_log", unary([](Evaluation x) { return natural_log(absolute_value(x)); })},
      {"exponential", unary([](Evaluation x) { return exponential(x); })},
      {"power",
       [](CaseRandom& r) {
         const Evaluation x = random_single(r);
         const int n = 2 + static_cast<int>(r.below(4));
         return shown(power(x, n));
       }},
      {"degrees",
       [](CaseRandom& r) {
         // As the Trig screen's degree lines: f(x) x pi_value / 180, rounded once.
         const Evaluation x = random_single(r);
         return guarded([&] { return shown(sine(x) * tool_pi_value() / 180); });
       }},
      {"format_number",
       [](CaseRandom& r) {
         const float x = random_single(r);
         return Outcome{format_number(x), "-"};
       }},
  };
}

// A number as people type it at the entry: decimals with a point and an
// exponent, whole numbers, hexadecimal and octal.
std::string random_entry(CaseRandom& random) {
  std::string text;
  const auto digits = [&](int count) {
    for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + random.below(10)));
  };
  switch (random.below(10)) {
    case 0: {
      const bool hexadecimal = random.below(2) != 0;
      text = hexadecimal ? "&H" : "&O";
      for (int i = 0, n = 1 + static_cast<int>(random.below(6)); i < n; ++i)
        text.push_back("0123456789ABCDEF"[random.below(hexadecimal ? 16 : 8)]);
      return text;
    }
    case 1:  // a whole number in or near the Bases and Rounded ranges
      if (random.below(3) == 0) text.push_back('-');
      text += std::to_string(random.below(70000));
      if (random.below(3) == 0) text += ".5";
      return text;
    default:
      break;
  }
  if (random.below(3) == 0) text.push_back('-');
  const int before = static_cast<int>(random.below(10));
  const int after = static_cast<int>(random.below(9));
  digits(before);
  if (after > 0 || before == 0) {
    text.push_back('.');
    digits(after == 0 ? 1 : after);
  }
  if (random.below(3) == 0) {
    text.push_back('E');
    text.push_back(random.below(2) != 0 ? '-' : '+');
    text += std::to_string(random.below(42));
  }
  return text;
}

// What tm4 shows for an entry: the status line after the entry, then the
// work area after each result screen; a stop in a screen is shown as the
// stop and the next screen starts afresh.
std::string screens_for(const std::string& entry) {
  std::string shown;
  MemoryDevice device;
  Console console(device, "TM4     ");
  Tool tool(console);
  start_tool(tool);
  device.type(entry + "\r");
  try {
    enter_number(tool);
  } catch (const ProgramStop& stop) {
    return "entry " + stop_text(stop);
  } catch (const ScriptExhausted&) {
    return "entry asks again";
  }
  shown += console.screen().row_text(23);
  shown += '\n';
  using Screen = void (*)(Tool&);
  const Screen screens[] = {show_algebra_screen, show_bases_screen, show_roots_screen, show_trig_screen};
  for (const Screen screen : screens) {
    try {
      screen(tool);
    } catch (const ProgramStop& stop) {
      shown += stop_text(stop) + "\n";
    }
    for (int row = 6; row <= 19; ++row) {
      shown += console.screen().row_text(row, 5, 74);
      shown += '\n';
    }
  }
  return shown;
}

// What evaluates here, for the comparison and for the table of
// architectures: the type and the long double the compiler has.
int about() {
  std::printf("evaluation %s\n", std::is_same_v<Evaluation, long double> ? "x87" : "extended");
  std::printf("long_double digits %d max_exponent %d bytes %zu\n", LDBL_MANT_DIG, LDBL_MAX_EXP, sizeof(long double));
  const std::uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  std::printf("byte_order %s\n", first == 1 ? "little-endian" : "big-endian");
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: digits_probe operations FIRST COUNT SEED | screens FIRST COUNT SEED CHUNK |\n"
               "       show-operation NAME FIRST COUNT SEED | show-screens FIRST COUNT SEED | about\n");
  return 2;
}

std::uint64_t number(const char* text) { return std::strtoull(text, nullptr, 10); }

int run_operations(std::uint64_t first, std::uint64_t count, std::uint64_t seed) {
  for (const NamedOperation& op : operations()) {
    Digest texts, bits;
    for (std::uint64_t i = first; i < first + count; ++i) {
      CaseRandom random(seed, name_key(op.name), i);
      const Outcome outcome = op.operation(random);
      texts.add(outcome.text);
      bits.add(outcome.bits);
    }
    std::printf("%s %" PRIu64 "-%" PRIu64 " %s %s\n", op.name, first, first + count, hex(texts.value()).c_str(),
                hex(bits.value()).c_str());
    std::fflush(stdout);
  }
  return 0;
}

int show_operation(std::string_view name, std::uint64_t first, std::uint64_t count, std::uint64_t seed) {
  for (const NamedOperation& op : operations()) {
    if (name != op.name) continue;
    for (std::uint64_t i = first; i < first + count; ++i) {
      CaseRandom random(seed, name_key(op.name), i);
      const Outcome outcome = op.operation(random);
      std::printf("%s %" PRIu64 " [%s] %s\n", op.name, i, outcome.text.c_str(), outcome.bits.c_str());
    }
    return 0;
  }
  return usage();
}

constexpr std::uint64_t screens_stream = 0x5C4EE45;

int run_screens(std::uint64_t first, std::uint64_t count, std::uint64_t seed, std::uint64_t chunk) {
  if (chunk == 0) return usage();
  for (std::uint64_t start = first; start < first + count; start += chunk) {
    Digest digest;
    const std::uint64_t end = start + chunk < first + count ? start + chunk : first + count;
    for (std::uint64_t i = start; i < end; ++i) {
      CaseRandom random(seed, screens_stream, i);
      const std::string entry = random_entry(random);
      digest.add(entry);
      digest.add(screens_for(entry));
    }
    std::printf("screens %" PRIu64 "-%" PRIu64 " %s\n", start, end, hex(digest.value()).c_str());
    std::fflush(stdout);
  }
  return 0;
}

int show_screens(std::uint64_t first, std::uint64_t count, std::uint64_t seed) {
  for (std::uint64_t i = first; i < first + count; ++i) {
    CaseRandom random(seed, screens_stream, i);
    const std::string entry = random_entry(random);
    std::printf("entry %" PRIu64 " [%s]\n%s", i, entry.c_str(), screens_for(entry).c_str());
  }
  return 0;
}

}  // namespace
}  // namespace tally

int main(int argc, char** argv) {
  using namespace tally;
  if (argc < 2) return usage();
  const std::string_view mode = argv[1];
  if (mode == "about" && argc == 2) return about();
  if (mode == "operations" && argc == 5) return run_operations(number(argv[2]), number(argv[3]), number(argv[4]));
  if (mode == "screens" && argc == 6)
    return run_screens(number(argv[2]), number(argv[3]), number(argv[4]), number(argv[5]));
  if (mode == "show-operation" && argc == 6)
    return show_operation(argv[2], number(argv[3]), number(argv[4]), number(argv[5]));
  if (mode == "show-screens" && argc == 5) return show_screens(number(argv[2]), number(argv[3]), number(argv[4]));
  return usage();
}

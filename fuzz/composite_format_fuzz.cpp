// Feeds arbitrary composite format texts to the formatter, over arguments of every kind (numbers
// taken from the input's tail): it must never crash, a malformed format must come back exactly
// as it was given, and a placeholder can only add a bounded amount of text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "brambleworks/core/composite_format.h"

using namespace Brambleworks::Common;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // "format\0tail": the tail's bytes become the numeric arguments.
  std::size_t split = input.find('\0');
  std::string_view format = input.substr(0, split);
  std::string_view tail = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  std::uint8_t bytes[16] = {};
  // An empty tail may have no storage at all: memcpy must not see its null pointer.
  if (!tail.empty()) std::memcpy(bytes, tail.data(), tail.size() < sizeof bytes ? tail.size() : sizeof bytes);
  double d;
  float f;
  long long i;
  std::memcpy(&d, bytes, sizeof d);
  std::memcpy(&f, bytes + 8, sizeof f);
  std::memcpy(&i, bytes + 4, sizeof i);
  const FormatArg args[] = {
      FormatArg(d),    FormatArg(f),     FormatArg(i),     FormatArg(static_cast<unsigned long long>(i)),
      FormatArg(tail), FormatArg(true),  FormatArg(),      FormatArg('x'),
      FormatArg(-0.0), FormatArg(1e300), FormatArg(5e-324)};
  auto formatted = TryCompositeFormat(format, args);
  std::string text = CompositeFormat(format, args);
  if (!formatted && text != format) std::abort();
  if (formatted && *formatted != text) std::abort();
  // Each placeholder takes at least three bytes of the format and adds at most one padded value.
  std::size_t bound = format.size() + (format.size() / 3 + 1) * (kMaxFormatWidth + 400 + tail.size());
  if (text.size() > bound) std::abort();
  return 0;
}

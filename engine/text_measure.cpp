/*
 * Keeps one measurer and its factory for the whole process in a function-local static, and builds
 * the measurer on demand.
 */
#include "engine/text_measure.h"

namespace skimlark {

namespace {

struct MeasurerSlot {
  TextMeasurerFactory factory = nullptr;
  std::unique_ptr<TextMeasurer> measurer;
  bool tried = false;
};

MeasurerSlot& slot() {
  static MeasurerSlot s;
  return s;
}

}  // namespace

void set_text_measurer_factory(TextMeasurerFactory factory) {
  MeasurerSlot& s = slot();
  s.factory = factory;
  s.measurer.reset();
  s.tried = false;
}

TextMeasurer* text_measurer() {
  MeasurerSlot& s = slot();
  if (!s.tried && s.factory) {
    // Set before the call, so a factory that gave null is not run again until it is replaced.
    s.tried = true;
    s.measurer = s.factory();
  }
  return s.measurer.get();
}

}  // namespace skimlark

/*
 * Finds text and buttons that are badly placed on the canvas: text larger than its box, elements
 * past a canvas edge, and unrelated elements that overlap. One pass over the scene's shown objects
 * measures the texts, reports box problems at once, and collects elements and press-blocking
 * images. Covered elements are marked only after that pass, since a cover comes later in drawing
 * order than what it hides. The off-canvas and overlap checks then run on the finished lists.
 */
#include "engine/internal/layout_check.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/text_measure.h"
#include "engine/widgets.h"

namespace skimlark {

namespace {

// Slack in canvas units, so that rounding is not reported: text 100.5 wide passes in a box 100
// wide, 100.6 does not.
constexpr float kTolerance = 0.5f;

// A shown text or button: what the overlap and canvas checks compare.
struct Element {
  const Object* object;
  PixelRect rect;
  std::string text;
  std::size_t order = 0;  // position in drawing order
  bool covered = false;   // under a screen drawn above it
};

// A shown image that takes presses (a screen's background): what it covers cannot be seen or
// pressed, so nothing under it overlaps anything.
struct Cover {
  const Object* object;
  PixelRect rect;
  std::size_t order;
};

// True even when `a` sticks out of `b` by up to the tolerance on each side.
bool inside(const PixelRect& a, const PixelRect& b) {
  return a.x >= b.x - kTolerance && a.y >= b.y - kTolerance && a.x + a.w <= b.x + b.w + kTolerance &&
         a.y + a.h <= b.y + b.h + kTolerance;
}

bool ancestor_of(const Object* ancestor, const Object* object) {
  for (const Object* o = object; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

bool related(const Object* a, const Object* b) {
  for (const Object* o = a; o; o = o->parent())
    if (o == b) return true;
  for (const Object* o = b; o; o = o->parent())
    if (o == a) return true;
  return false;
}

// The box a text on `object` must fit: the nearest shown button on it or its parents (the text
// is its caption), else a shown image on the object itself.
std::optional<PixelRect> box_of(const Object& object, const Layout& layout) {
  // The walk starts at the object itself, so its own button wins over a parent's, and any button
  // wins over the image. A parent's image is not considered.
  for (const Object* o = &object; o; o = o->parent())
    if (const auto* button = o->get_component<Button>(); button && button->is_active_and_enabled())
      return layout.ui_rect(o->world_position(), button->size * world_scale(*o));
  if (const auto* image = object.get_component<Image>(); image && image->is_active_and_enabled())
    return layout.ui_rect(object.world_position(), image->size * world_scale(object));
  return std::nullopt;
}

void check_text(const Object& object, const std::string& text, std::string_view font, float font_size,
                const Layout& layout, TextMeasurer& measurer, std::vector<Element>& elements,
                std::vector<LayoutProblem>& problems) {
  // Empty text adds no element, so it can neither overlap nor be off the canvas.
  if (text.empty()) return;
  const Vec3 scale = world_scale(object);
  // A mirrored object has a negative scale; the absolute value keeps the measuring scale positive.
  TextSize size = measurer.measure(text, font, font_size, std::fabs(scale.y));
  float cx, cy;
  layout.ui_to_canvas(object.world_position(), cx, cy);
  // The text is centred on the object's position: centre 100 and width 40 give a rect from 80 to
  // 120.
  PixelRect rect{cx - size.width * 0.5f, cy - size.height * 0.5f, size.width, size.height};
  if (std::optional<PixelRect> box = box_of(object, layout)) {
    if (size.width - box->w > kTolerance)
      problems.push_back({object.path(), LayoutProblem::Kind::TooWide, text, size.width - box->w, {}, rect});
    if (size.height - box->h > kTolerance)
      problems.push_back({object.path(), LayoutProblem::Kind::TooTall, text, size.height - box->h, {}, rect});
  }
  elements.push_back({&object, rect, text});
}

}  // namespace

const char* layout_problem_kind_name(LayoutProblem::Kind kind) {
  switch (kind) {
    case LayoutProblem::Kind::TooWide:
      return "too-wide";
    case LayoutProblem::Kind::TooTall:
      return "too-tall";
    case LayoutProblem::Kind::OffCanvas:
      return "off-canvas";
    case LayoutProblem::Kind::Overlap:
      // Falls to the shared return, which also gives a value outside the enum a name.
      break;
  }
  return "overlap";
}

std::vector<LayoutProblem> check_layout(const Scene& scene, const Layout& layout, TextMeasurer& measurer) {
  std::vector<LayoutProblem> problems;
  std::vector<Element> elements;
  std::vector<Cover> covers;
  std::size_t order = 0;
  for (const Object* object : scene.objects()) {
    if (object->is_template() || !object->active_in_hierarchy()) continue;
    // Marks where this object's elements begin, so that the loop below can number whatever the
    // calls in between added.
    const std::size_t first = elements.size();
    ++order;
    if (const auto* label = object->get_component<Label>(); label && label->is_active_and_enabled())
      check_text(*object, label->text, {}, label->font_size, layout, measurer, elements, problems);
    if (const auto* rich = object->get_component<RichLabel>(); rich && rich->is_active_and_enabled())
      check_text(*object, rich->text, rich->font.name, rich->font_size, layout, measurer, elements, problems);
    if (const auto* button = object->get_component<Button>(); button && button->is_active_and_enabled())
      elements.push_back(
          {object, layout.ui_rect(object->world_position(), button->size * world_scale(*object)), {}});
    for (std::size_t i = first; i < elements.size(); ++i) elements[i].order = order;
    if (const auto* image = object->get_component<Image>();
        image && image->is_active_and_enabled() && image->blocks_presses)
      covers.push_back(
          {object, layout.ui_rect(object->world_position(), image->size * world_scale(*object)), order});
  }
  // The strict comparison keeps an image from covering a text or button on its own object. An
  // ancestor's image is the background of its children, so it does not cover them either.
  for (Element& e : elements)
    for (const Cover& c : covers)
      if (c.order > e.order && !ancestor_of(c.object, e.object) && inside(e.rect, c.rect)) e.covered = true;

  for (const Element& e : elements) {
    // The largest overrun of the four edges, negative when the rect is well inside: x = -3 gives
    // 3. Covered elements are checked here too.
    float past = std::max({-e.rect.x, -e.rect.y, e.rect.x + e.rect.w - layout.canvas_width,
                           e.rect.y + e.rect.h - layout.canvas_height});
    if (past > kTolerance)
      problems.push_back({e.object->path(), LayoutProblem::Kind::OffCanvas, e.text, past, {}, e.rect});
  }
  // Each pair is visited once, and the problem is filed under the later element, with the earlier
  // one's path as the other party.
  for (std::size_t i = 0; i < elements.size(); ++i)
    for (std::size_t j = i + 1; j < elements.size(); ++j) {
      const Element& a = elements[i];
      const Element& b = elements[j];
      // A caption on its button, or anything inside a parent, is laid over it on purpose.
      if (related(a.object, b.object) || a.covered || b.covered) continue;
      // Length of the shared span, negative when there is a gap: 0 to 10 and 8 to 20 share 2. Both
      // axes must exceed the tolerance, so elements that merely touch pass.
      float w = std::min(a.rect.x + a.rect.w, b.rect.x + b.rect.w) - std::max(a.rect.x, b.rect.x);
      float h = std::min(a.rect.y + a.rect.h, b.rect.y + b.rect.h) - std::max(a.rect.y, b.rect.y);
      if (w > kTolerance && h > kTolerance)
        problems.push_back({b.object->path(), LayoutProblem::Kind::Overlap, b.text, std::min(w, h),
                            a.object->path(), b.rect});
    }
  return problems;
}

}  // namespace skimlark

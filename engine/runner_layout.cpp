/*
 * Gathers text-fit problems on request and hands them over at the next dump. The command measures
 * the scene as it stands when its line runs and appends the findings to a list shared with the
 * dump section. Checks add up until a dump, so a problem that two checks find is listed twice.
 */
#include "engine/runner_layout.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

#include "engine/canvas.h"
#include "engine/internal/layout_check.h"
#include "engine/text_measure.h"

namespace skimlark {

void add_layout_commands(Runner& runner) {
  // Both lambdas share ownership of the list, so it outlives this call.
  auto found = std::make_shared<std::vector<LayoutProblem>>();
  runner.add_command("check-layout", [found](Runner& r, const std::vector<std::string>& args) -> std::string {
    if (!args.empty()) return "check-layout takes nothing after it";
    TextMeasurer* measurer = text_measurer();
    if (!measurer) return "check-layout needs the fonts the window draws with, and this run cannot open them";
    std::vector<LayoutProblem> problems = check_layout(r.scene(), Layout::of(r.scene()), *measurer);
    found->insert(found->end(), problems.begin(), problems.end());
    return {};
  });
  runner.add_dump_section("layout", DumpRank::kLayout, [found](Runner&) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    auto tenth = [](float v) { return std::round(v * 10.0f) / 10.0f; };
    for (const LayoutProblem& p : *found) {
      nlohmann::ordered_json entry = {
          {"path", p.path},
          {"kind", layout_problem_kind_name(p.kind)},
          {"text", p.text},
          {"amount", tenth(p.amount)},
          {"rect", {tenth(p.rect.x), tenth(p.rect.y), tenth(p.rect.w), tenth(p.rect.h)}}};
      if (!p.other.empty()) entry["other"] = p.other;
      out.push_back(std::move(entry));
    }
    // Building the dump empties the list, so a second dump with no check between them gets an
    // empty array.
    found->clear();
    return out;
  });
}

}  // namespace skimlark

#pragma once

// A PO catalogue's Plural-Forms header ("nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : ...;"):
// which msgstr[i] a count takes, computed exactly as gettext does, on unsigned long arithmetic.
// The expression language is C's: n, decimal constants, ( ), !, * / %, + -, < > <= >=, == !=,
// &&, ||, ?: with C's precedence. Parsing is bounded in length and nesting, so a hostile header
// costs little; evaluation walks the parsed tree once.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Brambleworks::Localization::Source {

/// A PO file's Plural-Forms: how many forms its plural entries have and which one a count takes.
class PluralForms {
 public:
  /// Longest expression read, in bytes.
  static constexpr std::size_t kMaxLength = 2048;
  /// Deepest nesting of operators and parentheses.
  static constexpr int kMaxDepth = 64;
  /// Largest nplurals accepted.
  static constexpr unsigned long kMaxForms = 100;

  /// gettext's default for a catalogue without the header: two forms, plural = n != 1.
  PluralForms();

  /// Reads a header value. Returns the forms, or a message saying what is wrong and where.
  static std::variant<PluralForms, std::string> Parse(std::string_view header);

  /// The number of forms (msgstr[0] .. msgstr[nplurals - 1]).
  unsigned long nplurals() const { return nplurals_; }
  /// The form index for the count `n`. As in gettext, an index past the last form gives 0; a
  /// division or remainder by zero also gives 0 (gettext would stop the program).
  unsigned long Index(unsigned long n) const;

 private:
  enum class Op : std::uint8_t {
    N,
    Constant,
    Not,
    Mul,
    Div,
    Mod,
    Add,
    Sub,
    Less,
    Greater,
    LessEq,
    GreaterEq,
    Equal,
    NotEqual,
    And,
    Or,
    Choose
  };
  struct Node {
    Op op;
    unsigned long value = 0;              // Constant
    std::int32_t a = -1, b = -1, c = -1;  // operand nodes
  };
  friend class PluralExpressionParser;

  bool Evaluate(std::int32_t node, unsigned long n, unsigned long& out) const;

  unsigned long nplurals_ = 2;
  std::vector<Node> nodes_;
  std::int32_t root_ = 0;
};

}  // namespace Brambleworks::Localization::Source

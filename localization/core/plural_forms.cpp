/*
 * Reads a Plural-Forms header, such as nplurals=2; plural=n != 1, and picks the plural form for a
 * number. Parse cuts out the two fields and runs the expression through a recursive-descent
 * parser, which appends nodes to a flat list; nodes refer to each other by index, with operands
 * before the node that uses them. Index evaluates the tree from the root for one number. Parsing
 * reports errors as text, while evaluation turns a failure into form 0.
 */
#include "brambleworks/core/plural_forms.h"

#include <cctype>
#include <optional>

namespace Brambleworks::Localization::Source {

// A recursive-descent parser over one expression; every recursion passes through `depth`, so
// nesting is bounded by kMaxDepth.
class PluralExpressionParser {
 public:
  // The nodes are appended to the caller's vector, which must outlive the parser; Run gives the
  // index of the root in it.
  PluralExpressionParser(std::string_view text, std::vector<PluralForms::Node>& nodes)
      : text_(text), nodes_(nodes) {}

  std::optional<std::int32_t> Run() {
    std::int32_t root = Conditional(0);
    if (!error_.empty()) return std::nullopt;
    Skip();
    // The grammar stops at the first thing it cannot use, so leftover text such as the second n in
    // "n n" is an error here.
    if (pos_ < text_.size()) {
      Fail("unexpected '" + std::string(1, text_[pos_]) + "'");
      return std::nullopt;
    }
    return root;
  }
  const std::string& error() const { return error_; }

 private:
  using Op = PluralForms::Op;

  void Fail(std::string what) {
    // The first error is kept, since it is nearest the cause; pos_ is the offset at the moment of
    // failure.
    if (error_.empty()) error_ = what + " at offset " + std::to_string(pos_) + " of the plural expression";
  }
  void Skip() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }
  bool Eat(std::string_view token) {
    Skip();
    // Blanks before the token stay consumed even when it does not match, which is harmless because
    // blanks carry no meaning.
    if (text_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }
  std::int32_t Add(Op op, std::int32_t a = -1, std::int32_t b = -1, std::int32_t c = -1,
                   unsigned long value = 0) {
    // Operands are added before their parent: n != 1 gives node 0 for n, node 1 for the constant
    // and node 2 with a = 0 and b = 1. Unused operands stay -1. Indexes remain valid when the
    // vector grows, where pointers would not.
    nodes_.push_back({op, value, a, b, c});
    return static_cast<std::int32_t>(nodes_.size() - 1);
  }
  bool TooDeep(int depth) {
    if (depth <= PluralForms::kMaxDepth) return false;
    Fail("nesting deeper than " + std::to_string(PluralForms::kMaxDepth));
    return true;
  }

  // cond := or ('?' cond ':' cond)?
  std::int32_t Conditional(int depth) {
    if (TooDeep(depth)) return -1;
    std::int32_t test = Binary(0, depth);
    if (!error_.empty() || !Eat("?")) return test;
    std::int32_t yes = Conditional(depth + 1);
    if (!error_.empty()) return -1;
    if (!Eat(":")) {
      Fail("expected ':'");
      return -1;
    }
    // Reading a whole conditional here groups a ? b : c ? d : e to the right. Each further one in
    // such a chain goes a level deeper and counts toward kMaxDepth.
    std::int32_t no = Conditional(depth + 1);
    return error_.empty() ? Add(Op::Choose, test, yes, no) : -1;
  }

  // Binary operator levels, loosest first; each is left-associative.
  struct Level {
    // An empty token ends the list of a level with fewer than four operators; ops has the matching
    // operation at the same position.
    std::string_view tokens[4];
    Op ops[4];
  };
  static constexpr Level kLevels[] = {
      {{"||"}, {Op::Or}},
      {{"&&"}, {Op::And}},
      {{"==", "!="}, {Op::Equal, Op::NotEqual}},
      {{"<=", ">=", "<", ">"}, {Op::LessEq, Op::GreaterEq, Op::Less, Op::Greater}},
      {{"+", "-"}, {Op::Add, Op::Sub}},
      {{"*", "/", "%"}, {Op::Mul, Op::Div, Op::Mod}},
  };
  static constexpr int kLevelCount = sizeof kLevels / sizeof kLevels[0];

  // The levels are a fixed few, so only parentheses, '!' and '?:' count as nesting.
  std::int32_t Binary(int level, int depth) {
    // Past the last and tightest level come the operands themselves.
    if (level == kLevelCount) return Unary(depth);
    std::int32_t left = Binary(level + 1, depth);
    while (error_.empty()) {
      std::optional<Op> op;
      for (int i = 0; i < 4 && !op && !kLevels[level].tokens[i].empty(); ++i) {
        std::string_view token = kLevels[level].tokens[i];
        Skip();
        // "!=" is not the start of a unary '!', and "<" must not take the '<' of "<=".
        if (text_.substr(pos_, token.size()) == token) {
          pos_ += token.size();
          op = kLevels[level].ops[i];
        }
      }
      if (!op) break;
      std::int32_t right = Binary(level + 1, depth);
      if (!error_.empty()) return -1;
      // The result becomes the left operand of the next operator, so n - 1 - 2 is built as (n - 1)
      // - 2.
      left = Add(*op, left, right);
    }
    return error_.empty() ? left : -1;
  }

  // unary := '!' unary | 'n' | number | '(' cond ')'
  std::int32_t Unary(int depth) {
    // Conditional has already checked the depth it passes down; this check is for a run of '!',
    // which recurses here without going through it.
    if (TooDeep(depth)) return -1;
    Skip();
    if (pos_ >= text_.size()) {
      Fail("the expression ends early");
      return -1;
    }
    char c = text_[pos_];
    if (c == '!') {
      ++pos_;
      // Takes a single operand, so !n == 1 means (!n) == 1.
      std::int32_t operand = Unary(depth + 1);
      return error_.empty() ? Add(Op::Not, operand) : -1;
    }
    if (c == 'n') {
      ++pos_;
      return Add(Op::N);
    }
    if (c >= '0' && c <= '9') {
      unsigned long value = 0;
      int digits = 0;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        // Eighteen digits stay below 10^18, which fits in an unsigned long of 64 bits.
        if (++digits > 18) {
          Fail("a number longer than 18 digits");
          return -1;
        }
        value = value * 10 + static_cast<unsigned long>(text_[pos_++] - '0');
      }
      return Add(Op::Constant, -1, -1, -1, value);
    }
    if (c == '(') {
      ++pos_;
      std::int32_t inner = Conditional(depth + 1);
      if (!error_.empty()) return -1;
      if (!Eat(")")) {
        Fail("expected ')'");
        return -1;
      }
      // Parentheses add no node; they only shape the tree.
      return inner;
    }
    Fail("expected n, a number, '!' or '('");
    return -1;
  }

  std::string_view text_;
  std::vector<PluralForms::Node>& nodes_;
  std::size_t pos_ = 0;
  std::string error_;
};

PluralForms::PluralForms() {
  // The tree of n != 1, the default rule: 0 for one thing and 1 for any other number.
  nodes_ = {{Op::N}, {Op::Constant, 1}, {Op::NotEqual, 0, 0, 1}};
  root_ = 2;
}

std::variant<PluralForms, std::string> PluralForms::Parse(std::string_view header) {
  auto field = [&](std::string_view name) -> std::optional<std::string_view> {
    // A field name stands at the start or after ';' or a blank, so "nplurals" is not "plural".
    for (std::size_t at = header.find(name); at != std::string_view::npos; at = header.find(name, at + 1)) {
      // In nplurals=2; plural=n the search for plural first hits the letters after the leading n
      // and passes them by.
      if (at > 0 && header[at - 1] != ';' && header[at - 1] != ' ' && header[at - 1] != '\t') continue;
      std::size_t p = at + name.size();
      while (p < header.size() && (header[p] == ' ' || header[p] == '\t')) ++p;
      // Gives everything after the equals sign up to the end of the header; the callers below cut
      // off their own part.
      if (p < header.size() && header[p] == '=') return header.substr(p + 1);
    }
    return std::nullopt;
  };
  // The limit also bounds the recursion of Evaluate: n+n+n has no nesting, yet each operator makes
  // the tree one level deeper.
  if (header.size() > kMaxLength)
    return "the Plural-Forms header is longer than " + std::to_string(kMaxLength) + " bytes";

  std::optional<std::string_view> count = field("nplurals");
  if (!count) return std::string("the Plural-Forms header has no nplurals=");
  std::size_t p = 0;
  while (p < count->size() && ((*count)[p] == ' ' || (*count)[p] == '\t')) ++p;
  unsigned long nplurals = 0;
  std::size_t digits_start = p;
  // Stops after four digits, so the value is at most 9999 and cannot overflow before the range
  // check.
  while (p < count->size() && (*count)[p] >= '0' && (*count)[p] <= '9' && p - digits_start < 4)
    nplurals = nplurals * 10 + static_cast<unsigned long>((*count)[p++] - '0');
  if (p == digits_start || nplurals < 1 || nplurals > kMaxForms)
    return "nplurals must be a number from 1 to " + std::to_string(kMaxForms);

  std::optional<std::string_view> expression = field("plural");
  if (!expression) return std::string("the Plural-Forms header has no plural=");
  // Without a closing semicolon the expression runs to the end of the header.
  std::string_view text = expression->substr(0, expression->find(';'));

  PluralForms forms;
  forms.nplurals_ = nplurals;
  // Drops the nodes of the default rule, to which the parser would otherwise append.
  forms.nodes_.clear();
  PluralExpressionParser parser(text, forms.nodes_);
  std::optional<std::int32_t> root = parser.Run();
  if (!root) return parser.error();
  forms.root_ = *root;
  return forms;
}

// Returns false when a division or remainder by zero is reached; `out` must not be used then.
bool PluralForms::Evaluate(std::int32_t index, unsigned long n, unsigned long& out) const {
  const Node& node = nodes_[static_cast<std::size_t>(index)];
  unsigned long a = 0, b = 0;
  switch (node.op) {
    case Op::N:
      out = n;
      return true;
    case Op::Constant:
      out = node.value;
      return true;
    case Op::Not:
      if (!Evaluate(node.a, n, a)) return false;
      out = !a;
      return true;
    case Op::And:
      if (!Evaluate(node.a, n, a)) return false;
      // The right side is skipped as in C, so n && 10 / n does not divide by zero when n is 0.
      if (!a) return out = 0, true;
      if (!Evaluate(node.b, n, b)) return false;
      out = b != 0;
      return true;
    case Op::Or:
      if (!Evaluate(node.a, n, a)) return false;
      if (a) return out = 1, true;
      if (!Evaluate(node.b, n, b)) return false;
      out = b != 0;
      return true;
    case Op::Choose:
      if (!Evaluate(node.a, n, a)) return false;
      // Only the chosen branch is evaluated, so a division by zero in the other one does no harm.
      return Evaluate(a ? node.b : node.c, n, out);
    default:
      break;
  }
  if (!Evaluate(node.a, n, a) || !Evaluate(node.b, n, b)) return false;
  switch (node.op) {
    case Op::Mul:
      out = a * b;
      break;
    case Op::Div:
      if (b == 0) return false;
      out = a / b;
      break;
    case Op::Mod:
      if (b == 0) return false;
      out = a % b;
      break;
    case Op::Add:
      out = a + b;
      break;
    case Op::Sub:
      // Unsigned arithmetic wraps: 0 - 1 becomes the largest value, which Index then rejects as
      // out of range.
      out = a - b;
      break;
    case Op::Less:
      out = a < b;
      break;
    case Op::Greater:
      out = a > b;
      break;
    case Op::LessEq:
      out = a <= b;
      break;
    case Op::GreaterEq:
      out = a >= b;
      break;
    case Op::Equal:
      out = a == b;
      break;
    case Op::NotEqual:
      out = a != b;
      break;
    default:
      return false;
  }
  return true;
}

unsigned long PluralForms::Index(unsigned long n) const {
  unsigned long index = 0;
  // With nplurals=2 and plural=n, 1 gives form 1, but 5 is out of range and gives form 0, so the
  // result can index a list of nplurals_ texts.
  if (!Evaluate(root_, n, index) || index >= nplurals_) return 0;
  return index;
}

}  // namespace Brambleworks::Localization::Source

/*
 * Collects the phrases that C++ source passes as literals to the calls listed in kCalls. A Scanner
 * walks the text token by token and steps over comments and literals, so a call named inside a
 * string or comment is not counted. After a known name, ExtractPhrases wants an opening
 * parenthesis and then a first argument made of string literals alone; if that fails, scanning
 * goes on from where it stopped. Line numbers are counted as the scanner moves, so its position
 * must not jump past a newline uncounted.
 */
#include "brambleworks/core/phrase_extract.h"

#include <cctype>
#include <optional>

namespace Brambleworks::Localization {

namespace {

struct Call {
  std::string_view name;
  // Copied to each use found, to tell the plural call from the others.
  bool counted;
};

// Names are compared with whole identifiers, so GetPhraseTranslationView is not taken for
// GetPhraseTranslation.
constexpr Call kCalls[] = {
    {"GetPhraseTranslation", false},
    {"GetPhraseTranslationView", false},
    {"GetPhrasePluralTranslation", true},
    {"GetPhraseMessage", false},
    {"MarkPhrase", false},
};

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A scanner over C++ text that skips comments and tells where strings are.
class Scanner {
 public:
  // Keeps a view: the text must outlive the scanner.
  explicit Scanner(std::string_view text) : text_(text) {}

  bool done() const { return pos_ >= text_.size(); }
  int line() const { return line_; }

  // Skips blanks and comments.
  void skip_space() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (text_.substr(pos_).starts_with("//")) {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (text_.substr(pos_).starts_with("/*")) {
        std::size_t end = text_.find("*/", pos_ + 2);
        // An unclosed comment runs to the end of the text.
        advance_to(end == std::string_view::npos ? text_.size() : end + 2);
      } else {
        return;
      }
    }
  }

  // At a string literal (with any encoding prefix): reads it and gives its bytes; the escapes
  // \n, \t, \", \\ and octal and hex ones are decoded. Otherwise nothing and the position stays.
  std::optional<std::string> string_literal() {
    // Works on a copy of the position; pos_ moves only once a literal has been read, so a failed
    // attempt consumes nothing.
    std::size_t p = pos_;
    for (std::string_view prefix : {"u8", "u", "U", "L"})
      if (text_.substr(p).starts_with(prefix) && p + prefix.size() < text_.size() &&
          (text_[p + prefix.size()] == '"' || text_[p + prefix.size()] == 'R')) {
        p += prefix.size();
        break;
      }
    if (text_.substr(p).starts_with("R\"")) {
      std::size_t open = text_.find('(', p + 2);
      if (open == std::string_view::npos) return std::nullopt;
      // The delimiter between the quote and the parenthesis is part of the end mark: R"xy(a)xy" is
      // closed by )xy" and gives a. Escapes are not decoded in a raw string.
      std::string close = ")" + std::string(text_.substr(p + 2, open - p - 2)) + "\"";
      std::size_t end = text_.find(close, open + 1);
      if (end == std::string_view::npos) return std::nullopt;
      std::string value(text_.substr(open + 1, end - open - 1));
      advance_to(end + close.size());
      return value;
    }
    if (p >= text_.size() || text_[p] != '"') return std::nullopt;
    std::string value;
    std::size_t i = p + 1;
    for (; i < text_.size() && text_[i] != '"' && text_[i] != '\n'; ++i) {
      if (text_[i] != '\\' || i + 1 >= text_.size()) {
        value += text_[i];
        continue;
      }
      char e = text_[++i];
      switch (e) {
        case 'n':
          value += '\n';
          break;
        case 't':
          value += '\t';
          break;
        case 'r':
          value += '\r';
          break;
        case 'x': {
          int v = 0;
          while (i + 1 < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[i + 1]))) {
            char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[++i])));
            // Digits sort before letters in ASCII, so one comparison tells them apart. \x4A gives
            // 4, then 4 * 16 + 10 = 74, the letter J.
            v = v * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
          }
          value += static_cast<char>(v);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0';
            // At most three octal digits belong to one escape: \101 runs through 1, 8 and 65, the
            // letter A, and a further digit would be plain text.
            for (int n = 1; n < 3 && i + 1 < text_.size() && text_[i + 1] >= '0' && text_[i + 1] <= '7'; ++n)
              v = v * 8 + (text_[++i] - '0');
            value += static_cast<char>(v);
          } else {
            // Covers the escaped quote and backslash, which stand for themselves.
            value += e;
          }
      }
    }
    advance_to(i < text_.size() ? i + 1 : i);
    return value;
  }

  // Moves past the next token: an identifier (given back), a literal or one character.
  std::string_view next_token() {
    // Tried before identifiers, since a prefix such as u8 would otherwise be read as a name. The
    // caller must have checked done(), because a character is read next.
    if (string_literal()) return {};
    char c = text_[pos_];
    // Skipped as a whole, because the double quote in '"' would otherwise open a string.
    if (c == '\'') {
      // A character literal, or a digit separator (1'000) that ends at the next non-digit.
      std::size_t i = pos_ + 1;
      while (i < text_.size() && text_[i] != '\'' && text_[i] != '\n') i += text_[i] == '\\' ? 2 : 1;
      advance_to(i < text_.size() ? i + 1 : i);
      return {};
    }
    if (IsIdentifierChar(c)) {
      std::size_t start = pos_;
      while (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) ++pos_;
      return text_.substr(start, pos_ - start);
    }
    // At least one character is consumed, so the caller's loop comes to an end.
    ++pos_;
    return {};
  }

  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

 private:
  // Jumps over literals and block comments go through here so that the newlines inside them are
  // counted.
  void advance_to(std::size_t end) {
    for (; pos_ < end && pos_ < text_.size(); ++pos_)
      if (text_[pos_] == '\n') ++line_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

std::vector<PhraseUse> ExtractPhrases(std::string_view source) {
  std::vector<PhraseUse> uses;
  Scanner s(source);
  for (s.skip_space(); !s.done(); s.skip_space()) {
    std::string_view name = s.next_token();
    const Call* call = nullptr;
    // Literals and punctuation give an empty name, which matches no call.
    for (const Call& c : kCalls)
      if (c.name == name) call = &c;
    if (!call) continue;
    s.skip_space();
    if (!s.take('(')) continue;
    s.skip_space();
    // Noted before the literal is read, so it is the line where the phrase starts, not that of the
    // call's name or of the phrase's end.
    int line = s.line();
    std::optional<std::string> phrase = s.string_literal();
    // The argument has not been consumed, so a known call nested in it is still found:
    // MarkPhrase(GetPhraseMessage("a")) yields a.
    if (!phrase) continue;
    // Adjacent literals are joined as the compiler does, also across lines and comments: "a" "b"
    // gives ab.
    for (s.skip_space(); std::optional<std::string> more = s.string_literal(); s.skip_space())
      *phrase += *more;
    // Only the whole first argument is the phrase: "a" + b is built at run time.
    if (!s.at(',') && !s.at(')')) continue;
    // Empty phrases are dropped; a phrase used twice is listed twice.
    if (!phrase->empty()) uses.push_back(PhraseUse{std::move(*phrase), line, call->counted});
  }
  return uses;
}

}  // namespace Brambleworks::Localization

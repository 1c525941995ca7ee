/*
 * Reads gettext PO text into translations by key and writes strings back as PO literals. PoScanner
 * splits the text into lines and gathers them into one entry at a time; a blank line, or a comment
 * or keyword that starts the next entry, closes it. Closing an entry checks it and then stores its
 * texts or, for the header, reads its fields. Texts wait in a list until the end, because the
 * header may supply the locale they are filed under. A broken entry is reported and skipped while
 * the scan goes on.
 */
#include "brambleworks/core/po_parser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>

namespace Brambleworks::Localization::Source {

namespace {

// Newline is not in the set: run() has already split on it, and read_header splits on it itself.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The parameter is unsigned char because tolower is undefined for negative values, which bytes
  // above 0x7F can be as plain char.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The optionals tell a keyword that was absent from one given with an empty string; both the order
// checks and the header test depend on that difference.
struct Entry {
  int line = 0;  // where the entry's first keyword is
  std::optional<std::string> context, id, id_plural, str;
  std::vector<std::string> forms;  // msgstr[n]
  bool fuzzy = false;
  bool bad = false;             // a problem was reported; the entry is dropped
  std::string* open = nullptr;  // the string that continuation lines extend
  bool has_keyword() const { return context || id || id_plural || str || !forms.empty(); }
  bool has_msgstr() const { return str || !forms.empty(); }
};

// Serves a single run, which moves the result out at the end. It keeps views of the text and the
// file name, so both must outlive it.
class PoScanner {
 public:
  PoScanner(std::string_view text, std::string_view file) : text_(strip_utf8_bom(text)), file_(file) {}

  PoParse run(std::string_view locale) {
    int line_no = 0;
    std::size_t pos = 0;
    // The bound includes the end position, so a last line without a line break is handled; a text
    // that ends in a break yields one more, empty line, which does no harm.
    while (pos <= text_.size()) {
      // Lines end with LF, CRLF or a lone CR.
      std::size_t end = text_.find_first_of("\r\n", pos);
      if (end == std::string_view::npos) end = text_.size();
      ++line_no;
      handle_line(text_.substr(pos, end - pos), line_no);
      // Steps over both bytes of CRLF, so that it counts as one line and not as a line plus a
      // blank one, which would close the entry.
      pos = end + (end + 1 < text_.size() && text_[end] == '\r' && text_[end + 1] == '\n' ? 2 : 1);
    }
    // The last entry may have no blank line behind it, so it is closed here, before its texts and
    // the header's language are used.
    finish();

    out_.language = header_language_;
    // A locale given by the caller takes precedence over the header's Language field.
    std::string target(locale.empty() ? std::string_view(header_language_) : locale);
    // A missing locale matters only when there are texts to file; a source with just a header or
    // untranslated entries passes.
    if (target.empty() && !texts_.empty()) {
      problem(1, "the texts have no locale: give the source a locale or set the header's Language field");
      out_.failed = true;
      return std::move(out_);
    }
    for (auto& [key, text] : texts_) out_.translations[key].set(target, std::move(text));
    return std::move(out_);
  }

 private:
  void problem(int line, std::string reason) {
    add_problem(out_.problems, out_.unlisted_problems, {std::string(file_), line, std::move(reason)});
  }

  void fail(int line, std::string reason) {
    // Only the first problem of an entry is reported; later lines of it would mostly repeat the
    // consequences.
    if (!entry_.bad) problem(line, std::move(reason) + "; the entry is skipped");
    entry_.bad = true;
    entry_.open = nullptr;
  }

  void start_new() {
    finish();
    entry_ = Entry{};
  }

  void handle_line(std::string_view raw, int line_no) {
    std::string_view line = trim(raw);
    // A blank line ends the entry even between msgid and msgstr; the msgid is then reported as
    // having no msgstr. Flags read before a blank line are dropped with it.
    if (line.empty()) {
      start_new();
      return;
    }
    if (line.front() == '#') {
      // Comments belong to the entry that follows, so one after a msgstr (or after a broken
      // entry) starts a new entry.
      if (entry_.has_msgstr() || entry_.bad) start_new();
      if (line.starts_with("#,") && line.find("fuzzy") != std::string_view::npos) {
        std::string_view flags = line.substr(2);
        while (!flags.empty()) {
          std::size_t comma = flags.find(',');
          // Flags are compared whole, so "#, c-format, fuzzy" marks the entry while a longer flag
          // that merely contains the word does not.
          if (trim(flags.substr(0, comma)) == "fuzzy") entry_.fuzzy = true;
          if (comma == std::string_view::npos) break;
          flags.remove_prefix(comma + 1);
        }
      }
      return;
    }
    if (line.front() == '"') {
      // The rest of a broken entry is passed over silently, having been reported once.
      if (entry_.bad) return;
      if (!entry_.open) return fail(line_no, "a string continues no msgid or msgstr");
      if (auto error = decode_po_literal(line, *entry_.open)) fail(line_no, *error);
      return;
    }

    // A quote ends the keyword too, so msgid"text" without a space is read like msgid "text".
    std::size_t word_end = 0;
    while (word_end < line.size() && !is_space(line[word_end]) && line[word_end] != '"') ++word_end;
    std::string_view word = line.substr(0, word_end);
    std::string_view rest = line.substr(word_end);

    // A msgctxt or msgid after a msgstr (or after a broken entry) begins the next entry.
    if ((word == "msgctxt" || word == "msgid") && (entry_.has_msgstr() || entry_.bad)) start_new();
    if (entry_.bad) return;
    // Must come before the keyword is stored below, since has_keyword() is true from then on and
    // the line would not be recorded.
    if (!entry_.has_keyword()) entry_.line = line_no;

    std::string* target = nullptr;
    if (word == "msgctxt") {
      if (entry_.context || entry_.id) return fail(line_no, "msgctxt must come first in an entry, once");
      target = &entry_.context.emplace();
    } else if (word == "msgid") {
      if (entry_.id) return fail(line_no, "a second msgid before the msgstr of the first");
      target = &entry_.id.emplace();
    } else if (word == "msgid_plural") {
      if (!entry_.id || entry_.id_plural || entry_.has_msgstr())
        return fail(line_no, "msgid_plural must follow the msgid, once");
      target = &entry_.id_plural.emplace();
    } else if (word == "msgstr") {
      if (!entry_.id) return fail(line_no, "msgstr without a msgid");
      if (entry_.id_plural)
        return fail(line_no, "an entry with msgid_plural needs msgstr[0], msgstr[1], ...");
      if (entry_.str) return fail(line_no, "a second msgstr in one entry");
      target = &entry_.str.emplace();
    } else if (word.starts_with("msgstr[") && word.ends_with("]")) {
      // Cuts off the 7 characters of "msgstr[" and the closing bracket: "msgstr[12]" has 10
      // characters, which leaves 2, "12".
      std::string_view digits = word.substr(7, word.size() - 8);
      bool numeric = !digits.empty() && digits.size() < 4 &&
                     std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (!entry_.id_plural) return fail(line_no, "msgstr[n] without a msgid_plural");
      // The index must equal the number of forms read so far, so the first is 0 and none can be
      // missing or repeated. At most three digits pass the test above, so stoul cannot overflow.
      if (!numeric || std::stoul(std::string(digits)) != entry_.forms.size())
        return fail(line_no, "plural forms must be numbered msgstr[0], msgstr[1], ... in order");
      // Growing the vector can move the earlier strings, which leaves an older `open` pointer
      // invalid until it is replaced below.
      target = &entry_.forms.emplace_back();
    } else {
      return fail(line_no,
                  "unexpected '" + std::string(word.substr(0, 40)) +
                      "': expected msgctxt, msgid, msgid_plural, msgstr, msgstr[n], a string or a comment");
    }
    // Set before decoding, so that if the literal is bad, fail() clears it again.
    entry_.open = target;
    if (auto error = decode_po_literal(rest, *target)) fail(line_no, *error);
  }

  // Stores the current entry but does not reset it; start_new() does that after calling here. An
  // entry with no keyword, as after repeated blank lines, passes without a report.
  void finish() {
    Entry& e = entry_;
    if (!e.has_keyword() || e.bad) return;
    if (!e.id) return problem(e.line, "the entry has no msgid; the entry is skipped");
    if (!e.has_msgstr()) return problem(e.line, "the entry has no msgstr; the entry is skipped");
    // Comes before the fuzzy test, so a header marked fuzzy still supplies its language and plural
    // forms.
    if (!e.context && e.id->empty()) return read_header(e);
    if (e.fuzzy) return;
    std::string key = e.context ? *e.context + kPoContextSeparator + *e.id : *e.id;
    bool utf8 =
        is_valid_utf8(key) && (!e.id_plural || is_valid_utf8(*e.id_plural)) &&
        (!e.str || is_valid_utf8(*e.str)) &&
        std::all_of(e.forms.begin(), e.forms.end(), [](const std::string& f) { return is_valid_utf8(f); });
    if (!utf8)
      return problem(e.line, "the entry is not valid UTF-8 (save the file as UTF-8); the entry is skipped");
    // The first definition wins. Fuzzy entries returned earlier and claim no key, but an entry
    // with an empty msgstr does.
    if (const int* first = lines_.find(key))
      return problem(e.line, "the msgid '" + e.id->substr(0, 60) + "' is already defined on line " +
                                 std::to_string(*first) + "; the entry is skipped");
    lines_.set(key, e.line);
    if (e.str) {
      // An empty msgstr means untranslated, so nothing is stored for it.
      if (!e.str->empty()) texts_.emplace_back(key, *e.str);
      return;
    }
    // The first form is stored under the bare key as well as under the key with "[0]". Two forms
    // for "file" give "file", "file[0]" and "file[1]"; an empty form is left out without
    // renumbering the others.
    if (!e.forms.front().empty()) texts_.emplace_back(key, e.forms.front());
    for (std::size_t n = 0; n < e.forms.size(); ++n)
      if (!e.forms[n].empty()) texts_.emplace_back(key + "[" + std::to_string(n) + "]", e.forms[n]);
  }

  void read_header(const Entry& e) {
    // With no msgstr there is at least one numbered form, since finish() has checked has_msgstr(),
    // so front() is valid.
    std::string_view fields = e.str ? std::string_view(*e.str) : std::string_view(e.forms.front());
    while (!fields.empty()) {
      std::size_t end = fields.find('\n');
      std::string_view field = fields.substr(0, end);
      fields = end == std::string_view::npos ? std::string_view() : fields.substr(end + 1);
      std::size_t colon = field.find(':');
      if (colon == std::string_view::npos) continue;
      std::string name = lower(trim(field.substr(0, colon)));
      std::string_view value = trim(field.substr(colon + 1));
      if (name == "language") {
        header_language_ = std::string(value);
        // Turns the underscore form "pt_BR" into the hyphenated "pt-BR".
        std::replace(header_language_.begin(), header_language_.end(), '_', '-');
      } else if (name == "plural-forms") {
        auto forms = PluralForms::Parse(value);
        if (auto* error = std::get_if<std::string>(&forms))
          problem(e.line, "the header's Plural-Forms cannot be read: " + *error +
                              "; plural texts are chosen by gettext's default, n != 1");
        else
          out_.plural_forms = std::get<PluralForms>(std::move(forms));
      } else if (name == "content-type") {
        std::string type = lower(value);
        std::size_t at = type.find("charset=");
        if (at == std::string::npos) continue;
        // Takes what follows the 8 characters of "charset=", already in lower case: "text/plain;
        // charset=UTF-8" gives "utf-8".
        std::string charset(trim(std::string_view(type).substr(at + 8)));
        // "charset" is the unfilled placeholder CHARSET of gettext templates, and ASCII is a
        // subset of UTF-8, so neither is reported.
        if (charset != "utf-8" && charset != "utf8" && charset != "charset" && charset != "ascii" &&
            charset != "us-ascii")
          problem(e.line, "the header declares charset " + charset +
                              "; only UTF-8 is read, so save the file as UTF-8");
      }
    }
  }

  std::string_view text_;
  std::string_view file_;
  Entry entry_;
  OrderedTextMap<int> lines_;  // key -> line of its entry, for duplicates
  std::vector<std::pair<std::string, std::string>> texts_;
  std::string header_language_;
  PoParse out_;
};

}  // namespace

// Appends to `out`, which lets a string grow over several lines. Returns nothing on success and
// the reason on failure, in which case `out` may already hold part of the text; the scanner drops
// such an entry.
std::optional<std::string> decode_po_literal(std::string_view s, std::string& out) {
  s = trim(s);
  if (s.size() < 2 || s.front() != '"') return "expected a string in double quotes";
  std::size_t i = 1;
  for (;;) {
    if (i >= s.size()) return "the string is not closed with a double quote";
    char c = s[i++];
    if (c == '"') break;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= s.size()) return "the string ends inside an escape";
    char e = s[i++];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'v':
        out += '\v';
        break;
      case '"':
      case '\\':
      case '\'':
      case '?':
        out += e;
        break;
      case 'x': {
        int value = 0, digits = 0;
        // Reads at most two digits, so "\x41B" is the byte 0x41 followed by the letter B.
        while (i < s.size() && digits < 2 && hex_value(s[i]) >= 0)
          value = value * 16 + hex_value(s[i++]), ++digits;
        if (digits == 0) return "\\x is not followed by a hexadecimal digit";
        out += static_cast<char>(value);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          // Up to three octal digits, the first already read: \101 goes 1, 8, 65, the letter A.
          // \400 would be 256, more than a byte holds, and is refused.
          int value = e - '0', digits = 1;
          while (i < s.size() && digits < 3 && s[i] >= '0' && s[i] <= '7')
            value = value * 8 + (s[i++] - '0'), ++digits;
          if (value > 0xFF) return "an octal escape is above \\377";
          out += static_cast<char>(value);
          break;
        }
        return std::string("unknown escape \\") + e;
    }
  }
  if (!trim(s.substr(i)).empty()) return "text follows the closing quote of the string";
  return std::nullopt;
}

PoParse parse_po(std::string_view text, std::string_view file, std::string_view locale) {
  return PoScanner(text, file).run(locale);
}

// The reverse of decode_po_literal: the result is a single line, and decoding it gives back the
// same bytes.
std::string po_string_literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // The cast keeps bytes of multibyte UTF-8 characters out of this branch; as signed char
        // they would be negative and so below 0x20.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          // Other control characters as octal escapes, which PO readers decode.
          char escape[5];
          // Three digits in each case, so a digit that follows in the text cannot be read as part
          // of the escape: byte 0x1B becomes \033. With the backslash and the terminator that
          // fills the 5 bytes.
          std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned char>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace Brambleworks::Localization::Source

// locale-db: the localization package's command-line tool. Shows, lists and paths locales of the
// built-in tables, validates a custom locale database JSON file with the package's own rules and
// exports a built-in table as that JSON.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "brambleworks/core/languages_data.h"
#include "brambleworks/core/locale_database.h"
#include "brambleworks/core/locale_json.h"
#include "brambleworks/core/locales_data.h"
#include "brambleworks/core/phrase_extract.h"
#include "brambleworks/core/plural_rules.h"
#include "brambleworks/scene/catalog_merge.h"
#include "brambleworks/scene/coverage.h"
#include "brambleworks/scene/engine_host_services.h"
#include "brambleworks/scene/register.h"
#include "engine/load_error.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/scene_file.h"
#include "engine/widgets.h"
#include "game/register.h"

namespace {

using Brambleworks::Localization::Locale;
using Brambleworks::Localization::LocaleDatabase;
using Brambleworks::Localization::WriteLocaleJson;
using Brambleworks::Localization::WriteLocalesJson;
using Brambleworks::Localization::Database::LanguagesData;
using Brambleworks::Localization::Database::LocalesData;

// The exit statuses scripts can test. 1 means the command ran and the answer was negative or a
// file failed, 2 means the command line was wrong; Coverage also returns 2 for a scene it cannot
// report on, so that 1 keeps its own meaning there.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Written by hand, apart from kCommands: a new command needs a row in that table to run and a line
// here to be seen.
constexpr char kUsageText[] =
    "usage: locale-db [--languages] COMMAND [ARGS]\n"
    "\n"
    "Commands (on the built-in table of all 847 locales; --languages picks the 278 neutral ones):\n"
    "  show NAME                                 print one locale as a JSON object\n"
    "  list [--neutral|--specific] [--by-english] print locale names, one per line\n"
    "  path NAME [--english]                     print a locale's name path from its root\n"
    "  validate FILE.json                        load a locale database file with validation\n"
    "  export                                    print the table as a locale database JSON array\n"
    "  plural NAME [N]                           print N's plural category, or the locale's categories\n"
    "  coverage SCENE.json [--json|--pot|--csv]  report the scene's translated and missing phrases,\n"
    "                                            or write a PO template or CSV table for translators\n"
    "  extract FILE... [--csv]                   write a PO template (or CSV table) of the phrases\n"
    "                                            scenes and C++ sources use\n"
    "  merge TEMPLATE FILE...                    update PO and CSV files from a changed template\n"
    "\n"
    "'locale-db COMMAND --help' describes one command; 'locale-db --version' prints the version.\n";

// Each help text ends with its own newline because main prints it as it stands. The row in
// kCommands ties it to its command.
constexpr char kShowHelp[] =
    "usage: locale-db [--languages] show NAME\n"
    "Prints the locale with the name or English name NAME (any letter case) as one JSON object with\n"
    "the members name, englishName, nativeName, iso, parent, rtl and neutral.\n"
    "Exits 1 when no locale matches.\n";

constexpr char kListHelp[] =
    "usage: locale-db [--languages] list [--neutral|--specific] [--by-english]\n"
    "Prints the names of all locales (or only the neutral or the specific ones), one per line, in\n"
    "the database's order of lower-cased names; with --by-english prints the English names in the\n"
    "order of lower-cased English names.\n";

constexpr char kPathHelp[] =
    "usage: locale-db [--languages] path NAME [--english]\n"
    "Prints the names (with --english the English names) from the root ancestor down to the locale\n"
    "NAME, joined with \"/\", such as az/az-Cyrl/az-Cyrl-AZ. Exits 1 when no locale matches.\n";

constexpr char kValidateHelp[] =
    "usage: locale-db validate FILE.json\n"
    "Loads FILE.json (an array of locale records) as the package does, with validation, and prints\n"
    "every message of the load. Exits 0 when the file loads, 1 when it cannot be read or fails.\n";

constexpr char kExportHelp[] =
    "usage: locale-db [--languages] export\n"
    "Prints the table as a JSON array of locale records, in table order: the format that validate\n"
    "and the localization service's custom database read.\n";

constexpr char kPluralHelp[] =
    "usage: locale-db [--languages] plural NAME [N]\n"
    "Prints the plural category (zero, one, two, few, many or other) of the whole number N in the\n"
    "locale NAME, from ICU's plural rules; a locale ICU has no rules for takes its parent's, then\n"
    "\"other\". Without N, prints each category the locale uses for whole numbers with the smallest\n"
    "number of that category, one per line (\"one 1\"). Exits 1 when no locale matches.\n";

// The statuses promised here are set in Coverage: 1 comes from the report's any_missing(), 2 from
// the error that SceneReport fills.
constexpr char kCoverageHelp[] =
    "usage: locale-db coverage SCENE.json [--json|--pot|--csv]\n"
    "Loads the scene (its file sources read as at its first frame) and reports, for each locale its\n"
    "LocalizationService enables, every phrase the scene's text localizers use: translated (a text\n"
    "of the locale's own), parent (only through a neutral parent or the default locale, named in\n"
    "brackets) or missing; then the phrases the sources hold that nothing uses. Each locale's line\n"
    "gives the share of used phrases it translates itself (a pseudo-locale's texts all come from\n"
    "the default locale). --json prints the same as one JSON object: default, used [{phrase,\n"
    "objects, counted}], locales [{locale, pseudo, percent, translated, parent, missing, phrases\n"
    "[{phrase, status, via}]}] and unused.\n"
    "Exits 1 when a used phrase has no text in an enabled locale even through its parents and the\n"
    "default locale, 2 when the scene cannot be loaded or has no enabled LocalizationService.\n"
    "--pot prints a PO template instead: per used phrase the objects that use it (#:), the default\n"
    "locale's text (#.), its msgctxt when the phrase has a context, msgid and an empty msgstr\n"
    "(msgid_plural and msgstr[0], msgstr[1] for phrases shown with a count). --csv prints a CSV\n"
    "table to fill in: the header row phrase,<locale>,... and one row per used phrase (one per\n"
    "plural category, coins#one, coins#other, ..., for phrases shown with a count). Both exit 0.\n";

constexpr char kExtractHelp[] =
    "usage: locale-db extract FILE... [--csv]\n"
    "Prints a PO template of every phrase the files use: a FILE ending in .json is a scene, whose\n"
    "text localizers' phrases are taken as coverage --pot takes them (with the default locale's\n"
    "text); any other FILE is a C++ source, whose phrases are the literal first arguments of the\n"
    "service's look-ups (GetPhraseTranslation, GetPhraseTranslationView, GetPhraseMessage,\n"
    "GetPhrasePluralTranslation for counted phrases) and of MarkPhrase, the marker for phrases a\n"
    "program builds at run time. A phrase used in several places is one entry with a reference\n"
    "(#:) per use: the object path, or FILE:LINE. --csv prints a CSV table to fill in instead,\n"
    "with the locale columns of the scenes' services. Exits 1 when a file cannot be read.\n";

constexpr char kMergeHelp[] =
    "usage: locale-db merge TEMPLATE FILE...\n"
    "Updates each FILE (a PO file, or a CSV table when its name ends in .csv) in place from\n"
    "TEMPLATE (a PO template, or a CSV table when its name ends in .csv), as msgmerge does: phrases\n"
    "new in the template are added without a text; phrases it no longer has are kept as obsolete\n"
    "when they hold a translation (\"#~\" entries in PO, \"obsolete\" in a CSV table's last column,\n"
    "#status) and dropped when they hold none; a translated phrase whose default text (the\n"
    "template's #. comment) changed is marked fuzzy (\"#, fuzzy\" in PO, \"fuzzy\" in #status). A\n"
    "CSV table keeps each row's default text in a #default column. Prints one summary line per\n"
    "FILE. Exits 1 when the template or a FILE cannot be read or written (other FILEs are still\n"
    "merged).\n";

// Returns the status so that a caller can end with "return Usage(...)". The text goes to standard
// error, which keeps standard output free for results that are piped or redirected.
int Usage(std::string_view problem) {
  std::cerr << "locale-db: " << problem << "\n" << kUsageText;
  return kUsage;
}

// A name without a match is a failed query, not a wrong command line, so the status is 1 and the
// usage text is left out.
int NotFound(std::string_view name) {
  std::cerr << "locale-db: no locale has the name or English name '" << name << "'\n";
  return kFailed;
}

// The command line sorted by kind but not yet checked. --languages and --help become flags and
// stay out of `options`, so no row of kCommands has to list them; Accepts judges the rest once the
// command is known.
struct Arguments {
  bool languages = false;
  bool help = false;
  std::string command;
  std::vector<std::string> positional;
  std::vector<std::string> options;

  // Compares the whole argument, so "--csv=x" does not count as --csv.
  bool Has(std::string_view option) const {
    for (const std::string& o : options) {
      if (o == option) return true;
    }
    return false;
  }
};

// Sorts arguments by their form, not their place, so options may stand before or after the
// command. "path az-Cyrl-AZ --english --languages" gives the command "path", one positional
// argument, one option and languages = true.
Arguments Parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--languages") {
      args.languages = true;
    } else if (arg == "--help" || arg == "-h") {
      args.help = true;
    } else if (arg.size() > 1 && arg.starts_with("-") && !(arg[1] >= '0' && arg[1] <= '9')) {
      // A dash followed by a digit does not get here, so "plural fr -5" keeps -5 as its number. A
      // lone "-" is not an option either.
      args.options.push_back(arg);
    } else if (args.command.empty()) {
      // The first argument that is not an option names the command; the later ones are its
      // positional arguments.
      args.command = arg;
    } else {
      args.positional.push_back(arg);
    }
  }
  return args;
}

// Optional arguments without a limit.
constexpr std::size_t kAnyMore = std::numeric_limits<std::size_t>::max() / 2;

// Checks that only `allowed` options and exactly `count` positional arguments were given.
bool Accepts(const Arguments& args, std::initializer_list<std::string_view> allowed, std::size_t count,
             std::size_t optional, std::string& problem) {
  // Options are checked before the argument count, so a mistyped option is reported as such even
  // when the count is wrong too.
  for (const std::string& option : args.options) {
    bool known = false;
    for (std::string_view a : allowed) known = known || option == a;
    if (!known) {
      problem = "unknown option " + option + " for " + args.command;
      return false;
    }
  }
  // kAnyMore is half the largest size, so count + optional cannot wrap round: merge adds 2 to it
  // and still gets a huge upper limit.
  if (args.positional.size() < count || args.positional.size() > count + optional) {
    // The wording follows the limits: merge "takes at least 2 arguments", plural "takes 1 or 2
    // arguments", show "takes 1 argument".
    if (optional == kAnyMore)
      problem =
          args.command + " takes at least " + std::to_string(count) + " argument" + (count == 1 ? "" : "s");
    else
      problem = args.command + " takes " + std::to_string(count) +
                (optional ? " or " + std::to_string(count + optional) : "") + " argument" +
                (count + optional == 1 ? "" : "s");
    return false;
  }
  return true;
}

// Chooses the table for show, list, path and plural. Export makes the same choice on the raw data,
// while validate, coverage, extract and merge accept --languages but do not read it.
const LocaleDatabase& Table(const Arguments& args) {
  return args.languages ? *LanguagesData::database() : *LocalesData::database();
}

int Show(const Arguments& args) {
  const std::string& name = args.positional[0];
  // Asked before the table is indexed, so an unknown name ends in the message and status 1 and
  // does not reach operator[]. positional[0] exists because main calls a command only after
  // Accepts has passed.
  if (!Table(args).ContainsLocale(name)) return NotFound(name);
  std::cout << WriteLocaleJson(Table(args)[name]) << "\n";
  return kOk;
}

int List(const Arguments& args) {
  // Accepts looks at options one by one, so a pair that excludes each other has to be refused
  // here.
  if (args.Has("--neutral") && args.Has("--specific"))
    return Usage("list takes --neutral or --specific, not both");
  const LocaleDatabase& db = Table(args);
  bool english = args.Has("--by-english");
  // Two choices, the filter and the order, pick one of six lists the database offers. The printed
  // column below follows the same `english` flag, so the output is sorted by the names it shows.
  const LocaleDatabase::LocaleList& list =
      args.Has("--neutral") ? (english ? db.NeutralLocalesListByEnglishName() : db.NeutralLocalesListByName())
      : args.Has("--specific")
          ? (english ? db.SpecificLocalesListByEnglishName() : db.SpecificLocalesListByName())
          : (english ? db.AllLocalesListByEnglishName() : db.AllLocalesListByName());
  std::string out;
  for (const Locale& locale : list) {
    // Names are optional values. A locale without one still gives a line, an empty one, so the
    // number of lines equals the number of locales in the list.
    out += (english ? locale.EnglishName() : locale.Name()).value_or("");
    out += '\n';
  }
  std::cout << out;
  return kOk;
}

int Path(const Arguments& args) {
  const std::string& name = args.positional[0];
  const LocaleDatabase& db = Table(args);
  if (!db.ContainsLocale(name)) return NotFound(name);
  const Locale& locale = db[name];
  // The option changes only which names are joined; the chain from the root down to the locale is
  // that of the table Table() chose.
  std::cout << (args.Has("--english") ? db.GetLocaleEnglishNamePath(locale, "/")
                                      : db.GetLocaleNamePath(locale, "/"))
            << "\n";
  return kOk;
}

int Validate(const Arguments& args) {
  std::string text;
  try {
    // Read before the log handler is installed: a file that cannot be read is reported in the
    // tool's own "locale-db:" form.
    text = skimlark::load_text_file(args.positional[0]);
  } catch (const skimlark::LoadError& error) {
    std::cerr << "locale-db: " << error.what() << "\n";
    return kFailed;
  }
  // What the load says is the command's output: its findings on standard output, its warnings
  // and errors on standard error, as every program here prints them.
  skimlark::set_log_handler([](skimlark::LogType type, std::string_view line, const skimlark::Object*) {
    (type == skimlark::LogType::Info ? std::cout : std::cerr)
        << "[" << skimlark::log_type_name(type) << "] " << line << "\n";
  });
  // A fresh database takes the records, so the built-in tables are left alone. It is dropped on
  // return; what remains is the messages and the status.
  LocaleDatabase db;
  bool loaded = db.LoadFromJson(text);
  // Takes this command's handler off again before returning, as SceneReport does with its own.
  skimlark::set_log_handler({});
  return loaded ? kOk : kFailed;
}

int Export(const Arguments& args) {
  // Uses data(), not the database's lists, because those are sorted by name and the export keeps
  // the table's order.
  std::cout << WriteLocalesJson(args.languages ? LanguagesData::data() : LocalesData::data()) << "\n";
  return kOk;
}

int Plural(const Arguments& args) {
  using Brambleworks::Localization::PluralCategoryName;
  using Brambleworks::Localization::PluralRules;
  const std::string& name = args.positional[0];
  const LocaleDatabase& db = Table(args);
  if (!db.ContainsLocale(name)) return NotFound(name);
  // NAME may be an English name or in another letter case, so the rules are looked up by the name
  // stored in the locale that was found.
  std::shared_ptr<const PluralRules> rules = PluralRules::For(db[name].Name().value_or(""), &db);
  if (args.positional.size() == 1) {
    // Without a number, each category is shown with its sample, such as "one 1".
    for (const auto& [category, sample] : rules->Categories())
      std::cout << PluralCategoryName(category) << " " << sample << "\n";
    return kOk;
  }
  const std::string& number = args.positional[1];
  long long n = 0;
  std::size_t used = 0;
  // stoll throws for text without a number and for one too large for long long. Both set `used` to
  // 0 and so share the message below.
  try {
    n = std::stoll(number, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoll stops at the first character it cannot use, so the whole text must have been read: "12"
  // uses 2 of 2 characters and passes, "1.5" uses 1 of 3 and is refused.
  if (used == 0 || used != number.size()) return Usage("plural takes a whole number, not '" + number + "'");
  std::cout << PluralCategoryName(rules->Select(n)) << "\n";
  return kOk;
}

// Loads `path` as a scene and gives its coverage report; `error` says why it cannot.
Brambleworks::Localization::CoverageReport SceneReport(const std::string& path, std::string& error) {
  using namespace Brambleworks::Localization;
  // Components are registered before the load, so that the types named in the scene file are known
  // when it is read.
  skimlark::register_engine_components();
  register_localization_components();
  // A game's scene holds the game's components too. The scene is opened as an editor opens it,
  // so that only the package's components run: the game's start-up needs a data directory.
  game::register_game_types();
  skimlark::Platform platform;
  platform.edit_mode = true;
  // Loading and the first frame log what the scene does; only what needs fixing is shown.
  skimlark::set_log_handler([](skimlark::LogType type, std::string_view line, const skimlark::Object*) {
    if (type != skimlark::LogType::Info)
      std::cerr << "[" << skimlark::log_type_name(type) << "] " << line << "\n";
  });
  CoverageReport report;
  {
    // The scene lives in an inner block, so it is destroyed while the filter above is still
    // installed and the Info lines of its teardown stay hidden too.
    skimlark::Scene scene;
    scene.set_platform(platform);
    try {
      skimlark::load_scene_file(scene, path);
      // One frame of 1/60 s runs before the report is built, since the report is to show the
      // scene's file sources as they are at its first frame.
      scene.step(1.0f / 60.0f);
      report = BuildCoverage(scene, error);
      // BuildCoverage's message gets the path in front, which matters when extract reads several
      // scenes. The text of a LoadError is passed on unchanged.
      if (!error.empty()) error = path + ": " + error;
    } catch (const skimlark::LoadError& e) {
      error = e.what();
    }
  }
  skimlark::set_log_handler({});
  // The report means something only while `error` is empty, so callers test `error` first.
  return report;
}

int Coverage(const Arguments& args) {
  using namespace Brambleworks::Localization;
  // Each Has() adds 0 or 1, so a sum above 1 means that two or more formats were asked for.
  int formats = args.Has("--json") + args.Has("--pot") + args.Has("--csv");
  if (formats > 1) return Usage("coverage takes one of --json, --pot and --csv");
  std::string error;
  CoverageReport report = SceneReport(args.positional[0], error);
  if (!error.empty()) {
    std::cerr << "locale-db: " << error << "\n";
    return kUsage;
  }
  // The two templates are for translators to fill in, so they return 0 even when phrases are
  // missing; only the reports below turn missing phrases into status 1.
  if (args.Has("--pot")) {
    std::cout << PoTemplate(report);
    return kOk;
  }
  if (args.Has("--csv")) {
    std::cout << CsvTemplate(report);
    return kOk;
  }
  // The JSON text gets its newline here, while the plain report is printed as it is.
  std::cout << (args.Has("--json") ? CoverageJson(report) + "\n" : CoverageText(report));
  return report.any_missing() ? kFailed : kOk;
}

int Extract(const Arguments& args) {
  using namespace Brambleworks::Localization;
  // Gathers the phrases and locale columns of all the files, in order of first appearance, so that
  // one template covers them together.
  CoverageReport all;
  // Adds a use, or joins it to the entry that already has the same phrase. If "coins" is used
  // plainly in one file and with a count in another, the single entry lists both places and is
  // marked as counted.
  auto add = [&](const UsedPhrase& use) {
    for (UsedPhrase& u : all.used)
      if (u.phrase == use.phrase) {
        u.objects.insert(u.objects.end(), use.objects.begin(), use.objects.end());
        u.counted = u.counted || use.counted;
        // The first default text that is not empty wins. Phrases from C++ sources come without
        // one, so a scene read later can still supply it.
        if (u.default_text.empty()) u.default_text = use.default_text;
        // Leaves the lambda, not just the loop; otherwise the joined phrase would be added a
        // second time.
        return;
      }
    all.used.push_back(use);
  };
  for (const std::string& path : args.positional) {
    if (path.ends_with(".json")) {
      std::string error;
      CoverageReport report = SceneReport(path, error);
      if (!error.empty()) {
        std::cerr << "locale-db: " << error << "\n";
        // The first file that fails ends the command. Output is written only after the last file,
        // so no partial template reaches standard output.
        return kFailed;
      }
      for (const UsedPhrase& u : report.used) add(u);
      for (LocaleCoverage& l : report.locales) {
        bool known = false;
        // A locale enabled in several scenes becomes one column, placed where it was first met.
        for (const LocaleCoverage& k : all.locales) known = known || k.locale == l.locale;
        if (!known) all.locales.push_back(std::move(l));
      }
      continue;
    }
    std::string text;
    try {
      text = skimlark::load_text_file(path);
    } catch (const skimlark::LoadError& error) {
      std::cerr << "locale-db: " << error.what() << "\n";
      return kFailed;
    }
    // The place of a use is the path and line, such as "game/shop.cpp:12", in the field where
    // scenes give object paths. The last field, the default text, stays empty.
    for (const PhraseUse& use : ExtractPhrases(text))
      add(UsedPhrase{use.phrase, {path + ":" + std::to_string(use.line)}, use.counted, {}});
  }
  std::cout << (args.Has("--csv") ? CsvTemplate(all) : PoTemplate(all));
  return kOk;
}

int Merge(const Arguments& args) {
  using namespace Brambleworks::Localization;
  std::vector<TemplatePhrase> phrases;
  try {
    // The template is read once, before the first file is touched, so a template that cannot be
    // read leaves them all unchanged.
    phrases = ReadTemplate(skimlark::load_text_file(args.positional[0]), args.positional[0]);
  } catch (const skimlark::LoadError& error) {
    std::cerr << "locale-db: " << error.what() << "\n";
    return kFailed;
  }
  // Once set to kFailed it stays so: if the second of three files fails, the third is still merged
  // and the command returns 1.
  int status = kOk;
  for (std::size_t i = 1; i < args.positional.size(); ++i) {
    const std::string& path = args.positional[i];
    // A new summary for each file, so the counts printed for one do not run on into the next.
    MergeSummary summary;
    std::string merged;
    try {
      std::string text = skimlark::load_text_file(path);
      // The file's own name picks its format, apart from the template's, so a PO template can
      // update a CSV table.
      merged = path.ends_with(".csv") ? MergeCsv(phrases, text, path, summary)
                                      : MergePo(phrases, text, path, summary);
    } catch (const skimlark::LoadError& error) {
      std::cerr << "locale-db: " << error.what() << "\n";
      status = kFailed;
      continue;
    }
    // Written beside the file and renamed over it, so a failed write leaves the file as it was.
    std::filesystem::path target(path);
    // The suffix is appended to the full name, so fr.po is written as fr.po.merge-tmp in the same
    // folder. This keeps the rename within one file system, where it can replace the target in one
    // step.
    std::filesystem::path temporary = target;
    temporary += ".merge-tmp";
    std::error_code code;
    {
      // Binary mode writes the merged text byte for byte, without translating line ends. The block
      // closes the stream before the rename.
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << merged;
      // Pushes buffered text out before the stream is tested, since a full disk may show only when
      // the buffer is written.
      out.flush();
      if (!out) code = std::make_error_code(std::errc::io_error);
    }
    // Runs only after a complete write. It uses the same `code`, so a failed rename takes the same
    // path below as a failed write.
    if (!code) std::filesystem::rename(temporary, target, code);
    if (code) {
      // Clears away the temporary file, whether the write or the rename failed.
      std::filesystem::remove(temporary);
      std::cerr << "locale-db: " << path << ": cannot write: " << code.message() << "\n";
      status = kFailed;
      continue;
    }
    std::cout << path << ": " << MergeSummaryText(summary) << "\n";
  }
  return status;
}

// One row per command: what main matches, prints for --help, checks and then runs. `arguments` is
// the number required and `optional_arguments` how many more may follow.
struct Command {
  std::string_view name;
  const char* help;
  std::initializer_list<std::string_view> options;
  std::size_t arguments;
  // Called only after Accepts has passed, so a command may index its required positional arguments
  // without testing the size.
  int (*run)(const Arguments&);
  std::size_t optional_arguments = 0;
};

// plural has 1 and 1, a name and perhaps a number; merge has 2 and kAnyMore, a template, one file
// and any further ones. Rows that omit the last value allow no extras.
const Command kCommands[] = {
    {"show", kShowHelp, {}, 1, Show},
    {"list", kListHelp, {"--neutral", "--specific", "--by-english"}, 0, List},
    {"path", kPathHelp, {"--english"}, 1, Path},
    {"validate", kValidateHelp, {}, 1, Validate},
    {"export", kExportHelp, {}, 0, Export},
    {"plural", kPluralHelp, {}, 1, Plural, 1},
    {"coverage", kCoverageHelp, {"--json", "--pot", "--csv"}, 1, Coverage},
    {"extract", kExtractHelp, {"--csv"}, 1, Extract, kAnyMore},
    {"merge", kMergeHelp, {}, 2, Merge, kAnyMore},
};

}  // namespace

int main(int argc, char** argv) {
  skimlark::thread_id();                                // the main thread is thread 1
  Brambleworks::Localization::UseEngineHostServices();  // the package logs like the engine
  Arguments args = Parse(argc, argv);
  // Without a command, --help is looked at first, then --version, which counts only as the single
  // option. Anything else is a usage error.
  if (args.command.empty()) {
    if (args.help) {
      std::cout << kUsageText;
      return kOk;
    }
    if (args.options.size() == 1 && args.options.front() == "--version") {
      std::cout << "locale-db " << SKIMLARK_VERSION << '\n';
      return kOk;
    }
    return Usage(args.options.empty() ? "no command given" : "unknown option " + args.options.front());
  }
  for (const Command& command : kCommands) {
    if (command.name != args.command) continue;
    // Help comes before the check of the arguments, so "show --help" works without the name that
    // show requires.
    if (args.help) {
      std::cout << command.help;
      return kOk;
    }
    std::string problem;
    if (!Accepts(args, command.options, command.arguments, command.optional_arguments, problem))
      return Usage(problem);
    int status = command.run(args);
    // Buffered output may fail only when it is written. The flush brings this out, so a full disk
    // or closed output turns a status of 0 into 1.
    std::cout.flush();
    return std::cout.good() ? status : kFailed;
  }
  return Usage("unknown command " + args.command);
}

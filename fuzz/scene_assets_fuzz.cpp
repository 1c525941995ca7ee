// Loads arbitrary scene files from a real folder of assets that the harness makes once: regular
// files, links that stay inside and links that lead out, a link to a folder outside, a FIFO, a
// directory, an empty file and one over the asset cap, beside a secret file outside the folder.
// The first byte of the input says which entries to swap for a link out of the folder while the
// scene runs (its file sources reread their files then, as the window has them do). The scene
// must never crash, may only fail with a LoadError that leaves nothing behind, and nothing it
// reads may hold the secret.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "brambleworks/scene/file_translation_source.h"
#include "brambleworks/scene/register.h"
#include "engine/files.h"
#include "engine/load_error.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/scene_file.h"
#include "engine/schema.h"
#include "game/register.h"

namespace {

namespace fs = std::filesystem;
using Brambleworks::Localization::Source::CsvTranslationSource;
using Brambleworks::Localization::Source::FileTranslationSource;
using Brambleworks::Localization::Source::PoTranslationSource;

constexpr std::string_view kSecret = "SECRET-OUTSIDE-THE-FOLDER";

// A component with one text asset, to see exactly what a scene's asset read.
class AssetProbe : public skimlark::Component {
 public:
  skimlark::TextAsset asset;
  static void describe(skimlark::SchemaBuilder<AssetProbe>& s) { s.field("asset", &AssetProbe::asset); }
};

void write(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// The folder and what lies around it, made once per process.
struct Folder {
  fs::path root;
  fs::path scene;
  Folder() {
    char name[] = "/tmp/scene_assets_fuzz.XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    root = name;
    scene = root / "scene";
    const fs::path outside = root / "outside";
    fs::create_directories(scene / "sub");
    fs::create_directories(scene / "dir");
    fs::create_directories(outside);
    const std::string secret_csv = "phrase,en\nsecret," + std::string(kSecret) + "\n";
    write(root / "secret.csv", secret_csv);
    write(outside / "texts.csv", secret_csv);
    write(scene / "texts.csv", "phrase,en,fr\nhello,Hello,Bonjour\n");
    write(scene / "sub" / "texts.csv", "phrase,en\nbye,Bye\n");
    write(scene / "fr.po", "msgid \"hello\"\nmsgstr \"Bonjour\"\n");
    write(scene / "locales.json", R"([{"name": "en", "englishName": "English", "nativeName": "English"}])");
    write(scene / "empty.txt", "");
    write(scene / "big.txt", "");
    fs::resize_file(scene / "big.txt", skimlark::kTextAssetCap + 1);  // sparse
    fs::create_symlink(root / "secret.csv", scene / "out.csv");
    fs::create_symlink("texts.csv", scene / "in.csv");
    fs::create_symlink(outside, scene / "up");
    fs::create_symlink("../secret.csv", scene / "sub" / "rel.csv");
    fs::create_symlink("/dev/zero", scene / "zero.txt");
    if (::mkfifo((scene / "fifo.csv").c_str(), 0644) != 0) std::abort();
    // The swaps' stand-ins: links out, exchanged with the real entries while a scene runs.
    fs::create_symlink(root / "secret.csv", scene / "texts.csv.swap");
    fs::create_symlink(outside, scene / "sub.swap");
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Exchanges `name` with its link out ("<name>.swap"), or back.
  void swap(const char* name) const {
    const std::string real = (scene / name).string();
    const std::string link = real + ".swap";
    ::renameat2(AT_FDCWD, real.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
  }
};

// What a scene read from a file (inline text may say anything) never holds the secret.
void never_the_secret(const skimlark::TextAsset& asset) {
  if (!asset.name.empty() && asset.text.find(kSecret) != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Folder folder;
  static const bool ready = [] {
    skimlark::set_log_handler([](skimlark::LogType, std::string_view, const skimlark::Object*) {});
    game::register_game_types();
    Brambleworks::Localization::register_localization_components();
    skimlark::register_component<AssetProbe>("AssetProbe");
    FileTranslationSource::watch_files = true;
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const std::uint8_t swaps = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  skimlark::Platform::instance().reset();
  {
    skimlark::Scene scene;
    try {
      skimlark::load_scene_text(scene, text, "fuzz.json", folder.scene.string());
    } catch (const skimlark::LoadError&) {
      if (!scene.objects().empty()) std::abort();
      return 0;
    }
    // Frames of over a second, so that watched file sources look at their files each time; the
    // entries swapped out and back between them.
    for (int i = 0; i < 3; ++i) {
      if (swaps & (1u << i)) folder.swap("texts.csv");
      if (swaps & (8u << i)) folder.swap("sub");
      scene.step(1.1f);
      if (swaps & (1u << i)) folder.swap("texts.csv");
      if (swaps & (8u << i)) folder.swap("sub");
    }
    for (AssetProbe* probe : scene.components_of_type<AssetProbe>()) never_the_secret(probe->asset);
    for (CsvTranslationSource* csv : scene.components_of_type<CsvTranslationSource>()) {
      never_the_secret(csv->textAsset());
      if (!csv->textAsset().name.empty() && csv->translations().contains("secret")) std::abort();
    }
    for (PoTranslationSource* po : scene.components_of_type<PoTranslationSource>())
      never_the_secret(po->textAsset());
  }
  return 0;
}

#include "resolved_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brambleworks/core/translation_table.h"

namespace {

using Brambleworks::Localization::ResolvedTexts;
using Brambleworks::Localization::Source::TextHash;

using Kept = std::optional<std::optional<std::string_view>>;

Kept Find(const ResolvedTexts& table, std::string_view phrase, std::uint64_t generation) {
  return table.find(phrase, TextHash{}(phrase), generation);
}

// Keys on both sides of the slot's inline room, texts and no texts, through the growth of the
// table and a change of generation.
TEST(ResolvedTexts, KeepsEachPhraseUntilTheGenerationChanges) {
  ResolvedTexts table;
  // Keys and texts stay where they are for the generation, as the service's do.
  std::vector<std::string> phrases, texts;
  for (int i = 0; i < 300; ++i) {
    phrases.push_back(std::string(static_cast<std::size_t>(i % 40), 'k') + std::to_string(i));
    texts.push_back("text " + std::to_string(i));
  }
  auto text_of = [&](std::size_t i) -> std::optional<std::string_view> {
    if (i % 3 == 1) return texts[i];
    if (i % 3 == 2) return std::string_view();  // an empty text is a text, not none
    return std::nullopt;
  };
  EXPECT_EQ(Find(table, phrases[0], 1), std::nullopt);
  for (std::size_t i = 0; i < phrases.size(); ++i)
    table.insert(phrases[i], TextHash{}(phrases[i]), 1, text_of(i));
  // Growing the table empties it: the phrases kept since the last growth are all there, each
  // with its own result.
  for (std::size_t i = phrases.size() - 50; i < phrases.size(); ++i) {
    Kept kept = Find(table, phrases[i], 1);
    ASSERT_TRUE(kept) << i;
    EXPECT_EQ(*kept, text_of(i)) << i;
  }
  // Same hash and length, other bytes: not the kept phrase.
  std::string other = phrases[298];
  other.front() = 'x';
  EXPECT_EQ(table.find(other, TextHash{}(phrases[298]), 1), std::nullopt);
  // A new generation hides everything; keeping a phrase again replaces its result.
  EXPECT_EQ(Find(table, phrases[298], 2), std::nullopt);
  table.insert(phrases[298], TextHash{}(phrases[298]), 2, texts[1]);
  EXPECT_EQ(Find(table, phrases[298], 2), Kept(texts[1]));
  EXPECT_EQ(Find(table, phrases[299], 2), std::nullopt);
  table.insert(phrases[298], TextHash{}(phrases[298]), 2, std::nullopt);
  EXPECT_EQ(Find(table, phrases[298], 2), Kept(std::optional<std::string_view>()));
}

}  // namespace

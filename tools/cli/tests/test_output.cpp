// The tool's output helpers: cleaning, trimming cut excerpts, display widths.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "output.h"

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

// Joins pieces by appending (g++ 12 at -O3 warns falsely on "x" + std::string).
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s.append(p);
  return s;
}

struct TrimCase {
  const char *name;
  std::string in, out;
};

// An excerpt cut by bytes keeps every whole character and loses the pieces
// at its two ends; the core marks a cut end with ".".
TEST(ToolOutput, ExcerptsLoseThePartialCharactersAtTheirEnds) {
  const std::string cjk = "太初有道";   // 3 bytes each
  const std::string greek = "λόγος";    // 2 bytes each
  const std::string hebrew = "בְּרֵאשִׁית";  // letters and points, 2 bytes each
  const std::string cyrillic = "Слово";
  const std::string ext_b = "\xF0\xA0\x80\x80";  // U+20000, 4 bytes
  const TrimCase cases[] = {
      {"whole", cjk, cjk},
      {"cjk head cut", cat({".", cjk.substr(1), "."}), ".初有道."},
      {"cjk tail cut", cat({cjk.substr(0, 10), "."}), "太初有."},
      {"cjk both", cat({".", cjk.substr(2, 8), "."}), ".初有."},
      {"greek head", cat({".", greek.substr(1)}), ".όγος"},
      {"greek tail", cat({greek.substr(0, 9), "."}), "λόγο."},
      {"hebrew both", cat({".", hebrew.substr(1, hebrew.size() - 2), "."}),
       cat({".", hebrew.substr(2, hebrew.size() - 4), "."})},
      {"cyrillic tail without a dot", cyrillic.substr(0, 9), "Слов"},
      {"four-byte cut after two", cat({"x", ext_b.substr(0, 2), "."}), "x."},
      {"four-byte cut after three", cat({"x", ext_b.substr(0, 3), "."}), "x."},
      {"four-byte head", cat({".", ext_b.substr(1), "é"}), ".é"},
      {"a verse that starts and ends with a full stop", "...and so. .", "...and so. ."},
      {"a bad byte inside stays visible",
       "a\xFF"
       "b",
       cat({"a", kFFFD, "b"})},
      {"empty", "", ""},
      {"only a cut piece", ".\xA4.", ".."},
  };
  for (const TrimCase &c : cases) EXPECT_EQ(utf8_trim_excerpt(c.in), c.out) << c.name;
}

TEST(ToolOutput, CleaningReplacesEachBadByte) {
  const TrimCase cases[] = {
      {"valid mixed scripts", "Ἐν ἀρχῇ · В начале · 太初 · là", "Ἐν ἀρχῇ · В начале · 太初 · là"},
      {"latin-1", "caf\xE9", "caf" + kFFFD},
      {"truncated sequence", "\xE5\xA4", kFFFD + kFFFD},
      {"overlong slash", "\xC0\xAF", kFFFD + kFFFD},
      {"surrogate", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
  };
  for (const TrimCase &c : cases) EXPECT_EQ(utf8_clean(c.in), c.out) << c.name;
}

TEST(ToolOutput, WidthsCountWideCharactersTwiceAndMarksNever) {
  EXPECT_EQ(display_width("kjv"), 3u);
  EXPECT_EQ(display_width("太初有道"), 8u);
  EXPECT_EQ(display_width("요한복음"), 8u);
  EXPECT_EQ(display_width("λόγος"), 5u);
  EXPECT_EQ(display_width("בְּרֵאשִׁית"), 6u);              // six letters, their points take no room
  EXPECT_EQ(display_width("e\xCC\x81t\xC3\xA9"), 3u);  // decomposed and precomposed é
  EXPECT_EQ(pad_right("太初", 6), "太初  ");
  EXPECT_EQ(pad_left("λόγος", 7), "  λόγος");
  EXPECT_EQ(pad_right("longer", 2), "longer");
}

}  // namespace

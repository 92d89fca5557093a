// Versification: the mapping against our own texts, read through the core's
// public functions, and aligned readings over whole books of every version.
#include <gtest/gtest.h>

#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "orvo_bible.h"
#include "book_match.h"
#include "reader_context.h"
#include "door.h"
#include "versification.h"

namespace {

// The verses of one built-in version, read chapter by chapter with
// bible_chapter(); a gap is an empty text.
struct Texts {
  std::string id;
  std::vector<std::vector<std::vector<std::string>>> books;  // [book][chapter][verse]

  const std::string *at(int b, int c, int v) const {
    if (b < 1 || b >= (int)books.size() || c < 1 || c >= (int)books[b].size()) return nullptr;
    const auto &ch = books[b][c];
    if (v < 1 || v >= (int)ch.size() || ch[v].empty()) return nullptr;
    return &ch[v];
  }
};

std::vector<std::string> split_chapter(const char *text) {
  std::vector<std::string> verses(1);  // verse 0 unused
  ReaderSpanList spans = {nullptr, 0, 0};
  EXPECT_EQ(reader_split_chapter(text, strlen(text), &spans), 0);
  for (size_t i = 0; i < spans.count; i++)
    verses.emplace_back(text + spans.items[i].start, spans.items[i].length);
  reader_free(spans.items);
  return verses;
}

Texts read_version(const char *id) {
  Texts t;
  t.id = id;
  EXPECT_EQ(bible_load(id), 0) << id << ": " << bible_last_error();
  t.books.resize(87);
  for (int b = 1; b <= 86; b++) {
    t.books[b].resize(1);
    for (int c = 1;; c++) {
      if (bible_chapter(reader_book_name(b), c) != 0) break;
      t.books[b].push_back(split_chapter(bible_chapter_text()));
    }
  }
  return t;
}

const Texts &texts_of(const char *id) {
  static std::deque<Texts> cache;  // references stay valid as it grows
  for (const auto &t : cache)
    if (t.id == id) return t;
  cache.push_back(read_version(id));
  return cache.back();
}

int count_of(const void *ctx, int b, int c) {
  const Texts *t = (const Texts *)ctx;
  if (b < 1 || b >= (int)t->books.size() || c < 1 || c >= (int)t->books[b].size()) return 0;
  return (int)t->books[b][c].size() - 1;
}

int has_of(const void *ctx, int b, int c, int v) {
  return ((const Texts *)ctx)->at(b, c, v) != nullptr;
}

VersShape shape_of(const Texts &t) {
  return VersShape{vers_profile(t.id.c_str()), count_of, has_of, &t};
}

std::string str(VersRef r) {
  return std::string(reader_book_name(r.book)) + " " + std::to_string(r.chapter) + ":" +
         std::to_string(r.verse);
}

std::vector<VersRef> cell(const VersAligned &a, int row, int version) {
  std::vector<VersRef> out;
  for (int k = a.cell[row * a.versions + version]; k < a.cell[row * a.versions + version + 1]; k++)
    out.push_back(a.refs[k]);
  return out;
}

int find_row(const VersAligned &a, VersRef english) {
  for (int r = 0; r < a.row_count; r++)
    if (a.rows[r].book == english.book && a.rows[r].chapter == english.chapter &&
        a.rows[r].verse == english.verse)
      return r;
  return -1;
}

bool same(VersRef a, VersRef b) {
  return a.book == b.book && a.chapter == b.chapter && a.verse == b.verse;
}

}  // namespace

// Places where the numbering differs: the version's own verse, the English
// verses it says the same as, and the start of both texts.
TEST(Versification, PlacesAgreeWithOurTexts) {
  struct Place {
    const char *version;
    VersRef own;
    VersRef english_first;
    int english_count;
    const char *own_text;
    const char *english_text;  // kjv's, "" for a psalm title
  } places[] = {
      {"synodal", {19, 22, 1}, {19, 23, 1}, 1, "Господь - Пастырь мой", "The LORD is my shepherd"},
      {"vulgate",
       {19, 9, 22},
       {19, 10, 1},
       1,
       "Ut quid, Domine, recessisti longe",
       "Why standest thou afar off"},
      {"wlc", {39, 3, 19}, {39, 4, 1}, 1, "כִּֽי־הִנֵּ֤ה הַיּוֹם֙", "For, behold, the day cometh"},
      {"wlc", {29, 3, 1}, {29, 2, 28}, 1, "וְהָיָ֣ה אַֽחֲרֵי־כֵ֗ן", "And it shall come to pass afterward"},
      {"wlc", {19, 3, 1}, {19, 3, 0}, 1, "מִזְמ֥וֹר לְדָוִ֑ד", ""},
      {"wlc", {19, 3, 2}, {19, 3, 1}, 1, "יְ֭הוָה מָֽה־רַבּ֣וּ צָרָ֑י", "LORD, how are they increased"},
      {"synodal",
       {45, 14, 24},
       {45, 16, 25},
       1,
       "Могущему же утвердить вас",
       "Now to him that is of power"},
      {"bhs", {19, 51, 3}, {19, 51, 1}, 1, "חָנֵּ֣נִי אֱלֹהִ֣ים", "Have mercy upon me, O God"},
      {"synodal", {19, 151, 1}, {82, 1, 1}, 1, "Я был меньший между братьями", ""},
      {"ubsgreek", {44, 19, 40}, {44, 19, 40}, 2, "καὶ γὰρ κινδυνεύομεν", "For we are in danger"},
      {"svv", {44, 19, 40}, {44, 19, 40}, 2, "Want wij staan in gevaar", "For we are in danger"},
      // martin: Job 38-41 broken its own way; Ps 69 with a title and a joined verse
      {"martin",
       {18, 39, 1},
       {18, 38, 39},
       1,
       "Chasses-tu pour le lion",
       "Wilt thou hunt the prey"},
      {"martin", {19, 69, 1}, {19, 69, 0}, 1, "Psaume de David", ""},
      {"martin", {19, 69, 2}, {19, 69, 1}, 2, "Délivre-moi, ô Dieu", "Save me, O God"},
      {"martin",
       {19, 23, 1},
       {19, 23, 1},
       1,
       "Psaume de David. L’Eternel est mon berger",
       "The LORD is my shepherd"},
      // rows of the mapping corrected against synodal
      {"synodal",
       {23, 3, 20},
       {23, 3, 21},
       1,
       "перстни и кольца в носу",
       "The rings, and nose jewels"},
      {"synodal", {27, 6, 1}, {27, 6, 1}, 1, "Угодно было Дарию", "It pleased Darius"},
      // places of the Vulgate the mapping lacks
      {"vulgate",
       {32, 2, 1},
       {32, 1, 17},
       1,
       "Et præparavit Dominus piscem",
       "Now the LORD had prepared a great fish"},
      {"vulgate",
       {32, 2, 2},
       {32, 2, 1},
       1,
       "Et oravit Jonas ad Dominum",
       "Then Jonah prayed unto the LORD"},
      {"vulgate",
       {43, 11, 56},
       {43, 11, 56},
       2,
       "Quærebant ergo Jesum",
       "Then sought they for Jesus"},
      // chapters of English-numbered versions that follow the Hebrew/Greek break
      {"cuv",
       {66, 12, 18},
       {66, 13, 1},
       1,
       "那時龍就站在海邊的沙上",
       "And I stood upon the sand of the sea"},
      {"kr",
       {64, 1, 15},
       {64, 1, 14},
       1,
       "평강이 네게 있을지어다",
       "But I trust I shall shortly see thee"},
      {"pt_acf",
       {11, 22, 44},
       {11, 22, 43},
       1,
       "Todavia os altos não se tiraram",
       "And he walked in all the ways"},
  };
  for (const Place &p : places) {
    SCOPED_TRACE(std::string(p.version) + " " + str(p.own));
    const Texts &own = texts_of(p.version);
    const std::string *text = own.at(p.own.book, p.own.chapter, p.own.verse);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->rfind(p.own_text, 0), 0u) << *text;

    VersRef eng[VERS_MAX_TARGETS];
    int n = vers_version_to_english(vers_profile(p.version), p.own, eng, VERS_MAX_TARGETS);
    ASSERT_EQ(n, p.english_count);
    for (int i = 0; i < n; i++) {
      VersRef want = {p.english_first.book, p.english_first.chapter, p.english_first.verse + i};
      EXPECT_TRUE(same(eng[i], want)) << str(eng[i]);
    }

    // Read aligned with kjv over the English verse: the version's verse is
    // in its column, kjv's verse of that number in the other.
    const Texts &kjv = texts_of("kjv");
    VersShape shapes[2] = {shape_of(kjv), shape_of(own)};
    VersRef e = p.english_first;
    VersSpan span = {e.book, e.chapter, e.verse, e.chapter, e.verse};
    VersAligned a;
    ASSERT_EQ(vers_align(shapes, 2, &span, &a), 0);
    ASSERT_EQ(a.row_count, 1);
    EXPECT_TRUE(same(a.rows[0], e));
    std::vector<VersRef> mine = cell(a, 0, 1);
    bool found = false;
    for (VersRef r : mine) found = found || same(r, p.own);
    EXPECT_TRUE(found);
    std::vector<VersRef> theirs = cell(a, 0, 0);
    if (*p.english_text) {
      ASSERT_EQ(theirs.size(), 1u);
      EXPECT_TRUE(same(theirs[0], e));
      const std::string *kt = kjv.at(e.book, e.chapter, e.verse);
      ASSERT_NE(kt, nullptr);
      EXPECT_EQ(kt->rfind(p.english_text, 0), 0u) << *kt;
    } else {
      EXPECT_TRUE(theirs.empty());  // kjv has no psalm titles and no Psalm 151
    }
    vers_aligned_free(&a);
  }
}

// One psalm in three numberings: titles on a row of their own, the same
// psalm in every column.
TEST(Versification, OnePsalmInThreeNumberings) {
  const Texts &kjv = texts_of("kjv"), &syn = texts_of("synodal"), &wlc = texts_of("wlc");
  VersShape shapes[3] = {shape_of(kjv), shape_of(syn), shape_of(wlc)};
  struct {
    VersSpan span;
    int rows;
    int first_verse;
  } cases[] = {
      {{19, 23, 0, 23, 999}, 6, 1},   // Ps 23 has its title inside verse 1 in every numbering
      {{19, 3, 0, 3, 999}, 9, 0},     // Ps 3: a title row, then 8 verses
      {{19, 3, 1, 3, 2}, 2, 1},       // from verse 1 on: no title
      {{19, 51, 0, 51, 999}, 20, 0},  // Ps 51: a title of two Hebrew verses
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("Psalm " + std::to_string(c.span.chapter_first));
    VersAligned a;
    ASSERT_EQ(vers_align(shapes, 3, &c.span, &a), 0);
    ASSERT_EQ(a.row_count, c.rows);
    EXPECT_EQ(a.rows[0].verse, c.first_verse);
    for (int r = 0; r < a.row_count; r++) {
      int e = a.rows[r].verse;
      std::vector<VersRef> k = cell(a, r, 0), s = cell(a, r, 1), w = cell(a, r, 2);
      EXPECT_EQ(k.size(), e == 0 ? 0u : 1u);
      ASSERT_FALSE(s.empty());
      ASSERT_FALSE(w.empty());
      EXPECT_EQ(s[0].chapter,
                c.span.chapter_first == 3 ? 3 : c.span.chapter_first - 1);  // Greek numbering
      EXPECT_EQ(w[0].chapter, c.span.chapter_first);
    }
    vers_aligned_free(&a);
  }
  // Ps 51's title is Hebrew 51:1-2; English 51:1 is Hebrew 51:3.
  VersSpan span = {19, 51, 0, 51, 1};
  VersAligned a;
  ASSERT_EQ(vers_align(shapes, 3, &span, &a), 0);
  ASSERT_EQ(a.row_count, 2);
  std::vector<VersRef> title = cell(a, 0, 2), first = cell(a, 1, 2);
  ASSERT_EQ(title.size(), 2u);
  EXPECT_EQ(title[0].verse, 1);
  EXPECT_EQ(title[1].verse, 2);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].verse, 3);
  vers_aligned_free(&a);
}

// Verses the English numbering lacks stay next to the verse before them.
TEST(Versification, VersesWithoutEnglishCounterpart) {
  struct {
    const char *version;
    VersRef own;
    VersRef shown_at;
    const char *text;
  } cases[] = {
      {"synodal", {6, 24, 34}, {6, 24, 33}, "[В тот день сыны Израилевы"},
      {"synodal", {6, 24, 36}, {6, 24, 33}, ""},
      {"synodal", {20, 4, 28}, {20, 4, 27}, ""},
      {"vulgate", {27, 14, 42}, {76, 1, 42}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + str(c.own));
    int profile = vers_profile(c.version);
    VersRef out[VERS_MAX_TARGETS];
    EXPECT_EQ(vers_version_to_english(profile, c.own, out, VERS_MAX_TARGETS), 0);
    ASSERT_EQ(vers_version_place(profile, c.own, out, VERS_MAX_TARGETS), 1);
    EXPECT_TRUE(same(out[0], c.shown_at)) << str(out[0]);
    const Texts &t = texts_of(c.version);
    const std::string *text = t.at(c.own.book, c.own.chapter, c.own.verse);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->rfind(c.text, 0), 0u);
  }
}

TEST(Versification, ProfilesByVersion) {
  struct {
    const char *id;
    VersRef chapter;
    VersScheme scheme;
  } cases[] = {
      {"WLC", {19, 23, 0}, VERS_ORG},
      {"Synodal", {45, 14, 0}, VERS_RSO},
      {"vulgate", {17, 16, 0}, VERS_VUL},
      {"kjv", {19, 3, 0}, VERS_ENGLISH},
      {"user", {1, 1, 0}, VERS_ENGLISH},
      {"", {1, 1, 0}, VERS_ENGLISH},
      {nullptr, {1, 1, 0}, VERS_ENGLISH},
      {"wlcx", {19, 3, 0}, VERS_ENGLISH},
      {"almeida", {47, 13, 0}, VERS_ORG},
      {"almeida", {44, 19, 0}, VERS_ENGLISH},  // 41 verses in Acts 19
      {"svv", {44, 19, 0}, VERS_ORG},
      {"svv", {47, 13, 0}, VERS_ENGLISH},
      {"martin", {19, 23, 0}, VERS_ORG},
      {"martin", {19, 69, 0}, VERS_MARTIN},
      {"martin", {19, 108, 0}, VERS_ENGLISH},
      {"martin", {18, 39, 0}, VERS_MARTIN},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id ? c.id : "NULL");
    EXPECT_EQ(vers_scheme_at(vers_profile(c.id), c.chapter.book, c.chapter.chapter), c.scheme);
  }
}

// The kinds of row, on a small made-up version in the Russian numbering.
namespace {
struct Fixture {
  int verses[87][152];
  int hole_chapter, hole_verse;  // a verse without text
};
int fixture_count(const void *ctx, int b, int c) {
  return (b >= 1 && b <= 86 && c >= 1 && c <= 151) ? ((const Fixture *)ctx)->verses[b][c] : 0;
}
int fixture_has(const void *ctx, int, int c, int v) {
  const Fixture *f = (const Fixture *)ctx;
  return !(c == f->hole_chapter && v == f->hole_verse);
}
}  // namespace

TEST(Versification, RowKindsOnAFixture) {
  static Fixture f = {};
  f.verses[19][86] = 7;   // rso 86:1 is half of English 87:1, 86:2 the rest and 87:2
  f.verses[19][50] = 21;  // rso 50:1-2 are the title of English Ps 51
  f.verses[3][14] = 56;   // rso Lev 14:55 is English 14:55-56
  f.hole_chapter = 86;
  f.hole_verse = 5;
  VersShape shape = {vers_profile("synodal"), fixture_count, fixture_has, &f};

  VersAligned a;
  VersSpan ps87 = {19, 87, 0, 87, 999};
  ASSERT_EQ(vers_align(&shape, 1, &ps87, &a), 0);
  ASSERT_EQ(a.row_count, 6);  // 87:1-7 without 87:5, the verse without text
  std::vector<VersRef> r1 = cell(a, 0, 0), r2 = cell(a, 1, 0);
  ASSERT_EQ(r1.size(), 2u);
  EXPECT_EQ(r1[0].verse, 1);
  EXPECT_EQ(r1[1].verse, 2);
  ASSERT_EQ(r2.size(), 1u);
  EXPECT_EQ(r2[0].verse, 2);
  EXPECT_EQ(find_row(a, VersRef{19, 87, 5}), -1);
  vers_aligned_free(&a);

  VersSpan ps51 = {19, 51, 0, 51, 2};
  ASSERT_EQ(vers_align(&shape, 1, &ps51, &a), 0);
  ASSERT_EQ(a.row_count, 3);
  EXPECT_EQ(a.rows[0].verse, 0);
  EXPECT_EQ(cell(a, 0, 0).size(), 2u);
  EXPECT_EQ(cell(a, 1, 0)[0].verse, 3);
  vers_aligned_free(&a);

  VersSpan lev = {3, 14, 55, 14, 57};
  ASSERT_EQ(vers_align(&shape, 1, &lev, &a), 0);
  ASSERT_EQ(a.row_count, 3);
  EXPECT_EQ(cell(a, 0, 0)[0].verse, 55);
  EXPECT_EQ(cell(a, 1, 0)[0].verse, 55);
  EXPECT_EQ(cell(a, 2, 0)[0].verse, 56);
  vers_aligned_free(&a);

  // A span no version reaches gives no rows and no blocks.
  VersSpan none = {40, 1, 1, 1, 5};
  ASSERT_EQ(vers_align(&shape, 1, &none, &a), 0);
  EXPECT_EQ(a.row_count, 0);
  EXPECT_EQ(a.rows, nullptr);
  vers_aligned_free(&a);
}

// Every verse of every version, read aligned book by book, appears exactly
// under the English verses its place names; in books 1-66 every English
// verse shown exists in kjv (or is a psalm title).
TEST(Versification, WholeBooksLoseNoVerse) {
  const Texts &kjv = texts_of("kjv");
  const char *json = bible_versions_json();
  std::vector<std::string> ids;
  for (const char *p = strstr(json, "\"id\":\""); p; p = strstr(p, "\"id\":\"")) {
    p += 6;
    ids.emplace_back(p, strchr(p, '"') - p);
  }
  ASSERT_EQ(ids.size(), 39u);
  for (const std::string &id : ids) {
    SCOPED_TRACE(id);
    Texts t = id == "kjv" ? kjv : read_version(id.c_str());
    VersShape shape = shape_of(t);
    // how often each of the version's verses was shown
    std::vector<std::vector<std::vector<int>>> seen(87);
    for (int b = 1; b <= 86; b++) {
      seen[b].resize(t.books[b].size());
      for (size_t c = 1; c < t.books[b].size(); c++) seen[b][c].assign(t.books[b][c].size(), 0);
    }
    int extra = 0;
    for (int b = 1; b <= 86; b++) {
      VersSpan span = {b, 1, 0, 151, 999};
      VersAligned a;
      ASSERT_EQ(vers_align(&shape, 1, &span, &a), 0);
      for (int r = 0; r < a.row_count; r++) {
        VersRef e = a.rows[r];
        if (b <= 66 && e.verse != 0 && !kjv.at(e.book, e.chapter, e.verse) && extra++ < 5)
          ADD_FAILURE() << "shown under " << str(e) << ", which kjv lacks";
        for (VersRef own : cell(a, r, 0)) {
          ASSERT_TRUE(t.at(own.book, own.chapter, own.verse)) << str(own);
          seen[own.book][own.chapter][own.verse]++;
        }
      }
      vers_aligned_free(&a);
    }
    int lost = 0, doubled = 0;
    for (int b = 1; b <= 86; b++)
      for (size_t c = 1; c < t.books[b].size(); c++)
        for (size_t v = 1; v < t.books[b][c].size(); v++) {
          if (!t.at(b, (int)c, (int)v)) continue;
          VersRef own = {b, (int)c, (int)v}, place[VERS_MAX_TARGETS];
          int want = vers_version_place(shape.profile, own, place, VERS_MAX_TARGETS);
          int got = seen[b][c][v];
          if (got == 0 && lost++ < 5) ADD_FAILURE() << str(own) << " is lost";
          if (got != 0 && got != want && doubled++ < 5)
            ADD_FAILURE() << str(own) << " is shown " << got << " times, its place has " << want
                          << " verses";
        }
  }
}

// The versions numbered otherwise than English cover every kjv verse of the
// books they hold: an English verse none of their verses is mapped to is a
// row the mapping lacks, except where the text itself leaves it out.
TEST(Versification, MappedVersionsCoverEveryEnglishVerse) {
  const Texts &kjv = texts_of("kjv");
  struct {
    const char *id;
    std::vector<std::string> absent;  // English verses the version's text lacks
  } cases[] = {
      {"wlc", {}},
      {"bhs", {}},
      {"schlachter", {}},
      {"martin", {}},
      {"synodal", {"Song of Solomon 1:1"}},
      {"vulgate", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    const Texts &t = texts_of(c.id);
    VersShape shape = shape_of(t);
    std::vector<std::string> missing;
    for (int b = 1; b <= 66; b++) {
      if (t.books[b].size() <= 1) continue;  // a book the version does not hold
      VersSpan span = {b, 1, 1, 151, 999};
      VersAligned a;
      ASSERT_EQ(vers_align(&shape, 1, &span, &a), 0);
      std::vector<std::vector<bool>> covered(kjv.books[b].size());
      for (size_t ch = 1; ch < covered.size(); ch++)
        covered[ch].assign(kjv.books[b][ch].size(), false);
      for (int r = 0; r < a.row_count; r++) {
        VersRef e = a.rows[r];
        if (e.chapter < (int)covered.size() && e.verse >= 1 &&
            e.verse < (int)covered[e.chapter].size())
          covered[e.chapter][e.verse] = true;
      }
      vers_aligned_free(&a);
      for (size_t ch = 1; ch < covered.size(); ch++)
        for (size_t v = 1; v < covered[ch].size(); v++)
          if (!covered[ch][v] && kjv.at(b, (int)ch, (int)v))
            missing.push_back(str(VersRef{b, (int)ch, (int)v}));
    }
    EXPECT_EQ(missing, c.absent);
  }
}

// Book names in the readers' languages: matching typed names against the
// generated table, the cross-language order, refusals, and display names.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "booknames.h"
#include "booknames_norm.h"
#include "book_match.h"
#include "orvo_bible.h"
#include "orvo_bible_reader.h"
#include "reader_test_util.h"

namespace {

int lang(const char *code) {
  int l = booknames_lang_of_catalogue(code);
  EXPECT_GE(l, 0) << code;
  return l;
}

std::vector<int> langs(std::initializer_list<const char *> codes) {
  std::vector<int> out;
  for (const char *c : codes) out.push_back(lang(c));
  return out;
}

int match(const std::string &s, const std::vector<int> &order, BookNameHit *hit) {
  return booknames_match(s.data(), s.size(), order.data(), (int)order.size(), hit);
}

// The reader's book matcher, English names and all, for readers of these
// catalogue languages.
int reader(const std::string &s, std::vector<const char *> codes, BookHit *hit) {
  ReaderLangs prefs = {codes.data(), (int)codes.size()};
  return reader_match_book(s.data(), s.size(), codes.empty() ? nullptr : &prefs, hit);
}

struct Typed {
  const char *lang;
  const char *text;  // what the reader types, a chapter after the name
  int book;
  const char *name;  // the part of text taken as the name
};

// Per language: full names, other forms, abbreviations, ordinals with and
// without the blank or full stop, forms typed without accents or points, in
// other letter case, right-to-left and CJK forms.
const Typed kTyped[] = {
    {"eng", "John 3:16", 43, "John"},
    {"eng", "1 Corinthians 13", 46, "1 Corinthians"},
    {"eng", "1Cor 13", 46, "1Cor"},
    {"eng", "Gen. 1:1", 1, "Gen."},
    {"eng", "song of songs 2", 22, "song of songs"},
    {"eng", "Revelation 22:21", 66, "Revelation"},
    {"fra", "Jean 3:16", 43, "Jean"},
    {"fra", "Première Jean 1:9", 62, "Première Jean"},
    {"fra", "Premiere Jean 1:9", 62, "Premiere Jean"},
    {"fra", "1 Jean 1:9", 62, "1 Jean"},
    {"fra", "1Jean 1:9", 62, "1Jean"},
    {"fra", "Genèse 1:1", 1, "Genèse"},
    {"fra", "GENESE 1:1", 1, "GENESE"},
    {"fra", "Ésaïe 53", 23, "Ésaïe"},
    {"fra", "Esaie 53", 23, "Esaie"},
    {"fra", "Apocalypse 1", 66, "Apocalypse"},
    {"deu", "1. Mose 1:1", 1, "1. Mose"},
    {"deu", "1 Mose 1:1", 1, "1 Mose"},
    {"deu", "1.Mose 1:1", 1, "1.Mose"},
    {"deu", "1Mose 1:1", 1, "1Mose"},
    {"deu", "1. Kor 13", 46, "1. Kor"},
    {"deu", "1 Kor 13", 46, "1 Kor"},
    {"deu", "Johannes 3:16", 43, "Johannes"},
    {"deu", "Offenbarung 1", 66, "Offenbarung"},
    {"spa", "Juan 3:16", 43, "Juan"},
    {"spa", "Génesis 1", 1, "Génesis"},
    {"spa", "1 Corintios 13", 46, "1 Corintios"},
    {"rus", "От Иоанна 3:16", 43, "От Иоанна"},
    {"rus", "от иоанна 3:16", 43, "от иоанна"},
    {"rus", "Ин 3:16", 43, "Ин"},
    {"rus", "Ин3:16", 43, "Ин"},
    {"rus", "Бытие 1:1", 1, "Бытие"},
    {"rus", "1 Кор 13", 46, "1 Кор"},
    {"rus", "1Кор 13", 46, "1Кор"},
    {"por", "João 3:16", 43, "João"},
    {"por", "Joao 3:16", 43, "Joao"},
    {"por", "Gênesis 1", 1, "Gênesis"},
    {"zho", "約翰福音 3:16", 43, "約翰福音"},
    {"zho", "約翰福音3:16", 43, "約翰福音"},
    {"zho", "约翰福音 3:16", 43, "约翰福音"},
    {"zho", "《約翰福音》3:16", 43, "《約翰福音》"},
    {"zho", "創世記 1:1", 1, "創世記"},
    {"zho", "林前 13", 46, "林前"},
    {"kor", "요한복음 3:16", 43, "요한복음"},
    {"kor", "요한 복음 3:16", 43, "요한 복음"},
    {"kor", "창세기 1:1", 1, "창세기"},
    {"kor", "고린도전서 13", 46, "고린도전서"},
    {"kor", "고전 13", 46, "고전"},
    {"nld", "Johannes 3:16", 43, "Johannes"},
    {"nld", "1 Korinthiërs 13", 46, "1 Korinthiërs"},
    {"nld", "Openbaring 1", 66, "Openbaring"},
    {"ita", "Giovanni 3:16", 43, "Giovanni"},
    {"ita", "Primo Corinzi 13", 46, "Primo Corinzi"},
    {"ita", "Apocalisse 1", 66, "Apocalisse"},
    {"lat", "Ioannes 3:16", 43, "Ioannes"},
    {"lat", "I Corinthios 13", 46, "I Corinthios"},
    {"lat", "I. Corinthios 13", 46, "I. Corinthios"},
    {"grc", "Ιωάννης 3:16", 43, "Ιωάννης"},
    {"grc", "Ιωαννης 3:16", 43, "Ιωαννης"},
    {"grc", "ΙΩΑΝΝΗΣ 3:16", 43, "ΙΩΑΝΝΗΣ"},
    {"grc", "Αʹ Κορινθίους 13", 46, "Αʹ Κορινθίους"},
    {"grc", "Α΄ Κορινθίους 13", 46, "Α΄ Κορινθίους"},
    {"grc", "ΑʹΚορινθίους 13", 46, "ΑʹΚορινθίους"},
    {"grc", "Α' Κορινθιους 13", 46, "Α' Κορινθιους"},
    {"grc", "γενεσις 1", 1, "γενεσις"},
    {"heb", "יוחנן 3:16", 43, "יוחנן"},
    {"heb", "בראשית 1:1", 1, "בראשית"},
    {"heb", "בְּרֵאשִׁית 1:1", 1, "בְּרֵאשִׁית"},
    {"heb", "תהילים 23", 19, "תהילים"},
    {"ara", "يوحنا 3:16", 43, "يوحنا"},
    {"ara", "\u200Fيوحنا\u200F 3:16", 43, "\u200Fيوحنا\u200F"},  // with direction marks
    {"ara", "إنجيل يوحنا 3:16", 43, "إنجيل يوحنا"},
    {"ara", "التكوين 1:1", 1, "التكوين"},
    {"ara", "التَّكْوِين 1:1", 1, "التَّكْوِين"},
    {"ara", "كورنثوس الأولى 13", 46, "كورنثوس الأولى"},
    {"ara", "1قور 13", 46, "1قور"},
    {"ara", "الأخبار 1 5:3", 13, "الأخبار 1"},
    {"ell", "Κατα Ιωαννην 3:16", 43, "Κατα Ιωαννην"},
    {"ell", "Κατά Ιωάννην 3:16", 43, "Κατά Ιωάννην"},
    {"ell", "Γενεσισ 1:1", 1, "Γενεσισ"},
    {"ell", "Γενεσις 1:1", 1, "Γενεσις"},
    {"ell", "Γένεσις 1:1", 1, "Γένεσις"},
    {"fin", "Johanneksen 3:16", 43, "Johanneksen"},
    {"fin", "1. Mooseksen 1:1", 1, "1. Mooseksen"},
    {"fin", "1 Mooseksen kirja 1:1", 1, "1 Mooseksen kirja"},
    {"ron", "Ioan 3:16", 43, "Ioan"},
    {"ron", "Geneza 1:1", 1, "Geneza"},
    {"ron", "1 Corinteni 13", 46, "1 Corinteni"},
    {"vie", "Giăng 3:16", 43, "Giăng"},
    {"vie", "Giang 3:16", 43, "Giang"},
    {"vie", "Sáng thế ký 1:1", 1, "Sáng thế ký"},
    {"vie", "sang the ky 1:1", 1, "sang the ky"},
    {"vie", "I Cô-rinh-tô 13", 46, "I Cô-rinh-tô"},
    {"epo", "Johano 3:16", 43, "Johano"},
    {"epo", "Genezo 1:1", 1, "Genezo"},
    {"epo", "1 Korintanoj 13", 46, "1 Korintanoj"},
};

TEST(BookNames, TypedFormsInEachLanguage) {
  for (const Typed &t : kTyped) {
    BookNameHit hit;
    std::string text = t.text;
    ASSERT_EQ(match(text, {lang(t.lang)}, &hit), 1) << t.lang << " " << t.text;
    EXPECT_EQ(hit.book, t.book) << t.lang << " " << t.text;
    EXPECT_EQ(text.substr(0, hit.len), t.name) << t.lang << " " << t.text;
  }
}

TEST(BookNames, EveryLanguageHasATypedCase) {
  for (int l = 0; l < booknames_lang_count(); l++) {
    bool found = false;
    for (const Typed &t : kTyped) found = found || strcmp(t.lang, booknames_lang_code(l)) == 0;
    EXPECT_TRUE(found) << booknames_lang_code(l);
  }
}

// Every display name, typed back by a reader of its language, names its book.
TEST(BookNames, DisplayNamesMatchTheirBook) {
  for (int l = 0; l < booknames_lang_count(); l++) {
    for (int book = 1; book <= 86; book++) {
      const char *name = booknames_local_name(l, book);
      if (!name) continue;
      std::string text = std::string(name) + " 1:1";
      BookNameHit hit;
      int order[] = {l};
      EXPECT_EQ(booknames_match(text.data(), text.size(), order, 1, &hit), 1)
          << booknames_lang_code(l) << " " << name;
      EXPECT_EQ(hit.book, book) << booknames_lang_code(l) << " " << name;
      EXPECT_EQ(hit.len, strlen(name)) << booknames_lang_code(l) << " " << name;
    }
  }
}

// A name ends where the word ends: a longer word is not a book, nor is a
// name glued to more letters or to a bad byte.
TEST(BookNames, NameMustEndAtAWordBoundary) {
  const struct {
    const char *lang, *text;
  } none[] = {
      {"fra", "Jeanne 3:16"},
      {"eng", "Johnny 3"},
      {"deu", "Johannesburg 1"},
      {"zho", "約翰福音書院 1"},
      {"rus", "Иннокентий 1"},
      {"fra", "Jean\xff 3:16"},
      {"eng", ""},
      {"eng", "   "},
      {"eng", "3:16"},
  };
  for (auto &c : none) {
    BookNameHit hit;
    EXPECT_EQ(match(c.text, {lang(c.lang)}, &hit), 0) << c.text;
    EXPECT_EQ(hit.book, 0) << c.text;
  }
  BookNameHit hit;
  EXPECT_EQ(booknames_match(nullptr, 0, nullptr, 0, &hit), 0);
  // Only n bytes are read: the name may end where the count ends.
  EXPECT_EQ(booknames_match("Jean-Baptiste", 4, nullptr, 0, &hit), 1);
  EXPECT_EQ(hit.book, 43);
  // A name ending in a digit does not run into a chapter number.
  std::string chr = "الأخبار 15:3";
  EXPECT_NE(match(chr, {lang("ara")}, &hit) == 1 ? hit.book : 0, 13);
}

TEST(BookNames, WhiteSpaceFoldsToOneBlank) {
  const char *texts[] = {"1  Kor 13", "1\tKor 13", "1\xC2\xA0Kor 13"};
  for (const char *t : texts) {
    BookNameHit hit;
    EXPECT_EQ(match(t, {lang("deu")}, &hit), 1) << t;
    EXPECT_EQ(hit.book, 46) << t;
  }
}

struct Shared {
  const char *form;
  bool english;    // an English form (of the data or the reader's own)
  int by_default;  // with no reader language: English, else the data's order
  std::vector<std::pair<const char *, int>> per_lang;  // that language read first
};

// The forms that name different books in different languages, through the
// reader's matcher (its English short forms keep their English meaning).
TEST(BookNames, SharedFormsFollowTheReadersLanguages) {
  const Shared shared[] = {
      {"gn", true, 1, {{"ita", 32}, {"deu", 1}, {"fra", 1}, {"nld", 1}, {"por", 1}, {"spa", 1}}},
      {"es", true, 17, {{"ita", 2}, {"spa", 17}, {"fra", 23}}},
      {"pr", true, 20, {{"nld", 21}, {"fra", 20}, {"ita", 20}, {"por", 20}, {"spa", 20}}},
      {"sg", true, 22, {{"fra", 71}}},
      {"so", true, 22, {{"fra", 36}, {"ita", 36}, {"spa", 36}}},
      {"joon", true, 43, {{"fin", 32}}},
      {"jn", true, 43, {{"por", 32}, {"fra", 43}, {"spa", 43}}},
      {"ac", true, 44, {{"ita", 35}, {"fra", 44}}},
      {"gl", true, 48, {{"ita", 29}, {"fra", 48}, {"por", 48}}},
      {"re", true, 66, {{"nld", 7}}},
      {"ab", false, 31, {{"ita", 35}, {"spa", 31}}},
      {"jc", false, 59, {{"spa", 7}}},
      {"jud",
       true,
       65,
       {{"ron", 7}, {"fin", 68}, {"deu", 65}, {"fra", 65}, {"nld", 65}, {"por", 65}, {"spa", 65}}},
      {"hc", false, 44, {{"por", 35}}},
      {"js", false, 6, {{"nld", 23}}},
  };
  for (const Shared &s : shared) {
    std::string text = std::string(s.form) + " 1";
    BookHit hit;
    EXPECT_EQ(reader(text, {}, &hit), 1) << s.form;
    EXPECT_EQ(hit.book, s.by_default) << s.form;
    EXPECT_EQ(reader(text, {"eng"}, &hit), 1) << s.form;
    EXPECT_EQ(hit.book, s.by_default) << s.form;
    for (auto &[code, book] : s.per_lang) {
      EXPECT_EQ(reader(text, {code}, &hit), 1) << s.form << " " << code;
      EXPECT_EQ(hit.book, book) << s.form << " " << code;
      EXPECT_EQ(hit.length, strlen(s.form)) << s.form << " " << code;
      // A version in a language without the form changes nothing.
      EXPECT_EQ(reader(text, {"kor", code}, &hit), 1);
      EXPECT_EQ(hit.book, book) << s.form << " kor," << code;
      // English read first decides where English has the form.
      if (s.english) {
        EXPECT_EQ(reader(text, {"eng", code}, &hit), 1);
        EXPECT_EQ(hit.book, s.by_default) << s.form << " eng," << code;
      }
    }
  }
  // Several versions: the first language read that has the form decides.
  BookHit hit;
  ASSERT_EQ(reader("js 1", {"nld", "por"}, &hit), 1);
  EXPECT_EQ(hit.book, 23);
  ASSERT_EQ(reader("js 1", {"por", "nld"}, &hit), 1);
  EXPECT_EQ(hit.book, 6);
  // English comes before the other languages: "re" is Revelation for a
  // reader of Russian, Judges only for a reader of Dutch.
  ASSERT_EQ(reader("re 1", {"rus"}, &hit), 1);
  EXPECT_EQ(hit.book, 66);
  // An unknown language or an imported version's lack of one is no harm.
  ASSERT_EQ(reader("gn 1", {"xyz", "ita"}, &hit), 1);
  EXPECT_EQ(hit.book, 32);
}

// The reader's English names keep their meaning in English, even where the
// data's English forms are ambiguous; the data's English "jud" alone is refused.
TEST(BookNames, EnglishShortFormsDecideInEnglish) {
  BookNameHit local;
  ASSERT_EQ(match("Jud 5", langs({"eng"}), &local), 2);
  EXPECT_EQ(std::vector<int>(local.candidates, local.candidates + local.ncandidates),
            (std::vector<int>{65, 7}));
  BookHit hit;
  ASSERT_EQ(reader("Jud 5", {"eng"}, &hit), 1);
  EXPECT_EQ(hit.book, 65);
  ASSERT_EQ(reader("Jud 5", {"deu", "ron"}, &hit), 1);
  EXPECT_EQ(hit.book, 65);
  ASSERT_EQ(reader("Jud 5", {"ron", "deu"}, &hit), 1);
  EXPECT_EQ(hit.book, 7);
  // The longer name wins whichever language has it.
  ASSERT_EQ(reader("1 Jn 1:9", {"por"}, &hit), 1);
  EXPECT_EQ(hit.book, 62);
  EXPECT_EQ(hit.length, 4u);
  ASSERT_EQ(reader("Psalm 151 1", {"deu"}, &hit), 1);
  EXPECT_EQ(hit.book, 82);
  ASSERT_EQ(reader("Première Jean 1:9", {"eng"}, &hit), 1);
  EXPECT_EQ(hit.book, 62);
  // A reader language's refusal comes back with its candidates.
  ASSERT_EQ(reader("Jo 3:16", {"fra"}, &hit), 2);
  EXPECT_EQ(hit.book, 0);
  EXPECT_EQ(std::vector<int>(hit.candidates, hit.candidates + hit.ncandidates),
            (std::vector<int>{32, 18, 6, 29}));
  ASSERT_EQ(reader("Jo 3:16", {}, &hit), 2);
  EXPECT_EQ(hit.ncandidates, 5);
}

TEST(BookNames, FormsAmbiguousInTheirLanguageAreRefused) {
  const struct {
    std::vector<const char *> order;
    const char *text;
    std::vector<int> candidates;
  } cases[] = {
      {{"eng"}, "Jo 3:16", {43, 32, 18, 6, 29}},
      {{}, "Ph 4", {50, 57}},  // English first
      {{"fra"}, "Ph 4", {50, 57}},
      {{"fra"}, "Ju 5", {7, 65}},
      {{"spa"}, "Fil 4", {50, 57}},
      {{"nld"}, "Ez 1", {26, 15}},
      {{"ell"}, "Προσ Κορ 13", {46, 47}},
      {{"ell"}, "Προς Κορ 13", {46, 47}},
      {{"ell", "grc"}, "ΠΡΟΣ ΣΑΜΟΥΗΛ 1", {9, 10}},
      // Forms told apart only by their accents: a wrong accent is ambiguous.
      {{"vie"}, "Dàn 1", {4, 27}},
  };
  for (auto &c : cases) {
    std::vector<int> order;
    for (const char *code : c.order) order.push_back(lang(code));
    BookNameHit hit;
    EXPECT_EQ(match(c.text, order, &hit), 2) << c.text;
    EXPECT_EQ(hit.book, 0) << c.text;
    EXPECT_EQ(std::vector<int>(hit.candidates, hit.candidates + hit.ncandidates), c.candidates)
        << c.text;
  }
  // The same form is no refusal where the first language with it has one book.
  BookNameHit hit;
  ASSERT_EQ(match("Jo 3:16", langs({"por"}), &hit), 1);
  EXPECT_EQ(hit.book, 43);
  ASSERT_EQ(match("Ph 4", langs({"deu"}), &hit), 2);  // German has no "Ph": English decides
}

// Where the data has two forms that differ only in their marks, the form
// typed with the data's marks wins; a form without marks decides alone.
TEST(BookNames, MarksTellFormsApartWhenTyped) {
  const Typed cases[] = {
      {"por", "Jó 1:1", 18, "Jó"},  {"por", "JÓ 1:1", 18, "JÓ"},
      {"por", "Jo 3:16", 43, "Jo"}, {"vie", "Dân 1", 4, "Dân"},
      {"vie", "Dan 1", 27, "Dan"},  {"vie", "Dân số ký 1", 4, "Dân số ký"},
      {"ara", "رو 1", 45, "رو"},    {"ara", "رؤ 1", 66, "رؤ"},
  };
  for (const Typed &t : cases) {
    BookNameHit hit;
    ASSERT_EQ(match(t.text, {lang(t.lang)}, &hit), 1) << t.text;
    EXPECT_EQ(hit.book, t.book) << t.text;
    EXPECT_EQ(std::string(t.text).substr(0, hit.len), t.name);
  }
}

TEST(BookNames, LocalNamesOfJohnInEveryLanguage) {
  const std::pair<const char *, const char *> john[] = {
      {"eng", "John"},
      {"fra", "Jean"},
      {"deu", "Johannes"},
      {"spa", "Juan"},
      {"rus", "От Иоанна"},
      {"por", "João"},
      {"zho", "約翰福音"},
      {"kor", "요한복음"},
      {"nld", "Johannes"},
      {"ita", "Giovanni"},
      {"lat", "Ioannes"},
      {"grc", "Ιωάννης"},
      {"heb", "הבשורה על-פי יוחנן"},
      {"ara", "يوحنا"},
      {"ell", "Κατα Ιωαννην"},
      {"fin", "Johanneksen"},
      {"ron", "Ioan"},
      {"vie", "Giăng"},
      {"epo", "Johano"},
  };
  ASSERT_EQ(booknames_lang_count(), (int)(sizeof john / sizeof john[0]));
  for (auto &[code, name] : john) EXPECT_STREQ(booknames_local_name(lang(code), 43), name) << code;
  // Modern Greek names are shown with final sigma where a word ends.
  EXPECT_STREQ(booknames_local_name(lang("ell"), 1), "Γενεσις");
  EXPECT_STREQ(booknames_local_name(lang("ell"), 46), "Προς Κορινθιους Α΄");
  // No name where the data has only the English code, nor outside the books.
  EXPECT_EQ(booknames_local_name(lang("zho"), 74), nullptr);
  EXPECT_EQ(booknames_local_name(lang("vie"), 67), nullptr);
  EXPECT_EQ(booknames_local_name(lang("eng"), 0), nullptr);
  EXPECT_EQ(booknames_local_name(lang("eng"), 87), nullptr);
  EXPECT_EQ(booknames_local_name(-1, 43), nullptr);
  EXPECT_EQ(booknames_local_name(booknames_lang_count(), 43), nullptr);
}

TEST(BookNames, CatalogueLanguages) {
  EXPECT_EQ(booknames_lang_of_catalogue(nullptr), -1);
  EXPECT_EQ(booknames_lang_of_catalogue(""), -1);
  EXPECT_EQ(booknames_lang_of_catalogue("xyz"), -1);
  EXPECT_EQ(booknames_lang_of_catalogue("fr"), -1);
  for (int l = 0; l < booknames_lang_count(); l++)
    EXPECT_EQ(booknames_lang_of_catalogue(booknames_lang_code(l)), l);
  EXPECT_STREQ(booknames_lang_code(-1), "");
  EXPECT_STREQ(booknames_lang_code(booknames_lang_count()), "");
}

// The folding both the generator and the matcher use.
TEST(BookNames, Folding) {
  const struct {
    const char *in;
    bool strip;
    const char *out;
  } cases[] = {
      {"1. Mose", true, "1mose"},
      {"1.Mose", true, "1mose"},
      {"1 Mose", true, "1mose"},
      {"Αʹ Κορινθίους", true, "αʹκορινθιουσ"},
      {"Α΄.Κορ", true, "α΄κορ"},
      {"Gen 1 Ex", true, "gen 1ex"},
      {"Jn 3:16", true, "jn 3:16"},  // a number before a digit keeps its blank
      {"Psalm 23", true, "psalm 23"},
      {"  De   Re ", true, "de re "},
      {"ÉSAÏE", false,
       "e\xCC\x81sai\xCC\x88"
       "e"},
      {"ÉSAÏE", true, "esaie"},
      {"ΤΕΛΟΣ τελος", true, "τελοσ τελοσ"},
      {"בְּרֵאשִׁית", true, "בראשית"},
  };
  for (auto &c : cases) {
    char out[128];
    bn_fold(c.in, strlen(c.in), c.strip, out, sizeof out, nullptr, 0, nullptr);
    EXPECT_STREQ(out, c.out) << c.in;
  }
  // A small output buffer cuts at a whole code point.
  char small[4];
  EXPECT_EQ(bn_fold("Жизнь", strlen("Жизнь"), true, small, sizeof small, nullptr, 0, nullptr), 2u);
  EXPECT_STREQ(small, "ж");
}

#ifdef ORVO_BOOKNAMES_GEN
// The generator refuses malformed data, naming the file and line.
TEST(BookNamesGenerator, RefusesMalformedData) {
  // A folder of its own: other runs of the suite may be writing at once.
  std::string tmpl = testing::TempDir() + "orvo_bn_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string dir = tmpl + "/";
  auto write = [&](const char *name, const std::string &text) {
    std::string path = dir + name;
    FILE *f = fopen(path.c_str(), "wb");
    fputs(text.c_str(), f);
    fclose(f);
    return path;
  };
  const std::string header = "lang\tbook\tform\tkind\n";
  const std::string amb_ok = write("bn_amb_ok.tsv", "lang\tform\tbooks\twhy\nfra\tJo\t32 18\tx\n");
  const struct {
    const char *names;
    const char *ambig;  // NULL: amb_ok
    const char *message;
  } cases[] = {
      {"fra\t43\tJean\tname\nfra\t43\tJn\tshort\n", nullptr, "names.tsv:3: unknown kind: short"},
      {"fra\t87\tJean\tname\n", nullptr, "names.tsv:2: book number out of range: 87"},
      {"fra\tx\tJean\tname\n", nullptr, "names.tsv:2: book number out of range: x"},
      {"fra\t43\tJean\tname\nfra\t43\tJehan\tname\n", nullptr,
       "names.tsv:3: second name for the book"},
      {"fra\t43\tJean\n", nullptr, "names.tsv:2: expected 4 tab-separated fields"},
      {"fra\t43\t\tname\n", nullptr, "names.tsv:2: empty field"},
      {"fra\t43\tJe\xff\tname\n", nullptr, "names.tsv:2: invalid UTF-8"},
      {"french\t43\tJean\tname\n", nullptr,
       "names.tsv:2: language is not a three-letter code: french"},
      {"fra\t43\tJean\tname\n", "lang\tform\tbooks\twhy\ndeu\tJo\t32 18\tx\n",
       "ambiguous.tsv:2: language not in the names: deu"},
      {"fra\t43\tJean\tname\n", "lang\tform\tbooks\twhy\nfra\tJo\t32\tx\n",
       "ambiguous.tsv:2: expected 2 to 7 books"},
  };
  for (auto &c : cases) {
    std::string names = write("names.tsv", header + c.names);
    std::string ambig = c.ambig ? write("ambiguous.tsv", c.ambig) : amb_ok;
    std::string cmd = std::string(ORVO_BOOKNAMES_GEN) + " --names " + names + " --ambiguous " +
                      ambig + " --out " + dir + "bn_table.c 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    int status = pclose(p);
    EXPECT_NE(status, 0) << c.message;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
  // Well-formed data is accepted.
  std::string names = write("names.tsv", header + "fra\t43\tJean\tname\nfra\t43\tJn\tabbr\n");
  std::string cmd = std::string(ORVO_BOOKNAMES_GEN) + " --names " + names + " --ambiguous " +
                    amb_ok + " --out " + dir + "bn_table.c";
  EXPECT_EQ(system(cmd.c_str()), 0);
  EXPECT_EQ(system(("rm -rf '" + tmpl + "'").c_str()), 0);
}
#endif

}  // namespace

// The books listing names each book in its version's language.
TEST(BookNames, BooksListingCarriesLocalNames) {
  const struct {
    const char *version;
    int book;
    const char *name;
  } cases[] = {
      {"kjv", 43, "John"},
      {"kjv", 22, "Song of Solomon"},
      {"lsg", 43, "Jean"},
      {"luther", 1, "1. Mose"},
      {"synodal", 43, "От Иоанна"},
      {"cuv", 43, "約翰福音"},
      {"kr", 43, "요한복음"},
      {"svd", 43, "يوحنا"},
      {"wlc", 1, "בראשית"},
      {"el_greek", 1, "Γενεσις"},
      {"byz", 46, "Αʹ Κορινθίους"},
      {"almeida", 43, "João"},
      {"vi_vietnamese", 43, "Giăng"},
      {"eo_esperanto", 66, "Apokalipso"},
      {"vulgate", 67, "Tobiae"},
      {"fr_apee", 1, "Genèse"},
  };
  for (auto &c : cases) {
    ASSERT_EQ(orvo_reader_books(c.version), 0) << orvo_reader_last_error();
    yyjson_doc *doc = parse_json(orvo_reader_json());
    ASSERT_NE(doc, nullptr);
    std::string found;
    size_t i, n;
    yyjson_val *b;
    yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(doc), "books"), i, n, b) {
      if (yyjson_get_int(yyjson_obj_get(b, "book_number")) == c.book)
        found = yyjson_get_str(yyjson_obj_get(b, "local_name"));
    }
    yyjson_doc_free(doc);
    EXPECT_EQ(found, c.name) << c.version;
  }
}

// Each built-in version's catalogue language has names in the data.
TEST(BookNames, EveryBuiltInVersionHasALanguage) {
  yyjson_doc *doc = parse_json(bible_versions_json());
  ASSERT_NE(doc, nullptr);
  size_t i, n;
  yyjson_val *row;
  yyjson_arr_foreach(yyjson_doc_get_root(doc), i, n, row) {
    const char *id = yyjson_get_str(yyjson_obj_get(row, "id"));
    const char *lang = yyjson_get_str(yyjson_obj_get(row, "lang"));
    EXPECT_GE(booknames_lang_of_version(id), 0) << id;
    EXPECT_STREQ(booknames_catalogue_lang_of_version(id), lang) << id;
  }
  yyjson_doc_free(doc);
  EXPECT_EQ(booknames_lang_of_version("user"), -1);
  EXPECT_EQ(booknames_lang_of_version(""), -1);
  EXPECT_EQ(booknames_lang_of_version(nullptr), -1);
  EXPECT_EQ(booknames_lang_of_version("LSG"), lang("fra"));
}

namespace {

struct Row {
  std::string ref;
  std::vector<std::string> local_refs;
  std::vector<std::string> texts;  // "" for null
};

std::vector<Row> rows_of(const char *json) {
  std::vector<Row> out;
  yyjson_doc *doc = parse_json(json);
  if (!doc) return out;
  size_t i, n;
  yyjson_val *v;
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(doc), "verses"), i, n, v) {
    Row r;
    r.ref = yyjson_get_str(yyjson_obj_get(v, "ref"));
    size_t j, m;
    yyjson_val *x;
    yyjson_arr_foreach(yyjson_obj_get(v, "local_refs"), j, m, x)
        r.local_refs.push_back(yyjson_get_str(x));
    yyjson_arr_foreach(yyjson_obj_get(v, "texts"), j, m, x)
        r.texts.push_back(yyjson_is_str(x) ? yyjson_get_str(x) : "");
    out.push_back(r);
  }
  yyjson_doc_free(doc);
  return out;
}

}  // namespace

// One verse read in a version of each of the 19 languages: each version's
// readers get the reference with their own book name.
TEST(BookNames, LocalRefsInEveryLanguage) {
  const char *versions =
      "kjv,lsg,luther,rv1909,synodal,almeida,cuv,kr,svv,diodati,vulgate,byz,wlc,svd,el_greek,"
      "fi_finnish,ro_cornilescu,vi_vietnamese,eo_esperanto";
  ASSERT_EQ(orvo_reader_passage(versions, "John 3:16"), 0) << orvo_reader_last_error();
  std::vector<Row> rows = rows_of(orvo_reader_json());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].ref, "John 3:16");
  const std::vector<std::string> expected = {
      "John 3:16",
      "Jean 3:16",
      "Johannes 3:16",
      "Juan 3:16",
      "От Иоанна 3:16",
      "João 3:16",
      "約翰福音 3:16",
      "요한복음 3:16",
      "Johannes 3:16",
      "Giovanni 3:16",
      "Ioannes 3:16",
      "Ιωάννης 3:16",
      "הבשורה על-פי יוחנן 3:16",
      "يوحنا 3:16",
      "Κατα Ιωαννην 3:16",
      "Johanneksen 3:16",
      "Ioan 3:16",
      "Giăng 3:16",
      "Johano 3:16",
  };
  EXPECT_EQ(rows[0].local_refs, expected);
  EXPECT_EQ(rows[0].texts[12], "");  // the Hebrew Old Testament has no John
  EXPECT_EQ(rows[0].texts[1].rfind("Car Dieu a tant aimé le monde", 0), 0u);

  // An imported version is labelled in English.
  TempFile f("Ἐν ἀρχῇ ἦν ὁ λόγος\nВ начале было Слово\n");
  ASSERT_EQ(bible_import_file(f.path.c_str()), 0) << bible_last_error();
  ASSERT_EQ(orvo_reader_passage("", "Genesis 1:2"), 0) << orvo_reader_last_error();
  rows = rows_of(orvo_reader_json());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].local_refs, std::vector<std::string>{"Genesis 1:2"});
  EXPECT_EQ(rows[0].texts[0], "В начале было Слово");
}

// Passages typed in the readers' languages.
TEST(BookNames, PassagesInTheReadersLanguages) {
  const struct {
    const char *versions, *passage, *ref, *local_ref, *text;
  } cases[] = {
      {"luther", "1. Mose 1:1", "Genesis 1:1", "1. Mose 1:1",
       "Am Anfang schuf Gott Himmel und Erde."},
      {"luther", "1Mose 1:1", "Genesis 1:1", "1. Mose 1:1", "Am Anfang"},
      {"synodal", "Ин 3:16", "John 3:16", "От Иоанна 3:16", "Ибо так возлюбил Бог мир"},
      {"cuv", "約翰福音 3:16", "John 3:16", "約翰福音 3:16", "「 神愛世人"},
      {"kr", "요한복음 3:16", "John 3:16", "요한복음 3:16", "하나님이 세상을 이처럼 사랑하사"},
      {"lsg", "Jean 3:16", "John 3:16", "Jean 3:16", "Car Dieu a tant aimé le monde"},
      {"svd", "يوحنا 3:16", "John 3:16", "يوحنا 3:16", "لأَنَّهُ هَكَذَا"},
      {"el_greek", "Κατά Ιωάννην 3:16", "John 3:16", "Κατα Ιωαννην 3:16", "Διοτι τοσον ηγαπησεν"},
      {"wlc", "בראשית 1:1", "Genesis 1:1", "בראשית 1:1", "בְּרֵאשִׁ֖ית"},
      {"ro_cornilescu", "Jud 1:1", "Judges 1:1", "Judecători 1:1", ""},
      {"kjv", "Jud 1:1", "Jude 1:1", "Jude 1:1", "Jude, the servant"},
      {"kjv,ro_cornilescu", "Jud 1:1", "Jude 1:1", "Jude 1:1", ""},
      {"lsg", "Première Jean 1:9; Apocalypse 22:21", "1 John 1:9", "1 Jean 1:9",
       "Si nous confessons"},
  };
  for (auto &c : cases) {
    ASSERT_EQ(orvo_reader_passage(c.versions, c.passage), 0)
        << c.passage << ": " << orvo_reader_last_error();
    std::vector<Row> rows = rows_of(orvo_reader_json());
    ASSERT_FALSE(rows.empty()) << c.passage;
    EXPECT_EQ(rows[0].ref, c.ref) << c.passage;
    EXPECT_EQ(rows[0].local_refs[0], c.local_ref) << c.passage;
    EXPECT_EQ(rows[0].texts[0].rfind(c.text, 0), 0u) << c.passage << ": " << rows[0].texts[0];
  }
  // The ambiguity of the first language with the form is refused, naming the books.
  EXPECT_EQ(orvo_reader_passage("lsg", "Jo 1"), -1);
  EXPECT_STREQ(
      orvo_reader_last_error(),
      "orvo_reader_passage: ambiguous book \"Jo\" at position 1: Jonah, Job, Joshua or Joel");
  EXPECT_EQ(orvo_reader_passage("el_greek", "John 3:16; Προσ Κορ 13"), -1);
  EXPECT_STREQ(
      orvo_reader_last_error(),
      "orvo_reader_passage: ambiguous book \"Προσ Κορ\" at position 12: 1 Corinthians or 2 Corinthians");
}

// Aligned readings name each version's own verses in its language: one
// reference, several where the version splits the English verse, null where
// it has none.
TEST(BookNames, AlignedRowsCarryLocalRefs) {
  ASSERT_EQ(orvo_reader_aligned("kjv,synodal,wlc,cuv", "Псалтирь 23:1"), 0)
      << orvo_reader_last_error();
  yyjson_doc *doc = parse_json(orvo_reader_json());
  ASSERT_NE(doc, nullptr);
  yyjson_val *row = yyjson_arr_get_first(yyjson_obj_get(yyjson_doc_get_root(doc), "verses"));
  yyjson_val *local = yyjson_obj_get(row, "local_refs");
  ASSERT_EQ(yyjson_arr_size(local), 4u);
  EXPECT_STREQ(yyjson_get_str(yyjson_arr_get(local, 0)), "Psalms 23:1");
  EXPECT_STREQ(yyjson_get_str(yyjson_arr_get(local, 1)), "Псалтирь 22:1");
  EXPECT_STREQ(yyjson_get_str(yyjson_arr_get(local, 2)), "תהילים 23:1");
  EXPECT_STREQ(yyjson_get_str(yyjson_arr_get(local, 3)), "詩篇 23:1");
  yyjson_doc_free(doc);

  ASSERT_EQ(orvo_reader_aligned("kjv,cuv,wlc", "Rev 13:1"), 0) << orvo_reader_last_error();
  doc = parse_json(orvo_reader_json());
  row = yyjson_arr_get_first(yyjson_obj_get(yyjson_doc_get_root(doc), "verses"));
  local = yyjson_obj_get(row, "local_refs");
  yyjson_val *split = yyjson_arr_get(local, 1);
  ASSERT_TRUE(yyjson_is_arr(split));
  EXPECT_STREQ(yyjson_get_str(yyjson_arr_get(split, 0)), "啟示錄 12:18");
  EXPECT_STREQ(yyjson_get_str(yyjson_arr_get(split, 1)), "啟示錄 13:1");
  EXPECT_TRUE(yyjson_is_null(yyjson_arr_get(local, 2)));  // no Revelation in wlc
  yyjson_doc_free(doc);
}

#ifdef ORVO_BOOKNAMES_DIR
// Every form of the data, typed as it stands before a chapter and verse by a
// reader of its language, names its book; every form the data lists as
// ambiguous is refused with its books (also the two it lists besides as one
// book's abbreviation, French "Ph" and Spanish "Fil").
TEST(BookNames, EveryFormOfTheDataIsRead) {
  std::vector<std::string> ambiguous;  // "lang<TAB>form"
  for (const char *file : {"ambiguous.tsv", "names.tsv"}) {
    std::string path = std::string(ORVO_BOOKNAMES_DIR) + "/" + file;
    FILE *f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    char line[1024];
    int rows = 0, wrong = 0;
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);  // header
    while (fgets(line, sizeof line, f)) {
      std::vector<std::string> col;
      std::string l(line);
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
      size_t at = 0;
      for (;;) {
        size_t tab = l.find('\t', at);
        col.push_back(l.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
      }
      ASSERT_EQ(col.size(), 4u) << l;
      rows++;
      bool names = strcmp(file, "names.tsv") == 0;
      const std::string &form = names ? col[2] : col[1];
      std::string text = form + " 1:1";
      BookNameHit hit;
      int r = match(text, {lang(col[0].c_str())}, &hit);
      bool ok;
      if (names) {
        int book = atoi(col[1].c_str());
        bool listed = false;
        for (const std::string &a : ambiguous) listed = listed || a == col[0] + "\t" + form;
        if (listed)
          ok = r == 2 && std::find(hit.candidates, hit.candidates + hit.ncandidates, book) !=
                             hit.candidates + hit.ncandidates;
        else
          ok = r == 1 && hit.book == book && hit.len == form.size();
      } else {
        ambiguous.push_back(col[0] + "\t" + form);
        std::vector<int> books;
        for (size_t p = 0; p < col[2].size();) {
          books.push_back(atoi(col[2].c_str() + p));
          size_t sp = col[2].find(' ', p);
          p = sp == std::string::npos ? col[2].size() : sp + 1;
        }
        ok = r == 2 && std::vector<int>(hit.candidates, hit.candidates + hit.ncandidates) == books;
      }
      if (!ok && ++wrong <= 20)
        ADD_FAILURE() << file << ": " << col[0] << " \"" << form << "\" -> " << r << " book "
                      << hit.book << " len " << hit.len;
    }
    fclose(f);
    EXPECT_GT(rows, 30) << file;
    EXPECT_EQ(wrong, 0) << file;
  }
}
#endif

// Search hits name their verse as the version's readers do.
TEST(BookNames, SearchHitsCarryLocalRefs) {
  const struct {
    const char *versions, *query, *ref, *local_ref;
  } cases[] = {
      {"lsg", "Dieu a tant aimé le monde", "John 3:16", "Jean 3:16"},
      {"synodal", "так возлюбил Бог мир", "John 3:16", "От Иоанна 3:16"},
      {"cuv", "神愛世人", "John 3:16", "約翰福音 3:16"},
      {"kr", "하나님이 세상을 이처럼 사랑하사", "John 3:16", "요한복음 3:16"},
      {"el_greek", "τοσον ηγαπησεν ο Θεος τον κοσμον", "John 3:16", "Κατα Ιωαννην 3:16"},
      {"wlc", "בְּרֵאשִׁ֖ית בָּרָ֣א", "Genesis 1:1", "בראשית 1:1"},
      {"kjv", "so loved the world", "John 3:16", "John 3:16"},
  };
  for (auto &c : cases) {
    ASSERT_EQ(orvo_reader_search(c.query, c.versions, nullptr, 0, 5), 0)
        << c.query << ": " << orvo_reader_last_error();
    yyjson_doc *doc = parse_json(orvo_reader_json());
    ASSERT_NE(doc, nullptr);
    yyjson_val *hit = yyjson_arr_get_first(yyjson_obj_get(yyjson_doc_get_root(doc), "hits"));
    ASSERT_NE(hit, nullptr) << c.query;
    EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(hit, "ref")), c.ref) << c.query;
    EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(hit, "local_ref")), c.local_ref) << c.query;
    yyjson_doc_free(doc);
  }
  // Several versions: each hit in its own version's language.
  ASSERT_EQ(orvo_reader_search("Jésus pleura", "kjv,lsg", nullptr, 0, 5), 0)
      << orvo_reader_last_error();
  yyjson_doc *doc = parse_json(orvo_reader_json());
  yyjson_val *hit = yyjson_arr_get_first(yyjson_obj_get(yyjson_doc_get_root(doc), "hits"));
  ASSERT_NE(hit, nullptr);
  EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(hit, "version")), "lsg");
  EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(hit, "local_ref")), "Jean 11:35");
  yyjson_doc_free(doc);

  // The book filter is read in the versions' languages: "Jud" is Judges for
  // a reader of Romanian, Jude for a reader of English.
  const struct {
    const char *versions, *query, *books;
    int book;
  } filters[] = {
      {"ro_cornilescu", "Domnul", "Jud", 7},
      {"kjv", "Lord", "Jud", 65},
      {"lsg", "Dieu", "Jean", 43},
      {"synodal", "Бог", "Ин", 43},
      {"cuv", "神", "約翰福音-使徒行傳", 43},
  };
  for (auto &f : filters) {
    ASSERT_EQ(orvo_reader_search(f.query, f.versions, f.books, 0, 3), 0)
        << f.versions << " " << f.books << ": " << orvo_reader_last_error();
    doc = parse_json(orvo_reader_json());
    hit = yyjson_arr_get_first(yyjson_obj_get(yyjson_doc_get_root(doc), "hits"));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(yyjson_get_int(yyjson_obj_get(hit, "book_number")), f.book)
        << f.versions << " " << f.books;
    yyjson_doc_free(doc);
  }
}

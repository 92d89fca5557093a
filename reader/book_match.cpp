// Book names: the catalogue's English names and the alias table.
#include "book_match.h"

#include <string.h>

#include "booknames.h"
#include "orvo_ascii.h"

namespace {

// clang-format off
const char *const NAMES[READER_BOOK_COUNT] = {
    "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth",
    "1 Samuel", "2 Samuel", "1 Kings", "2 Kings", "1 Chronicles", "2 Chronicles", "Ezra",
    "Nehemiah", "Esther", "Job", "Psalms", "Proverbs", "Ecclesiastes", "Song of Solomon",
    "Isaiah", "Jeremiah", "Lamentations", "Ezekiel", "Daniel", "Hosea", "Joel", "Amos",
    "Obadiah", "Jonah", "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai", "Zechariah",
    "Malachi", "Matthew", "Mark", "Luke", "John", "Acts", "Romans", "1 Corinthians",
    "2 Corinthians", "Galatians", "Ephesians", "Philippians", "Colossians", "1 Thessalonians",
    "2 Thessalonians", "1 Timothy", "2 Timothy", "Titus", "Philemon", "Hebrews", "James",
    "1 Peter", "2 Peter", "1 John", "2 John", "3 John", "Jude", "Revelation", "Tobit", "Judith",
    "1 Maccabees", "2 Maccabees", "Wisdom of Solomon", "Sirach", "Baruch", "Prayer of Azariah",
    "Susanna", "Bel and the Dragon", "1 Esdras", "2 Esdras", "3 Maccabees", "4 Maccabees",
    "Esther (Greek)", "Psalm 151", "Psalm of Solomon", "Odes", "Prayer of Manasseh",
    "Epistle of Jeremiah",
};
// clang-format on

struct Alias {
  const char *form;  // lower case; a blank stands for the blanks of the input
  int book;
};

// Unnumbered books. The core's short forms come first, so where a form is
// the core's it keeps the core's meaning ("jud" is Jude, "jon" is Jonah).
// clang-format off
const Alias ALIASES[] = {
    // the core's short forms
    {"gen", 1}, {"exo", 2}, {"lev", 3}, {"num", 4}, {"deu", 5}, {"jos", 6}, {"jdg", 7},
    {"rut", 8}, {"ezr", 15}, {"neh", 16}, {"est", 17}, {"job", 18}, {"psa", 19}, {"ps", 19},
    {"prov", 20}, {"pro", 20}, {"ecc", 21}, {"sgs", 22}, {"song", 22}, {"isa", 23},
    {"jer", 24}, {"lam", 25}, {"ezek", 26}, {"dan", 27}, {"hos", 28}, {"joe", 29}, {"amo", 30},
    {"oba", 31}, {"jon", 32}, {"mic", 33}, {"nah", 34}, {"hab", 35}, {"zep", 36}, {"hag", 37},
    {"zec", 38}, {"mal", 39}, {"mat", 40}, {"mrk", 41}, {"lk", 42}, {"jhn", 43}, {"jn", 43},
    {"acts", 44}, {"rom", 45}, {"gal", 48}, {"eph", 49}, {"php", 50}, {"col", 51},
    {"tit", 56}, {"phm", 57}, {"heb", 58}, {"jas", 59}, {"jam", 59}, {"jud", 65}, {"rev", 66},
    {"apoc", 66}, {"tob", 67}, {"judith", 68}, {"wise", 71}, {"sira", 72}, {"bar", 73},
    // SBL Handbook and OSIS
    {"exod", 2}, {"deut", 5}, {"josh", 6}, {"judg", 7}, {"esth", 17}, {"pss", 19},
    {"eccl", 21}, {"qoh", 21}, {"cant", 22}, {"ezek", 26}, {"obad", 31}, {"zeph", 36},
    {"zech", 38}, {"matt", 40}, {"phil", 50}, {"phlm", 57}, {"jdt", 68}, {"add esth", 81},
    {"addesth", 81}, {"esthgr", 81}, {"wis", 71}, {"sir", 72}, {"pr man", 85}, {"prman", 85},
    {"sus", 75}, {"bel", 76}, {"pr azar", 74}, {"prazar", 74}, {"ep jer", 86}, {"epjer", 86},
    {"pss sol", 83}, {"psssol", 83}, {"addps", 82},
    // forms readers type
    {"gn", 1}, {"ex", 2}, {"dt", 5}, {"psalm", 19}, {"prv", 20}, {"eccles", 21},
    {"qoheleth", 21}, {"song of songs", 22}, {"canticles", 22}, {"canticle of canticles", 22},
    {"eze", 26}, {"mt", 40}, {"mk", 41}, {"mrk", 41}, {"luk", 42}, {"act", 44},
    {"ro", 45}, {"philem", 57}, {"revelations", 66}, {"wisdom", 71}, {"wisd", 71},
    {"ecclesiasticus", 72}, {"ecclus", 72}, {"additions to esther", 81},
    {"greek esther", 81}, {"psalms of solomon", 83}, {"letter of jeremiah", 86},
    {"manasseh", 85},
};
// clang-format on

// Numbered books: a stem and the book for each number 1 to 4 (0: none).
struct Stem {
  const char *form;
  int books[4];
};

// clang-format off
const Stem STEMS[] = {
    {"samuel", {9, 10, 0, 0}},       {"sam", {9, 10, 0, 0}},      {"sa", {9, 10, 0, 0}},
    {"sm", {9, 10, 0, 0}},           {"kings", {11, 12, 0, 0}},   {"kgs", {11, 12, 0, 0}},
    {"ki", {11, 12, 0, 0}},          {"kin", {11, 12, 0, 0}},     {"chronicles", {13, 14, 0, 0}},
    {"chron", {13, 14, 0, 0}},       {"chr", {13, 14, 0, 0}},     {"ch", {13, 14, 0, 0}},
    {"corinthians", {46, 47, 0, 0}}, {"cor", {46, 47, 0, 0}},     {"co", {46, 47, 0, 0}},
    {"thessalonians", {52, 53, 0, 0}}, {"thess", {52, 53, 0, 0}}, {"thes", {52, 53, 0, 0}},
    {"th", {52, 53, 0, 0}},          {"timothy", {54, 55, 0, 0}}, {"tim", {54, 55, 0, 0}},
    {"ti", {54, 55, 0, 0}},          {"peter", {60, 61, 0, 0}},   {"pet", {60, 61, 0, 0}},
    {"pt", {60, 61, 0, 0}},          {"john", {62, 63, 64, 0}},   {"jn", {62, 63, 64, 0}},
    {"jhn", {62, 63, 64, 0}},        {"joh", {62, 63, 64, 0}},    {"maccabees", {69, 70, 79, 80}},
    {"macc", {69, 70, 79, 80}},      {"mac", {69, 70, 79, 80}},   {"esdras", {77, 78, 0, 0}},
    {"esd", {77, 78, 0, 0}},
};
// clang-format on

// Ways of writing the numbers 1 to 4 before a numbered book. A word or a
// Roman numeral must be followed by a blank; a digit may touch the name.
struct Ordinal {
  const char *form;
  int number;
  bool needs_blank;
};

const Ordinal ORDINALS[] = {
    {"1st", 1, false},  {"2nd", 2, false},   {"3rd", 3, false},  {"4th", 4, false},
    {"1", 1, false},    {"2", 2, false},     {"3", 3, false},    {"4", 4, false},
    {"first", 1, true}, {"second", 2, true}, {"third", 3, true}, {"fourth", 4, true},
    {"iii", 3, true},   {"ii", 2, true},     {"iv", 4, true},    {"i", 1, true},
};

inline unsigned char fold(unsigned char c) { return orvo_ascii_fold(c); }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_alpha(char c) {
  return (fold((unsigned char)c) >= 'a' && fold((unsigned char)c) <= 'z');
}

// Matches form (ASCII case ignored; a blank in it takes one or more blanks of the
// input, a full stop with or without blanks, or nothing between a letter and
// a digit) at the start of s[0..n). Returns the bytes taken, or 0.
size_t match_form(const char *s, size_t n, const char *form) {
  size_t i = 0;
  for (const char *f = form; *f; f++) {
    if (*f == ' ') {
      size_t j = i;
      if (j < n && s[j] == '.') j++;
      while (j < n && is_blank(s[j])) j++;
      if (j == i) {
        // no separator written: allowed only between a letter and a digit
        bool prev_digit = f > form && is_digit(f[-1]);
        bool next_digit = is_digit(f[1]);
        if (prev_digit == next_digit) return 0;
      }
      i = j;
      continue;
    }
    if (i >= n || fold((unsigned char)s[i]) != fold((unsigned char)*f)) return 0;
    i++;
  }
  return i;
}

// A name of i bytes fits when what follows cannot continue a word. Returns
// the length with an optional full stop after the name, or 0.
size_t fits(const char *s, size_t n, size_t i) {
  if (i == 0) return 0;
  if (i == n) return i;
  char next = s[i];
  if (next == '.') return i + 1;
  if (is_blank(next) || next == ',' || next == ';') return i;
  if (is_digit(next) && is_alpha(s[i - 1])) return i;
  return 0;
}

// Full names and aliases grouped by their first letter or digit, so a name
// is compared only with the forms that can start it. Built once, on first use.
enum { SLOTS = 37, MAX_FORMS = READER_BOOK_COUNT + sizeof ALIASES / sizeof ALIASES[0] };

int slot_of(unsigned char c) {
  c = fold(c);
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= '0' && c <= '9') return 26 + (c - '0');
  return 36;
}

struct FormIndex {
  Alias forms[MAX_FORMS];
  int start[SLOTS + 1];

  FormIndex() {
    int count[SLOTS] = {0};
    for (int b = 1; b <= READER_BOOK_COUNT; b++) count[slot_of((unsigned char)NAMES[b - 1][0])]++;
    for (const Alias &a : ALIASES) count[slot_of((unsigned char)a.form[0])]++;
    start[0] = 0;
    for (int i = 0; i < SLOTS; i++) start[i + 1] = start[i] + count[i];
    int fill[SLOTS];
    for (int i = 0; i < SLOTS; i++) fill[i] = start[i];
    // full names first, then the aliases in table order: the earlier of two
    // forms of the same length wins
    for (int b = 1; b <= READER_BOOK_COUNT; b++)
      forms[fill[slot_of((unsigned char)NAMES[b - 1][0])]++] = Alias{NAMES[b - 1], b};
    for (const Alias &a : ALIASES) forms[fill[slot_of((unsigned char)a.form[0])]++] = a;
  }
};

const FormIndex &form_index() {
  static const FormIndex index;
  return index;
}

void consider(const char *s, size_t n, size_t taken, int book, BookHit *best) {
  size_t len = fits(s, n, taken);
  if (len > best->length && book > 0) {
    best->length = len;
    best->book = book;
  }
}

}  // namespace

const char *reader_book_name(int number) {
  if (number < 1 || number > READER_BOOK_COUNT) return nullptr;
  return NAMES[number - 1];
}

int reader_match_book(const char *s, size_t n, const ReaderLangs *prefs, BookHit *out) {
  BookHit best = {};
  if (n == 0) return 0;
  const FormIndex &index = form_index();
  int slot = slot_of((unsigned char)s[0]);
  for (int i = index.start[slot]; i < index.start[slot + 1]; i++) {
    const Alias &a = index.forms[i];
    consider(s, n, match_form(s, n, a.form), a.book, &best);
  }

  unsigned char c0 = fold((unsigned char)s[0]);
  bool may_be_ordinal = (c0 >= '1' && c0 <= '4') || c0 == 'f' || c0 == 's' || c0 == 't' ||
                        c0 == 'i';
  for (const Ordinal &o : ORDINALS) {
    if (!may_be_ordinal) break;
    size_t i = match_form(s, n, o.form);
    if (i == 0) continue;
    size_t j = i;
    while (j < n && is_blank(s[j])) j++;
    if (o.needs_blank && j == i) continue;
    for (const Stem &st : STEMS) {
      int book = st.books[o.number - 1];
      if (book == 0) continue;
      size_t k = match_form(s + j, n - j, st.form);
      if (k) consider(s, n, j + k, book, &best);
    }
  }
  return reader_match_local(s, n, prefs, &best, out);
}

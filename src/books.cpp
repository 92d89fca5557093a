// Book catalogue and book-name resolution.
//
// Every book has a fixed number (1 to 86) and one canonical English name.
// A name typed by a user resolves to a catalogue row in two passes: the
// whole name against the canonical names, then a short form at the start of
// the name that ends at the name's end, a blank or a colon.
#include "books.h"

#include <string.h>

#include "orvo_ascii.h"

// Turns user-typed book names into rows of a constant table and book numbers back into names. Rows
// count from 0 while numbers count from 1, so Genesis is row 0 but number 1, and the two must not
// be mixed. Short forms carry a canonical name instead of a row, so a short-form match goes
// through the same full-name search as the user's own text. The lookups only read constant tables,
// so they need no setup and may run on several threads at once.
extern "C" const BookInfo ORVO_BOOKS[ORVO_BOOK_COUNT] = {
    {1, "Genesis"},
    {2, "Exodus"},
    {3, "Leviticus"},
    {4, "Numbers"},
    {5, "Deuteronomy"},
    {6, "Joshua"},
    {7, "Judges"},
    {8, "Ruth"},
    {9, "1 Samuel"},
    {10, "2 Samuel"},
    {11, "1 Kings"},
    {12, "2 Kings"},
    {13, "1 Chronicles"},
    {14, "2 Chronicles"},
    {15, "Ezra"},
    {16, "Nehemiah"},
    {17, "Esther"},
    {18, "Job"},
    {19, "Psalms"},
    {20, "Proverbs"},
    {21, "Ecclesiastes"},
    {22, "Song of Solomon"},
    {23, "Isaiah"},
    {24, "Jeremiah"},
    {25, "Lamentations"},
    {26, "Ezekiel"},
    {27, "Daniel"},
    {28, "Hosea"},
    {29, "Joel"},
    {30, "Amos"},
    {31, "Obadiah"},
    {32, "Jonah"},
    {33, "Micah"},
    {34, "Nahum"},
    {35, "Habakkuk"},
    {36, "Zephaniah"},
    {37, "Haggai"},
    {38, "Zechariah"},
    {39, "Malachi"},
    {40, "Matthew"},
    {41, "Mark"},
    {42, "Luke"},
    {43, "John"},
    {44, "Acts"},
    {45, "Romans"},
    {46, "1 Corinthians"},
    {47, "2 Corinthians"},
    {48, "Galatians"},
    {49, "Ephesians"},
    {50, "Philippians"},
    {51, "Colossians"},
    {52, "1 Thessalonians"},
    {53, "2 Thessalonians"},
    {54, "1 Timothy"},
    {55, "2 Timothy"},
    {56, "Titus"},
    {57, "Philemon"},
    {58, "Hebrews"},
    {59, "James"},
    {60, "1 Peter"},
    {61, "2 Peter"},
    {62, "1 John"},
    {63, "2 John"},
    {64, "3 John"},
    {65, "Jude"},
    {66, "Revelation"},
    {67, "Tobit"},
    {68, "Judith"},
    {69, "1 Maccabees"},
    {70, "2 Maccabees"},
    {71, "Wisdom of Solomon"},
    {72, "Sirach"},
    {73, "Baruch"},
    {74, "Prayer of Azariah"},
    {75, "Susanna"},
    {76, "Bel and the Dragon"},
    {77, "1 Esdras"},
    {78, "2 Esdras"},
    {79, "3 Maccabees"},
    {80, "4 Maccabees"},
    {81, "Esther (Greek)"},
    {82, "Psalm 151"},
    {83, "Psalm of Solomon"},
    {84, "Odes"},
    {85, "Prayer of Manasseh"},
    {86, "Epistle of Jeremiah"},
};

// Short forms, tried in this order; the first that applies wins.
extern "C" const BookAbbrev AB[ORVO_ABBREV_COUNT] = {
    {"gen", "Genesis"},
    {"exo", "Exodus"},
    {"lev", "Leviticus"},
    {"num", "Numbers"},
    {"deu", "Deuteronomy"},
    {"jos", "Joshua"},
    {"jdg", "Judges"},
    {"rut", "Ruth"},
    {"1 sa", "1 Samuel"},
    {"2 sa", "2 Samuel"},
    {"1 ki", "1 Kings"},
    {"2 ki", "2 Kings"},
    {"1 ch", "1 Chronicles"},
    {"2 ch", "2 Chronicles"},
    {"ezr", "Ezra"},
    {"neh", "Nehemiah"},
    {"est", "Esther"},
    {"job", "Job"},
    {"psa", "Psalms"},
    {"ps", "Psalms"},
    {"prov", "Proverbs"},
    {"pro", "Proverbs"},
    {"ecc", "Ecclesiastes"},
    {"sgs", "Song of Solomon"},
    {"song", "Song of Solomon"},
    {"isa", "Isaiah"},
    {"jer", "Jeremiah"},
    {"lam", "Lamentations"},
    {"ezek", "Ezekiel"},
    {"dan", "Daniel"},
    {"hos", "Hosea"},
    {"joe", "Joel"},
    {"amo", "Amos"},
    {"oba", "Obadiah"},
    {"jon", "Jonah"},
    {"mic", "Micah"},
    {"nah", "Nahum"},
    {"hab", "Habakkuk"},
    {"zep", "Zephaniah"},
    {"hag", "Haggai"},
    {"zec", "Zechariah"},
    {"mal", "Malachi"},
    {"mat", "Matthew"},
    {"mrk", "Mark"},
    {"lk", "Luke"},
    {"jhn", "John"},
    {"jn", "John"},
    {"acts", "Acts"},
    {"rom", "Romans"},
    {"1 co", "1 Corinthians"},
    {"2 co", "2 Corinthians"},
    {"gal", "Galatians"},
    {"eph", "Ephesians"},
    {"php", "Philippians"},
    {"col", "Colossians"},
    {"1 thes", "1 Thessalonians"},
    {"2 thes", "2 Thessalonians"},
    {"1 tim", "1 Timothy"},
    {"2 tim", "2 Timothy"},
    {"tit", "Titus"},
    {"phm", "Philemon"},
    {"heb", "Hebrews"},
    {"jas", "James"},
    {"jam", "James"},
    {"1 pet", "1 Peter"},
    {"2 pet", "2 Peter"},
    {"1 jn", "1 John"},
    {"2 jn", "2 John"},
    {"3 jn", "3 John"},
    {"jud", "Jude"},
    {"rev", "Revelation"},
    {"apoc", "Revelation"},
    {"tob", "Tobit"},
    {"judith", "Judith"},
    {"1 mac", "1 Maccabees"},
    {"2 mac", "2 Maccabees"},
    {"wise", "Wisdom of Solomon"},
    {"sira", "Sirach"},
    {"bar", "Baruch"},
};

namespace {

// Linear scan that yields the 0-based row. Since 0 is a real result (Genesis), callers have to
// test for row >= 0 and not for a nonzero value.
int find_full_name(const char *name) {
  for (int i = 0; i < ORVO_BOOK_COUNT; i++)
    if (orvo_ascii_equal(name, ORVO_BOOKS[i].name)) return i;
  return -1;
}

}  // namespace

extern "C" int orvo_find_book(const char *name) {
  if (!name) return -1;
  int row = find_full_name(name);
  if (row >= 0) return row;

  // Measured once, because the loop below compares it with the length of each short form.
  size_t len = strlen(name);
  for (int i = 0; i < ORVO_ABBREV_COUNT; i++) {
    const char *ab = AB[i].abbrev;
    size_t n = strlen(ab);
    // The length test comes first so that n characters really exist in name before they are
    // compared. It also keeps name[n] on the next line within the string, at worst on its closing
    // NUL.
    if (len < n || !orvo_ascii_prefix(name, ab, n)) continue;
    // A short form must be a whole word: "gen" and "gen 1" pass, but "genes" has 'e' at index 3
    // and goes on to the next entry. Likewise "ps 23" fails on "psa", then matches "ps" with a
    // blank at index 2 and gives row 18, Psalms.
    if (len != n && name[n] != ' ' && name[n] != ':') continue;
    // A short form whose full name is not in the catalogue yields -1 here and the search simply
    // goes on, so both tables must spell the name alike.
    row = find_full_name(AB[i].full_name);
    if (row >= 0) return row;
  }
  return -1;
}

// Compares the stored number and not the row index: 1 gives "Genesis", while 0 or 87 gives "?".
// The result is never null and points to constant storage, so callers must not free it.
extern "C" const char *orvo_book_name(int number) {
  for (int i = 0; i < ORVO_BOOK_COUNT; i++)
    if (ORVO_BOOKS[i].number == number) return ORVO_BOOKS[i].name;
  return "?";
}

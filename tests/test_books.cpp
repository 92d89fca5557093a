// The book catalogue, the short forms and book-name resolution.
#include <gtest/gtest.h>

#include <string.h>
#include <strings.h>

#include <string>

#include "books.h"
#include "record.h"

TEST(Books, CatalogueRowsAreNumberedInOrderWithDistinctNames) {
  ASSERT_EQ(sizeof ORVO_BOOKS / sizeof ORVO_BOOKS[0], 86u);
  for (int i = 0; i < ORVO_BOOK_COUNT; i++) {
    EXPECT_EQ(ORVO_BOOKS[i].number, i + 1);
    ASSERT_NE(ORVO_BOOKS[i].name, nullptr);
    for (int j = 0; j < i; j++)
      EXPECT_NE(strcasecmp(ORVO_BOOKS[i].name, ORVO_BOOKS[j].name), 0) << ORVO_BOOKS[i].name;
  }
  // Spot checks across the three groups, including the names most easily
  // mistyped in a table.
  // clang-format off
  const struct {
    int number;
    const char *name;
  } spots[] = {{1, "Genesis"},           {22, "Song of Solomon"},
               {39, "Malachi"},          {40, "Matthew"},
               {52, "1 Thessalonians"},  {66, "Revelation"},
               {67, "Tobit"},            {71, "Wisdom of Solomon"},
               {76, "Bel and the Dragon"}, {81, "Esther (Greek)"},
               {82, "Psalm 151"},        {83, "Psalm of Solomon"},
               {86, "Epistle of Jeremiah"}};
  // clang-format on
  for (const auto &s : spots) EXPECT_STREQ(ORVO_BOOKS[s.number - 1].name, s.name);
}

TEST(Books, ShortFormsAreLowerCaseAndNameCatalogueBooks) {
  ASSERT_EQ(sizeof AB / sizeof AB[0], 79u);
  int per_book[ORVO_BOOK_COUNT] = {};
  for (int i = 0; i < ORVO_ABBREV_COUNT; i++) {
    for (const char *p = AB[i].abbrev; *p; p++)
      EXPECT_FALSE(*p >= 'A' && *p <= 'Z') << AB[i].abbrev;
    int row = -1;
    for (int b = 0; b < ORVO_BOOK_COUNT; b++)
      if (strcmp(AB[i].full_name, ORVO_BOOKS[b].name) == 0) row = b;
    ASSERT_GE(row, 0) << AB[i].full_name;
    per_book[row]++;
  }
  // Books 1 to 66 have at least one short form, six of them two; of the
  // others only 67 to 73 have one.
  int with_two = 0;
  for (int b = 0; b < ORVO_BOOK_COUNT; b++) {
    if (b < 73)
      EXPECT_GE(per_book[b], 1) << ORVO_BOOKS[b].name;
    else
      EXPECT_EQ(per_book[b], 0) << ORVO_BOOKS[b].name;
    if (per_book[b] == 2) with_two++;
  }
  EXPECT_EQ(with_two, 6);
  // Order matters where one form is a prefix of another's book.
  EXPECT_STREQ(AB[0].abbrev, "gen");
  EXPECT_STREQ(AB[18].abbrev, "psa");
  EXPECT_STREQ(AB[19].abbrev, "ps");
  EXPECT_STREQ(AB[20].abbrev, "prov");
  EXPECT_STREQ(AB[21].abbrev, "pro");
  EXPECT_STREQ(AB[69].abbrev, "jud");
  EXPECT_STREQ(AB[73].abbrev, "judith");
  EXPECT_STREQ(AB[78].abbrev, "bar");
}

TEST(Books, FindBookResolvesNamesAndShortForms) {
  const struct {
    const char *name;
    int number;  // -1: resolves to nothing
  } cases[] = {
      // Whole names, any ASCII case; no singular.
      {"Psalms", 19},
      {"psalms", 19},
      {"PSALMS", 19},
      {"Psalm", -1},
      {"Psa", 19},
      {"ps", 19},
      // A short form ends at the end, a blank or a colon, nothing else.
      {"ps 23", 19},
      {"Ps:23", 19},
      {"Ps.", -1},
      {"Ps23", -1},
      {"Ps\t23", -1},
      {"Ps-23", -1},
      // Numbered books: the blank after the digit is part of the form.
      {"1 jn", 62},
      {"1 Jn", 62},
      {"1 John", 62},
      {"1jn", -1},
      {"1 Co", 46},
      {"1 Cor", -1},
      {"1 Thes", 52},
      {"1 Thess", -1},
      {"1 Sam", -1},
      {"1 Kgs", -1},
      {"1 sa", 9},
      // Never inside a longer word.
      {"jud", 65},
      {"judith", 68},
      {"judg", -1},
      {"jdg", 7},
      {"Song of Songs", 22},
      {"Est (Greek)", 17},
      {"Esther (Greek)", 81},
      {"apoc", 66},
      {"Revelations", -1},
      // A full name followed by anything is no name at all.
      {"gen 1", 1},
      {"Genesis 1", -1},
      // Nothing is trimmed for the whole-name pass.
      {" John", -1},
      {"John ", -1},
      {"Jn ", 43},
      {"", -1},
      // Books without a short form resolve by their full names.
      {"Psalm 151", 82},
      {"Odes", 84},
      {"Epistle of Jeremiah", 86},
      {"prayer of manasseh", 85},
      {"BEL AND THE DRAGON", 76},
      // Case folding is ASCII only: a Latin-1 or UTF-8 letter is compared as is.
      {"G\xC3\xA9nesis", -1},
      {"JOHN", 43},
      {"jOhN", 43},
  };
  for (const auto &c : cases) {
    int row = orvo_find_book(c.name);
    if (c.number < 0) {
      EXPECT_EQ(row, -1) << '"' << c.name << '"';
    } else {
      ASSERT_GE(row, 0) << '"' << c.name << '"';
      EXPECT_EQ(ORVO_BOOKS[row].number, c.number) << '"' << c.name << '"';
    }
  }
  EXPECT_EQ(orvo_find_book(nullptr), -1);
}

TEST(Books, EveryNameAndShortFormResolvesToItsBook) {
  for (int b = 0; b < ORVO_BOOK_COUNT; b++) {
    std::string upper = ORVO_BOOKS[b].name, lower = ORVO_BOOKS[b].name;
    for (char &ch : upper) ch = (char)toupper((unsigned char)ch);
    for (char &ch : lower) ch = (char)tolower((unsigned char)ch);
    EXPECT_EQ(orvo_find_book(ORVO_BOOKS[b].name), b);
    EXPECT_EQ(orvo_find_book(upper.c_str()), b);
    EXPECT_EQ(orvo_find_book(lower.c_str()), b);
  }
  for (int i = 0; i < ORVO_ABBREV_COUNT; i++) {
    std::string form = AB[i].abbrev;
    int row = orvo_find_book(form.c_str());
    ASSERT_GE(row, 0) << form;
    EXPECT_STREQ(ORVO_BOOKS[row].name, AB[i].full_name) << form;
    EXPECT_EQ(orvo_find_book((form + " 3:16").c_str()), row) << form;
    EXPECT_EQ(orvo_find_book((form + ":1").c_str()), row) << form;
  }
}

TEST(Books, NameOfNumberAndSlotOfBook) {
  EXPECT_STREQ(orvo_book_name(1), "Genesis");
  EXPECT_STREQ(orvo_book_name(43), "John");
  EXPECT_STREQ(orvo_book_name(86), "Epistle of Jeremiah");
  EXPECT_STREQ(orvo_book_name(0), "?");
  EXPECT_STREQ(orvo_book_name(87), "?");
  EXPECT_STREQ(orvo_book_name(-1), "?");

  // A version lacking books, with a book number repeated in a later slot:
  // the lowest slot wins.
  uint16_t numbers[] = {40, 43, 19, 43};
  LoadedVersion v = {};
  v.book_count = 4;
  v.book_numbers = numbers;
  EXPECT_EQ(orvo_record_book_slot(&v, 40), 0);
  EXPECT_EQ(orvo_record_book_slot(&v, 43), 1);
  EXPECT_EQ(orvo_record_book_slot(&v, 19), 2);
  EXPECT_EQ(orvo_record_book_slot(&v, 1), -1);
  EXPECT_EQ(orvo_record_book_slot(&v, 0), -1);
  v.book_count = 1;  // only the slots within book_count are searched
  EXPECT_EQ(orvo_record_book_slot(&v, 43), -1);
}

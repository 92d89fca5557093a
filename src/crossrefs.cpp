// Cross-reference table and lookup: related references for 27 well-known
// verses, each list the text of a JSON array of reference strings.
#include "crossrefs.h"

#include <stdio.h>
#include <string.h>

#include "books.h"
#include "context.h"
#include "messages.h"
#include "reference.h"

// Keys are canonical references ("%s %d:%d" with the catalogue's book name).
// Lists are returned as they are; a reference that occurs twice in a list is
// part of the data. The lists write the book of Psalms as "Psalm".
// clang-format off
extern "C" const CrossRefEntry ORVO_BIBLE_XREFS[] = {
    {"John 3:16",
     "[\"Isaiah 53:5\",\"Isaiah 53:6\",\"Romans 5:8\",\"Romans 10:9\",\"Romans 10:13\",\"Romans 10:14\",\"Romans 10:17\",\"1 John 4:9\",\"1 John 4:10\",\"1 John 5:11\",\"1 John 5:13\"]"},
    {"John 1:1",
     "[\"Genesis 1:1\",\"Psalm 33:6\",\"Isaiah 40:3\",\"John 1:14\",\"John 8:58\",\"Colossians 1:15\",\"Colossians 1:16\",\"Colossians 1:17\",\"Hebrews 1:2\",\"Hebrews 1:3\"]"},
    {"John 1:14",
     "[\"Isaiah 40:3\",\"Isaiah 40:10\",\"Matthew 1:23\",\"Luke 1:31\",\"Luke 1:32\",\"Luke 2:11\",\"Luke 24:39\",\"1 Timothy 3:16\",\"Hebrews 1:1\"]"},
    {"John 14:6",
     "[\"Psalm 27:4\",\"Psalm 86:12\",\"John 8:12\",\"John 10:7\",\"John 10:9\",\"John 17:3\",\"Acts 4:12\",\"Romans 10:9\",\"1 Timothy 2:5\",\"Titus 2:13\",\"Hebrews 7:25\"]"},
    {"Isaiah 53:5",
     "[\"Leviticus 5:11\",\"Isaiah 1:6\",\"Isaiah 53:10\",\"Jeremiah 31:34\",\"Ezekiel 18:20\",\"John 1:29\",\"John 1:29\",\"Romans 4:25\",\"Romans 5:9\",\"1 Peter 2:24\"]"},
    {"Isaiah 53:6",
     "[\"Deuteronomy 21:1\",\"Psalm 80:6\",\"Isaiah 1:4\",\"Isaiah 63:7\",\"Jeremiah 2:2\",\"Jeremiah 2:32\",\"Jeremiah 50:6\",\"Jeremiah 50:17\",\"Jeremiah 51:7\",\"Hosea 10:12\",\"Micah 7:6\"]"},
    {"Genesis 1:1",
     "[\"Deuteronomy 33:4\",\"2 Samuel 22:14\",\"Psalm 19:1\",\"Psalm 33:6\",\"Psalm 102:25\",\"Psalm 147:15\",\"Psalm 148:5\",\"Proverbs 8:22\",\"Isaiah 40:13\",\"Jeremiah 10:12\",\"Micah 1:3\"]"},
    {"Genesis 1:3",
     "[\"Isaiah 45:7\",\"2 Corinthians 4:6\",\"1 Peter 3:5\"]"},
    {"Psalms 23:1",
     "[\"Psalm 65:11\",\"Psalm 100:3\",\"Psalm 132:8\",\"Proverbs 10:22\",\"Isaiah 40:10\",\"Isaiah 40:11\",\"Isaiah 65:10\",\"Jeremiah 31:10\",\"Matthew 2:6\",\"John 10:11\",\"John 10:14\",\"John 16:33\",\"John 21:15\",\"Romans 8:32\",\"Hebrews 13:20\"]"},
    {"Psalms 23:4",
     "[\"Psalm 73:23\",\"Psalm 119:10\",\"Proverbs 3:26\",\"Isaiah 43:2\",\"Isaiah 43:5\",\"Isaiah 44:3\",\"Isaiah 46:4\",\"Jeremiah 15:15\",\"Jeremiah 17:14\",\"Hosea 13:5\",\"Micah 7:8\",\"Matthew 6:26\",\"Matthew 10:29\",\"Romans 8:35\",\"Romans 8:38\",\"Romans 8:39\"]"},
    {"Psalms 119:105",
     "[\"Psalm 119:11\",\"Proverbs 6:23\",\"Proverbs 13:2\",\"Isaiah 51:5\",\"Matthew 5:14\",\"Matthew 5:16\",\"2 Corinthians 6:15\",\"Philippians 1:9\",\"Colossians 4:6\",\"Hebrews 6:5\"]"},
    {"Matthew 6:9",
     "[\"Deuteronomy 6:4\",\"Deuteronomy 6:5\",\"Deuteronomy 6:13\",\"Psalm 24:3\",\"Psalm 113:16\",\"Isaiah 37:23\",\"Isaiah 44:6\",\"Mark 12:29\",\"John 17:3\",\"John 17:5\",\"John 20:17\",\"Acts 2:22\",\"Acts 2:39\",\"Acts 5:29\",\"1 John 5:20\"]"},
    {"Matthew 28:19",
     "[\"Deuteronomy 6:4\",\"Mark 1:9\",\"John 10:34\",\"John 17:11\",\"John 20:21\",\"John 20:22\",\"Acts 2:38\",\"Acts 19:5\",\"Romans 6:3\",\"Galatians 3:27\"]"},
    {"Romans 8:28",
     "[\"Genesis 50:20\",\"Exodus 12:12\",\"Jeremiah 29:11\",\"Proverbs 19:21\",\"Proverbs 21:30\",\"Isaiah 46:10\",\"Isaiah 54:7\",\"Isaiah 64:4\",\"Matthew 13:44\",\"Matthew 13:45\",\"Matthew 25:29\",\"John 5:47\",\"John 7:17\"]"},
    {"Philippians 4:13",
     "[\"2 Kings 19:19\",\"Psalm 18:32\",\"Psalm 18:33\",\"Isaiah 40:31\",\"Isaiah 41:10\",\"Isaiah 41:13\",\"Isaiah 46:4\",\"Jeremiah 32:17\",\"Nehemiah 9:16\",\"Matthew 26:41\",\"Matthew 26:41\",\"2 Timothy 4:17\",\"Hebrews 12:1\",\"Hebrews 12:2\"]"},
    {"Jeremiah 29:11",
     "[\"Genesis 50:20\",\"Exodus 12:12\",\"Isaiah 46:10\",\"Isaiah 55:11\",\"Proverbs 19:21\",\"Proverbs 21:30\"]"},
    {"1 Corinthians 13:4",
     "[\"Proverbs 15:1\",\"Proverbs 15:1\",\"Ecclesiastes 7:8\",\"Isaiah 32:2\",\"Matthew 11:29\",\"Matthew 18:27\",\"Matthew 18:33\",\"Luke 6:36\",\"John 13:34\",\"Galatians 5:22\"]"},
    {"John 8:12",
     "[\"Psalm 27:1\",\"Psalm 119:105\",\"Isaiah 60:1\",\"Matthew 5:14\",\"Matthew 5:16\",\"Matthew 23:14\",\"Luke 11:35\",\"John 1:9\",\"John 9:5\",\"John 12:35\",\"John 12:46\",\"Revelation 1:18\",\"Revelation 21:23\",\"Revelation 22:5\"]"},
    {"Revelation 21:4",
     "[\"Isaiah 25:8\",\"Isaiah 49:10\",\"Isaiah 65:17\",\"Isaiah 65:19\",\"Isaiah 65:20\",\"Isaiah 65:23\",\"Isaiah 65:25\",\"Isaiah 66:22\",\"John 11:25\",\"John 14:3\",\"Romans 8:18\",\"Romans 8:23\"]"},
    {"Exodus 3:14",
     "[\"Exodus 6:3\",\"Exodus 33:19\",\"Exodus 34:6\",\"Exodus 34:7\",\"Leviticus 25:16\",\"Psalm 8:4\",\"Psalm 9:10\",\"Psalm 31:15\",\"Psalm 73:26\",\"Psalm 80:1\",\"Psalm 80:2\",\"Psalm 90:2\",\"Psalm 104:24\",\"Isaiah 40:25\"]"},
    {"John 10:10",
     "[\"John 8:36\",\"John 11:25\",\"John 14:6\",\"John 15:11\",\"Acts 4:12\",\"2 Timothy 1:1\"]"},
    {"Proverbs 3:5",
     "[\"Psalm 37:5\",\"Proverbs 1:15\",\"Proverbs 3:38\",\"Proverbs 19:21\",\"Isaiah 26:3\",\"Isaiah 37:37\",\"Matthew 6:33\",\"Luke 12:22\",\"Acts 16:31\"]"},
    {"2 Timothy 3:16",
     "[\"Psalm 19:7\",\"Psalm 119:2\",\"Psalm 119:3\",\"Psalm 119:6\",\"Psalm 119:9\",\"Psalm 119:11\",\"Isaiah 8:20\",\"Micah 6:8\",\"John 10:35\",\"John 17:17\",\"Hebrews 4:12\"]"},
    {"Hebrews 11:1",
     "[\"Genesis 15:6\",\"Job 36:16\",\"Psalm 32:2\",\"Isaiah 7:9\",\"Matthew 21:21\",\"Mark 9:24\",\"John 11:22\",\"2 Corinthians 4:18\",\"2 Corinthians 5:7\",\"Romans 8:24\"]"},
    {"Ephesians 2:8",
     "[\"Romans 3:23\",\"Romans 4:5\",\"Romans 5:1\",\"Galatians 2:16\",\"Galatians 3:2\",\"Titus 3:5\",\"Titus 3:7\"]"},
    {"Romans 10:9",
     "[\"John 3:16\",\"John 6:47\",\"Acts 2:38\",\"Acts 16:31\",\"1 John 5:1\",\"1 John 5:13\"]"},
    {"Isaiah 9:6",
     "[\"Genesis 49:10\",\"Psalm 72:11\",\"Isaiah 11:10\",\"Isaiah 25:9\",\"Isaiah 42:1\",\"Isaiah 45:22\",\"Micah 5:2\"]"},
};
// clang-format on

extern "C" const int ORVO_BIBLE_XREF_COUNT = (int)(sizeof ORVO_BIBLE_XREFS /
                                                   sizeof ORVO_BIBLE_XREFS[0]);

namespace {

// The key needs far less than its 160 bytes: the longest catalogue name has 19 characters, and a
// blank, a colon, two 32-bit integers of up to 11 characters each and the NUL bring it to 44.
enum { WORK_SIZE = ORVO_REF_SIZE, KEY_SIZE = 160 };

}  // namespace

// Returns 0 when a list was found, 1 when the reference is readable but has no entry, and -1 on an
// error, with the message stored for bible_last_error. The list itself is not returned: it is
// copied into the thread's JSON buffer, which orvo_crossrefs_json hands out. That buffer is filled
// here only on the way to 0, so after 1 or -1 it may still hold the list of an earlier lookup.
extern "C" int bible_crossrefs(const char *ref) {
  if (!ref) {
    orvo_set_error(ORVO_MSG_XREF_NULL);
    return -1;
  }
  // The working copy and the parsed result live on the stack, so parsing needs no thread state.
  char work[WORK_SIZE];
  OrvoRef r;
  // Without a blank there is neither a chapter nor a book name to read.
  if (orvo_parse_reference(ref, work, sizeof work, &r) != 0) {
    orvo_set_error(ORVO_MSG_XREF_SYNTAX);
    return -1;
  }
  // Resolving to a row lets different spellings share one table key. A book read as "jn" finds row
  // 42, whose catalogue name is "John", so it reaches the same entries as the full name.
  int row = orvo_find_book(r.book);
  if (row < 0) {
    orvo_set_error(ORVO_MSG_XREF_UNKNOWN_BOOK);
    return -1;
  }
  char key[KEY_SIZE];
  // Rebuilds the reference from the catalogue's spelling and not from the caller's text. Row 42
  // with chapter 3 and verse 16 becomes "John 3:16". The casts make the arguments match %d
  // whatever integer type the fields have.
  snprintf(key, sizeof key, "%s %d:%d", ORVO_BOOKS[row].name, (int)r.chapter, (int)r.verse);

  for (int i = 0; i < ORVO_BIBLE_XREF_COUNT; i++) {
    // An exact, case-sensitive comparison is enough because the key was just built in canonical
    // form. For the same reason a new table entry must use the catalogue's name and this exact
    // spacing: a key starting with "Psalm 23" instead of "Psalms 23" would never be found.
    if (strcmp(key, ORVO_BIBLE_XREFS[i].key) != 0) continue;
    const char *list = ORVO_BIBLE_XREFS[i].list;
    // Capped at 16383 bytes so that the closing NUL still fits into the 16384-byte buffer. A list
    // added to the table has to stay within that length, or its JSON would be cut off in the
    // middle.
    size_t len = strnlen(list, ORVO_JSON_BUF_SIZE - 1);
    // The state is requested only once there is something to store, so a miss does not create it
    // here. If it cannot be made, the error can still be reported, because the error buffer is
    // thread-local storage outside the state.
    ThreadState *st = orvo_state_get();
    if (!st) {
      orvo_set_error(ORVO_MSG_XREF_OOM);
      return -1;
    }
    memcpy(st->json, list, len);
    // The copy above leaves out the terminator. Without this byte, a short list such as the one
    // for Genesis 1:3 would be followed by the tail of a longer list stored before it.
    st->json[len] = '\0';
    return 0;
  }
  // Not an error, so no message is set here: the book is known but the verse has no entry, as with
  // Genesis 1:2.
  return 1;
}

// Must be called on the thread that did the lookup, since each thread has its own buffer. Before
// any list is stored the buffer is zero-filled and reads as an empty string, and if the state
// cannot be made the constant empty string is returned, so the result is never null. The pointer
// refers to the buffer itself: a later successful lookup on the thread overwrites the text, and
// the memory is released when the thread ends, so callers who need it longer must copy it.
extern "C" const char *orvo_crossrefs_json(void) {
  ThreadState *st = orvo_state_get();
  return st ? st->json : ORVO_EMPTY;
}

// Plain-text import: a file of one verse per line becomes a user version.
//
// The version has one book (number 1) with one chapter holding every stored
// line in file order. A line may start with a reference field ended by a
// tab ("gen 3 16<TAB>text"); a recognised field is dropped and only the text
// after it is stored. Columned lines ("01O<TAB>1<TAB>1 text") store the text
// after their verse number. Any other line is stored whole, so nothing the
// user wrote is lost.
//
// Memory: the file is read into the block that becomes the record's text,
// and the stored lines are slices of that block, found through the record's
// offset table. An import allocates these two blocks and the four one-entry
// arrays of the record, and releases or keeps them all before it returns:
// nothing but a successful import's record stays with the thread. A failed
// import never changes the table or the current version.

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "orvo_ascii.h"
#include "books.h"
#include "context.h"
#include "heap.h"
#include "messages.h"
#include "record.h"
#include "reference_field.h"

namespace {

enum {
  MAX_FILE_SIZE = 67108864,  // 64 MiB
  LINE_BYTES = 4095,         // bytes of a line that count
  WORK_SIZE = LINE_BYTES + 1,
  NAME_BYTES = ORVO_FIELD_NAME_BYTES  // bytes of a reference field's book name
};

// Every text block offset is a uint32: a stored line is never longer than
// the line it came from and each line but the last ends in a line feed, so
// the text block holds at most the file size plus one byte.
static_assert((uint64_t)MAX_FILE_SIZE + 1 <= UINT32_MAX, "offsets must fit in 32 bits");

inline bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

// Reads a run of ASCII digits at *p as a number, advancing *p past it.
// Returns -1 when there is no digit; values are capped at 1,000,000 so long
// runs cannot overflow (every caller wants a small number).
long read_digits(const char **p) {
  const char *s = *p;
  if (!orvo_ascii_digit(*s)) return -1;
  long value = 0;
  while (orvo_ascii_digit(*s)) {
    if (value < 1000000) value = value * 10 + (*s - '0');
    s++;
  }
  *p = s;
  return value;
}

// Whether the book names of the last few fields resolve: a text names the
// same book on line after line, and finding a name is the dearest part of
// reading a field.
struct RecentNames {
  enum { SIZE = 4 };
  char names[SIZE][NAME_BYTES + 1];
  size_t lengths[SIZE];
  bool found[SIZE];
  int used = 0, next = 0;

  bool resolves(const char *name, size_t n) {
    for (int i = 0; i < used; i++)
      if (lengths[i] == n && memcmp(names[i], name, n) == 0) return found[i];
    const bool f = orvo_find_book(name) >= 0;
    memcpy(names[next], name, n + 1);
    lengths[next] = n;
    found[next] = f;
    next = (next + 1) % SIZE;
    if (used < SIZE) used++;
    return f;
  }
};

// Whether field (NUL-terminated, the bytes before the line's first tab) is a
// reference such as "gen 3 16", "Genesis 1 1" or "ps 119 176". The book name
// is every byte before the first digit; the blanks that end it are dropped,
// so full names resolve as well as short forms.
bool is_reference_field(const char *field, RecentNames &recent) {
  char name[NAME_BYTES + 1];
  int chapter = 0, verse = 0;
  if (orvo_read_reference_field(field, name, &chapter, &verse) != 3) return false;
  if (chapter < 1 || verse < 1) return false;
  size_t n = strlen(name);
  while (n > 0 && name[n - 1] == ' ') n--;
  name[n] = '\0';
  return recent.resolves(name, n);
}

// For a columned line (two digits and 'O', a tab, a chapter 1 to 249, a tab,
// a verse number of 1 or more, blanks or tabs, the text), the verse text;
// otherwise null. The chapter field must be all digits. The verse number is
// a run of digits that must be followed by at least one blank or tab and
// then some text; anything else ("12a", a bare number) is no columned line
// and the line is stored whole.
const char *columned_text(const char *line) {
  if (!orvo_ascii_digit(line[0]) || !orvo_ascii_digit(line[1]) || line[2] != 'O' || line[3] != '\t')
    return nullptr;
  const char *p = line + 4;
  long chapter = read_digits(&p);
  if (chapter < 1 || chapter > 249 || *p != '\t') return nullptr;
  p++;
  long verse = read_digits(&p);
  if (verse < 1 || !is_blank_or_tab(*p)) return nullptr;
  while (is_blank_or_tab(*p)) p++;
  return *p ? p : nullptr;
}

// Reads up to n bytes of fd into buf (fewer at its end or on an error);
// returns how many were read.
size_t read_up_to(int fd, char *buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = read(fd, buf + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += (size_t)r;
  }
  return got;
}

// Releases the arrays that the import allocated so far and stores msg.
int fail(LoadedVersion *record, const char *msg) {
  orvo_record_release(record);
  orvo_set_error(msg);
  return -1;
}

}  // namespace

extern "C" int bible_import_file(const char *path) {
  if (!path) {
    orvo_set_error(ORVO_MSG_IMPORT_NULL);
    return -1;
  }

  // Opened without blocking, so that a FIFO without a writer (or a device)
  // cannot hang the call; only a regular file is read.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    orvo_set_error(ORVO_MSG_IMPORT_OPEN);
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
      info.st_size > MAX_FILE_SIZE) {
    close(fd);
    orvo_set_error(ORVO_MSG_IMPORT_SIZE);
    return -1;
  }
  const size_t size = (size_t)info.st_size;

  // The file is read straight into what becomes the record's text block,
  // and each stored line is then moved down to its place in the block. A
  // stored line is never longer than the line it came from, and it ends in
  // a NUL where the line ended in a line feed, so the write position never
  // passes the start of the line being read: the import needs the text
  // block and the offset table and nothing else beyond one line's work
  // buffer, and keeps nothing but the record.
  ThreadState *st = orvo_state_get();
  LoadedVersion L = {};
  L.text = st ? static_cast<char *>(orvo_malloc(size + 1)) : nullptr;
  if (!L.text) {
    close(fd);
    return fail(&L, ORVO_MSG_IMPORT_OOM);
  }
  char *const buf = L.text;
  size_t got = read_up_to(fd, buf, size);
  close(fd);
  buf[got] = '\0';

  // The text ends at its first NUL. A stored line holds at least one byte
  // and is parted from the next by a line feed, so the text holds at most
  // (length + 1) / 2 of them, and never more than its lines: the line
  // feeds, and one more when the text does not end in a line feed.
  const size_t text_len = strlen(buf);
  size_t lines = 0;
  for (size_t i = 0; i < text_len; i++) lines += buf[i] == '\n';  // vectorised
  if (text_len > 0 && buf[text_len - 1] != '\n') lines++;
  size_t room = (text_len + 1) / 2;
  if (lines < room) room = lines;
  L.verse_offsets = static_cast<uint32_t *>(orvo_malloc((room + 1) * sizeof(uint32_t)));
  if (!L.verse_offsets) return fail(&L, ORVO_MSG_IMPORT_OOM);

  char work[WORK_SIZE];
  RecentNames recent;
  size_t count = 0;
  size_t out = 0;  // where the next stored line goes in the text block
  const char *const end = buf + text_len;
  const char *next = buf;
  while (next < end) {
    const char *lf = static_cast<const char *>(memchr(next, '\n', (size_t)(end - next)));
    const char *line_end = lf ? lf : end;
    const char *start = next;
    // the rest of a longer line is dropped
    const char *stop = next + ((size_t)(line_end - next) > LINE_BYTES ? (size_t)LINE_BYTES
                                                                      : (size_t)(line_end - next));
    next = lf ? lf + 1 : end;

    while (start < stop && is_blank_or_tab(*start)) start++;
    while (stop > start && (stop[-1] == ' ' || stop[-1] == '\t' || stop[-1] == '\r')) stop--;
    if (stop == start) continue;  // empty lines take no verse number

    const char *text = start;
    if (const char *tab = static_cast<const char *>(memchr(start, '\t', (size_t)(stop - start)))) {
      // A line with a tab is read from a NUL-terminated copy: its field up
      // to the tab, or its columns.
      const size_t n = (size_t)(stop - start);
      memcpy(work, start, n);
      work[n] = '\0';
      char *work_tab = work + (tab - start);
      *work_tab = '\0';
      const bool reference = is_reference_field(work, recent);
      *work_tab = '\t';
      const char *from = work;
      if (reference) {
        // The line ends in neither a blank nor a tab, so text remains.
        from = work_tab + 1;
        while (is_blank_or_tab(*from)) from++;
      } else if (const char *col = columned_text(work)) {
        from = col;
      }
      text = start + (from - work);
    }

    if (count >= room) break;  // cannot happen (see above); never write past the table
    const size_t len = (size_t)(stop - text);
    L.verse_offsets[count++] = (uint32_t)out;
    memmove(buf + out, text, len);  // down over what earlier lines gave up
    buf[out + len] = '\0';          // at most where this line's line feed was
    out += len + 1;
  }

  if (count == 0) return fail(&L, ORVO_MSG_IMPORT_EMPTY);
  L.verse_offsets[count] = (uint32_t)out;

  // The record: one book numbered 1 with one chapter of every stored line.
  // The text block and the offset table give back what they did not use.
  L.text = static_cast<char *>(orvo_shrink(buf, out));
  L.verse_offsets = static_cast<uint32_t *>(
      orvo_shrink(L.verse_offsets, (count + 1) * sizeof(uint32_t)));
  L.active = 1;
  L.info = nullptr;
  L.book_count = 1;
  L.verse_count = (int)count;
  L.chapter_count = 1;
  L.book_numbers = static_cast<uint16_t *>(orvo_malloc(sizeof(uint16_t)));
  L.chapters_per_book = static_cast<uint16_t *>(orvo_malloc(sizeof(uint16_t)));
  L.chapter_first_verse = static_cast<uint32_t *>(orvo_malloc(sizeof(uint32_t)));
  L.chapter_verse_count = static_cast<uint32_t *>(orvo_malloc(sizeof(uint32_t)));
  if (!L.book_numbers || !L.chapters_per_book || !L.chapter_first_verse || !L.chapter_verse_count)
    return fail(&L, ORVO_MSG_IMPORT_OOM);
  L.book_numbers[0] = 1;
  L.chapters_per_book[0] = 1;
  L.chapter_first_verse[0] = 0;
  L.chapter_verse_count[0] = (uint32_t)count;

  // A full table drops the record.
  if (orvo_record_append(st, &L, ORVO_MSG_IMPORT_FULL) != 0) {
    orvo_record_release(&L);
    return -1;
  }
  return 0;
}

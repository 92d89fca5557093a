/*
 * Turns gzip-compressed verse lines into a sealed binary container and into the C text that embeds
 * it. The lines are parsed into a tree of books, chapters and verses, the tree is flattened into
 * tables followed by the text, and that payload is compressed and encrypted. The IV depends on the
 * finished payload, so it is derived after the payload is built and before sealing. No state is
 * kept between calls, and bad input is reported by throwing PackError.
 */
#include "pack.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <libdeflate.h>

#include "cipher.h"
#include "container.h"

namespace orvo_pack {

namespace {

// Appends exactly two bytes through the le16 helper rather than copying the memory of v, so the
// container does not depend on the byte order of the building machine.
void put16(std::string &s, uint16_t v) {
  unsigned char b[2];
  orvo_write_le16(b, v);
  s.append((const char *)b, sizeof b);
}

void put32(std::string &s, uint32_t v) {
  unsigned char b[4];
  orvo_write_le32(b, v);
  s.append((const char *)b, sizeof b);
}

// Reads a decimal field of 1 to 9 digits, value at least 1.
bool parse_number(const char *b, const char *e, uint32_t &out) {
  // Nine digits give at most 999999999, which fits in 32 bits, so the loop below cannot overflow.
  // Leading zeros pass: "007" is read as 7.
  if (b == e || e - b > 9) return false;
  uint32_t v = 0;
  for (const char *p = b; p < e; p++) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (uint32_t)(*p - '0');
  }
  out = v;
  return v >= 1;
}

// The error texts in parse_tsv spell these limits out as numbers, so they have to be changed
// together with container.h.
constexpr size_t kMaxBooks = ORVO_CONTAINER_MAX_BOOKS;
constexpr size_t kMaxChapters = ORVO_CONTAINER_MAX_CHAPTERS;
constexpr size_t kMaxVerses = ORVO_CONTAINER_MAX_VERSES;

}  // namespace

std::string read_file(const std::string &path) {
  std::unique_ptr<FILE, int (*)(FILE *)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) throw PackError(path + ": cannot open file");
  std::string data;
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) data.append(buf, n);
  // fread returns 0 both at the end of the file and on an error; only ferror tells a complete file
  // from one cut short.
  if (std::ferror(f.get())) throw PackError(path + ": read error");
  return data;
}

std::string gunzip(const std::string &gz, const std::string &name) {
  // A gzip member has at least a 10-byte header and an 8-byte trailer, so anything shorter cannot
  // be one. The same bound is applied to what is left after each member.
  if (gz.size() < 18) throw PackError(name + ": not a gzip file");
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor *)> d(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (!d) throw PackError(name + ": out of memory");
  std::string out;
  size_t pos = 0;
  // One or more gzip members, each sized by its trailer.
  while (pos < gz.size()) {
    size_t avail = gz.size() - pos;
    if (avail < 18) throw PackError(name + ": trailing garbage after gzip data");
    std::string part;
    size_t in_used = 0, out_len = 0;
    // The unpacked size is a guess that doubles until the member fits: 1000 bytes left start with
    // a buffer of 8096, then 16192. Each retry unpacks the member from its start, as pos moves
    // only after success.
    size_t guess = 4 * avail + 4096;
    for (;;) {
      part.resize(guess);
      auto r = libdeflate_gzip_decompress_ex(d.get(), gz.data() + pos, avail, part.data(),
                                             part.size(), &in_used, &out_len);
      if (r == LIBDEFLATE_SUCCESS) break;
      if (r != LIBDEFLATE_INSUFFICIENT_SPACE) throw PackError(name + ": corrupt gzip data");
      guess *= 2;
    }
    part.resize(out_len);
    out += part;
    pos += in_used;
  }
  return out;
}

SourceText parse_tsv(const std::string &tsv, const std::string &name) {
  SourceText st;
  size_t pos = 0;
  long line_no = 0;
  uint32_t last_ch = 0, last_v = 0;
  size_t chapter_total = 0, verse_total = 0;
  while (pos < tsv.size()) {
    line_no++;
    size_t end = tsv.find('\n', pos);
    if (end == std::string::npos) end = tsv.size();
    const char *b = tsv.data() + pos;
    const char *e = tsv.data() + end;
    pos = end + 1;
    // Always throws, so the code after each check may rely on it: past the check for the third
    // tab, for example, t1, t2 and t3 are all non-null.
    auto fail = [&](const char *why) {
      throw PackError(name + ":" + std::to_string(line_no) + ": " + why);
    };
    // A line feed at the very end of the file does not count as an empty line, because the loop
    // stops there; a second one does.
    if (b == e) fail("empty line");
    // Each search is bounded by the end of the line, so a line with too few tabs cannot borrow one
    // from the next.
    const char *t1 = (const char *)memchr(b, '\t', (size_t)(e - b));
    const char *t2 = t1 ? (const char *)memchr(t1 + 1, '\t', (size_t)(e - t1 - 1)) : nullptr;
    const char *t3 = t2 ? (const char *)memchr(t2 + 1, '\t', (size_t)(e - t2 - 1)) : nullptr;
    if (!t3) fail("expected <book>\\t<chapter>\\t<verse>\\t<text>");
    uint32_t book, ch, v;
    if (!parse_number(b, t1, book) || book > 86) fail("bad book number");
    // The payload stores a book's chapter count in 16 bits, and that count equals its highest
    // chapter number.
    if (!parse_number(t1 + 1, t2, ch) || ch > 65535) fail("bad chapter number");
    if (!parse_number(t2 + 1, t3, v)) fail("bad verse number");
    if (v > kMaxVerses) fail("bad verse number");
    std::string text(t3 + 1, e);
    if (text.empty()) fail("empty verse text");
    if (text.find('\0') != std::string::npos) fail("NUL byte in verse text");
    if (text.find('\t') != std::string::npos) fail("TAB in verse text");
    // This rejects files with CRLF line ends, whose carriage return would otherwise become part of
    // the verse.
    if (text.back() == '\r') fail("carriage return in verse text");

    // Books come in the order the file gives them; each book's lines are
    // contiguous.
    if (st.books.empty() || st.books.back().number != book) {
      for (const Book &bk : st.books)
        if (bk.number == book) fail("book out of order (its lines must be contiguous)");
      if (st.books.size() == kMaxBooks) fail("more than 82 books");
      st.books.push_back(Book{(uint16_t)book, {}});
      // Starting again from zero lets the new book begin at any chapter and verse, whatever the
      // previous book ended with.
      last_ch = last_v = 0;
    }
    // The pair of chapter and verse must strictly grow within a book: after 3:16, both 3:18 and
    // 4:1 pass, but a second 3:16 fails.
    if (ch < last_ch || (ch == last_ch && v <= last_v)) fail("verse out of order or repeated");
    Book &bk = st.books.back();
    // Chapters 1..max and verse positions 1..max: what the source skips
    // becomes an empty chapter or verse, so verse n is at position n.
    if (bk.chapters.size() < ch) {
      // Gaps count towards the limit, and the check comes before the resize, so an absurd number
      // fails before memory is taken for it. If a book has 2 chapters and a line names chapter 5,
      // the total grows by 3.
      chapter_total += ch - bk.chapters.size();
      if (chapter_total > kMaxChapters) fail("more than 200000 chapters");
      bk.chapters.resize(ch);
    }
    auto &verses = bk.chapters[ch - 1];
    if (verses.size() < v) {
      verse_total += v - verses.size();
      if (verse_total > kMaxVerses) fail("more than 200000 verses");
      verses.resize(v);
    }
    verses[v - 1] = std::move(text);
    last_ch = ch;
    last_v = v;
  }
  if (st.books.empty()) throw PackError(name + ": no verses");
  return st;
}

std::string build_payload(const SourceText &text) {
  RawTables t;
  uint32_t verse_index = 0;
  for (const Book &bk : text.books) {
    t.books.emplace_back(bk.number, (uint16_t)bk.chapters.size());
    for (const auto &ch : bk.chapters) {
      // A chapter is stored as the index of its first verse in the whole text and its verse count.
      // Two chapters of 31 and 25 verses at the start give (0, 31) and (31, 25); an empty one has
      // count 0 and shares its index with the next.
      t.chapters.emplace_back(verse_index, (uint32_t)ch.size());
      for (const std::string &v : ch) {
        // The offset is taken before the verse is appended, and each verse ends with a NUL. The
        // verses "In", "" and "a" get offsets 0, 3 and 4, and the text takes 6 bytes.
        t.offsets.push_back((uint32_t)t.text.size());
        t.text += v;
        t.text.push_back('\0');
        verse_index++;
      }
    }
  }
  // Offsets may already have been cut to 32 bits in the loop, but a text that large is refused
  // here, before anything is built from them.
  if (t.books.size() > kMaxBooks || t.chapters.size() > kMaxChapters ||
      t.offsets.size() > kMaxVerses || t.text.size() > UINT32_MAX)
    throw PackError("text too large for a container");
  return build_payload_raw(t);
}

std::string build_payload_raw(const RawTables &t) {
  return build_payload_raw((uint16_t)t.books.size(), (uint32_t)t.offsets.size(),
                           (uint32_t)t.chapters.size(), t);
}

// Writes the given counts without comparing them with the tables, so agreement is up to the
// caller; the overload above takes them from the tables. After the magic come 10 bytes of counts,
// 4 per book, 8 per chapter, 4 for the text size, 4 per verse offset and then the text. Note that
// the verse count precedes the chapter count.
std::string build_payload_raw(uint16_t B, uint32_t V, uint32_t C, const RawTables &t) {
  std::string p = ORVO_CONTAINER_MAGIC;
  put16(p, B);
  put32(p, V);
  put32(p, C);
  for (auto [num, chs] : t.books) {
    put16(p, num);
    put16(p, chs);
  }
  for (auto [first, count] : t.chapters) {
    put32(p, first);
    put32(p, count);
  }
  put32(p, (uint32_t)t.text.size());
  for (uint32_t o : t.offsets) put32(p, o);
  p += t.text;
  return p;
}

std::string deflate_raw(const std::string &data, int level) {
  std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor *)> c(
      libdeflate_alloc_compressor(level), libdeflate_free_compressor);
  if (!c) throw PackError("cannot create the compressor");
  // The bound is the largest size this input can compress to, so the output fits. Raw deflate
  // carries no length of its own, which is why c_header records the payload size separately.
  std::string out(libdeflate_deflate_compress_bound(c.get(), data.size()), '\0');
  size_t n = libdeflate_deflate_compress(c.get(), data.data(), data.size(), out.data(), out.size());
  if (n == 0) throw PackError("compression failed");
  out.resize(n);
  return out;
}

std::string seal(const std::string &stream, const uint8_t key[16], const uint8_t iv[16]) {
  std::string blob((const char *)iv, ORVO_CONTAINER_IV_SIZE);
  blob += stream;
  // Only the part after the IV is encrypted, in place; the IV stays readable because decryption
  // needs it. Counter mode keeps the length, so the blob is longer than the stream by just the IV.
  orvo_bible_aes128_ctr_xor(key, iv, (uint8_t *)blob.data() + ORVO_CONTAINER_IV_SIZE,
                            blob.size() - ORVO_CONTAINER_IV_SIZE);
  return blob;
}

void derive_iv(const uint8_t key[16], int index, const std::string &payload, uint8_t iv[16]) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a 64
  for (unsigned char ch : payload) h = (h ^ ch) * 0x100000001b3ull;
  uint8_t block[16] = {0};
  for (int i = 0; i < 8; i++) block[i] = (uint8_t)(h >> (8 * i));
  // The index makes the block differ between versions even if their payloads were identical. Its
  // low two bytes are stored, low byte first: 300 becomes 44 and 1.
  block[8] = (uint8_t)index;
  block[9] = (uint8_t)(index >> 8);
  // The six letters without their NUL fill bytes 10 to 15, which completes the block.
  memcpy(block + 10, "ORVOIV", 6);
  // E_k(block): counter mode over 16 zero bytes from `block` gives it.
  uint8_t zero[16] = {0};
  orvo_bible_aes128_ctr_xor(key, block, zero, 16);
  memcpy(iv, zero, 16);
}

std::string c_source(const std::string &id, const std::string &blob) {
  std::string s;
  s.reserve(blob.size() * 3 + 256);
  s += "/* Generated by orvo-bible-pack: the container of version \"" + id + "\". */\n";
  s += "#include <stdint.h>\n";
  // One string literal of the whole container, longer than ISO C's minimum
  // limit (-Wpedantic's -Woverlength-strings); the compilers take it.
  s += "#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n";
  // Declared before it is defined, as a header would declare it.
  const std::string decl = "const unsigned char bible_" + id + "_data[" +
                           std::to_string(blob.size()) + "]";
  s += "extern " + decl + ";\n";
  s += decl + " =\n\"";
  size_t col = 0;
  char esc[8];
  for (unsigned char ch : blob) {
    // The question mark is escaped as well, since two of them in a row could start a trigraph.
    if (ch >= 0x20 && ch < 0x7f && ch != '"' && ch != '\\' && ch != '?') {
      s.push_back((char)ch);
      col += 1;
    } else {
      // Three octal digits are always written, the most an octal escape can take, so a digit that
      // follows stays separate: byte 1 and then "2" gives \0012.
      std::snprintf(esc, sizeof esc, "\\%03o", ch);
      s += esc;
      col += 4;
    }
    // The line is broken only after a whole character or escape, so it may reach 123 columns; the
    // compiler joins the adjacent literals again.
    if (col >= 120) {
      s += "\"\n\"";
      col = 0;
    }
  }
  s += "\";\n";
  return s;
}

std::string c_header(const std::string &id, size_t blob_size, size_t payload_size, uint32_t crc32) {
  std::string s = "/* Generated by orvo-bible-pack. */\n#include <stdint.h>\n";
  // The data is defined in a C file, so C++ users need C linkage to find the symbol.
  s += "#ifdef __cplusplus\nextern \"C\" {\n#endif\n";
  s += "extern const unsigned char bible_" + id + "_data[];\n";
  s += "#ifdef __cplusplus\n}\n#endif\n";
  s += "#define BIBLE_DATA_SIZE_" + id + " " + std::to_string(blob_size) + "u\n";
  s += "#define BIBLE_PAYLOAD_SIZE_" + id + " " + std::to_string(payload_size) + "u\n";
  char crc[16];
  std::snprintf(crc, sizeof crc, "0x%08xu", crc32);
  s += "#define BIBLE_CRC32_" + id + " " + crc + "\n";
  return s;
}

}  // namespace orvo_pack

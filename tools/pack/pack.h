// Packing of source texts into version containers: parse a <id>.tsv.gz text,
// build the "BI01" payload, compress it as raw DEFLATE, encipher it with
// AES-128-CTR and emit it as a C source. The functions are also used by the
// tests to build valid and deliberately broken containers.
#pragma once

// Container layout and limits: container.h, shared with the decoder.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvo_pack {

// A fault in an input, with the file (and line) it was found at.
struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Book {
  uint16_t number = 0;
  // chapters[c][v]: text of chapter c+1, verse v+1; empty where the source skips it.
  std::vector<std::vector<std::string>> chapters;
};

struct SourceText {
  std::vector<Book> books;  // in file order
};

// Reads a whole file; throws PackError naming it when it cannot be read.
std::string read_file(const std::string &path);

// Inflates a gzip file image; throws PackError naming `name` on failure.
std::string gunzip(const std::string &gz, const std::string &name);

// Parses "<book>\t<chapter>\t<verse>\t<text>\n" lines. Books keep the order
// of the file; chapters run 1..max and verses 1..max within a chapter, a
// skipped one becoming empty. Throws PackError "name:line: reason" on a
// malformed line, a book whose lines are not contiguous, verses out of order,
// more than 82 books or more than 200000 chapters or verses.
SourceText parse_tsv(const std::string &tsv, const std::string &name);

// The "BI01" payload of a parsed text.
std::string build_payload(const SourceText &text);

// A payload from raw tables, written exactly as given (no checks), so tests
// can express inconsistent or out-of-range containers.
struct RawTables {
  std::vector<std::pair<uint16_t, uint16_t>> books;     // (number, chapters)
  std::vector<std::pair<uint32_t, uint32_t>> chapters;  // (first verse, verse count)
  std::vector<uint32_t> offsets;                        // V entries
  std::string text;                                     // T bytes
};
std::string build_payload_raw(const RawTables &t);
// Header counts may differ from the table sizes.
std::string build_payload_raw(uint16_t B, uint32_t V, uint32_t C, const RawTables &t);

// Raw DEFLATE at a libdeflate level (1..12).
std::string deflate_raw(const std::string &data, int level);

// A container: iv followed by the AES-128-CTR encipherment of `stream`.
std::string seal(const std::string &stream, const uint8_t key[16], const uint8_t iv[16]);

// The IV of the container at catalogue row `index`: the AES encipherment
// under the key of a block made of a hash of the payload, the row and a tag.
// Deterministic, and distinct for distinct rows.
void derive_iv(const uint8_t key[16], int index, const std::string &payload, uint8_t iv[16]);

// The generated C source and header for bible_<id>_data. The header also
// defines the container's inflated payload size and its CRC-32 (libdeflate's
// libdeflate_crc32 over the whole container, IV included), which the loader
// checks before it deciphers anything.
std::string c_source(const std::string &id, const std::string &blob);
std::string c_header(const std::string &id, size_t blob_size, size_t payload_size, uint32_t crc32);

}  // namespace orvo_pack

// orvo-bible-pack: packs one source text into a generated container source.
//   orvo-bible-pack --index N --id ID --input FILE.tsv.gz --c OUT.c --h OUT.h
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <libdeflate.h>

#include "container.h"
#include "pack.h"

namespace {

// Writes to a temporary name beside the target and renames it at the end, so the target path does
// not hold a half-written file if writing fails.
void write_file(const std::string &path, const std::string &content) {
  std::string tmp = path + ".tmp";
  FILE *f = std::fopen(tmp.c_str(), "wb");
  if (!f || std::fwrite(content.data(), 1, content.size(), f) != content.size() ||
      std::fclose(f) != 0)
    throw orvo_pack::PackError(path + ": cannot write");
  if (std::rename(tmp.c_str(), path.c_str()) != 0)
    throw orvo_pack::PackError(path + ": cannot write");
}

}  // namespace

int main(int argc, char **argv) {
  std::string id, input, out_c, out_h;
  // libdeflate's strongest level: about 1 s for the largest text, so the 39
  // containers pack in well under a minute even on two cores.
  int index = -1, level = 12;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--id")
      id = argv[i + 1];
    else if (a == "--index")
      index = std::atoi(argv[i + 1]);
    else if (a == "--input")
      input = argv[i + 1];
    else if (a == "--c")
      out_c = argv[i + 1];
    else if (a == "--h")
      out_h = argv[i + 1];
    else if (a == "--level")
      level = std::atoi(argv[i + 1]);
    else {
      std::fprintf(stderr, "orvo-bible-pack: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (id.empty() || input.empty() || out_c.empty() || out_h.empty() || index < 0 || level < 1 ||
      level > 12) {
    std::fprintf(stderr,
                 "usage: orvo-bible-pack --index N --id ID --input FILE --c OUT.c --h OUT.h"
                 " [--level 1..12]\n");
    return 2;
  }
  // The IV is computed from the uncompressed payload and the index, with nothing random, so the
  // same input and options give the same files on each run.
  try {
    std::string tsv = orvo_pack::gunzip(orvo_pack::read_file(input), input);
    std::string payload = orvo_pack::build_payload(orvo_pack::parse_tsv(tsv, input));
    uint8_t iv[16];
    orvo_pack::derive_iv(ORVO_BIBLE_AES_KEY, index, payload, iv);
    std::string blob = orvo_pack::seal(orvo_pack::deflate_raw(payload, level), ORVO_BIBLE_AES_KEY,
                                       iv);
    write_file(out_c, orvo_pack::c_source(id, blob));
    // The checksum covers the sealed blob, IV included, whereas the payload size passed to the
    // header is the size before compression.
    const uint32_t crc = libdeflate_crc32(0, blob.data(), blob.size());
    write_file(out_h, orvo_pack::c_header(id, blob.size(), payload.size(), crc));
  } catch (const orvo_pack::PackError &e) {
    std::fprintf(stderr, "orvo-bible-pack: %s\n", e.what());
    // Status 1 means that packing failed, and 2 that the arguments were wrong.
    return 1;
  }
  return 0;
}

// Keys, passages and field-term values as readers might type them, through
// the word functions: the dictionary by number or lemma, the words of a
// passage, the parsing of a code and the search field terms. A result is
// -1, 0 or 1; a result of 0 or 1 is valid JSON; a parsing is NUL-ended
// within its buffer; field verses are ascending, each once, within the
// version.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "door.h"
#include "field_terms.h"
#include "fuzz_target.h"
#include "morph.h"
#include "orvo_bible_reader.h"
#include "reader_context.h"
#include "yyjson.h"

namespace {

void check_result(int r) {
  if (r < -1 || r > 1) __builtin_trap();
  const char *json = orvo_reader_json();
  if (r < 0) {
    if (json[0] != '\0') __builtin_trap();
    return;
  }
  yyjson_doc *doc = yyjson_read(json, strlen(json), 0);
  if (!doc && json[0]) __builtin_trap();
  yyjson_doc_free(doc);
}

const ReaderShape *version(const char *id) {
  ReaderVersionSet set;
  return reader_open_versions("fuzz_words", id, &set) == 0 ? set.v[0] : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const unsigned mode = data[0];
  std::string s(reinterpret_cast<const char *>(data + 1), size - 1);  // NUL-terminated copy
  switch (mode % 4) {
    case 0:
      check_result(orvo_reader_strongs(s.c_str()));
      check_result(orvo_reader_word_study(s.c_str(), (mode & 4) ? "RP2018" : nullptr, nullptr, 3));
      break;
    case 1: check_result(orvo_reader_words((mode & 4) ? "wlc" : "byz", s.c_str())); break;
    case 2: {
      char big[512], small[9];
      const size_t n = morph_spell(s.c_str(), (mode & 4) != 0, big, sizeof big);
      if (n >= sizeof big || big[n] != '\0') __builtin_trap();
      const size_t m = morph_spell(s.c_str(), (mode & 4) != 0, small, sizeof small);
      if (m >= sizeof small || small[m] != '\0' || strncmp(small, big, m) != 0) __builtin_trap();
      MorphQuery q;
      if (morph_query_parse(s.data(), s.size(), &q) == 0) {
        morph_matches(&q, "V-AAI-3S", 0);
        morph_matches(&q, "HC/Vqw3ms", 1);
        morph_matches(&q, "N-NSF|N-VSF", 0);
      }
      break;
    }
    default: {
      static const char *const NAMES[] = {"strongs", "lemma", "morph"};
      const char *name = NAMES[(mode >> 2) % 3];
      const ReaderShape *v = version((mode & 32) ? "kjv" : "byz");
      if (!v) break;
      U32List out{};
      const int r = reader_field_verses("fuzz_words", name, strlen(name), s.data(), s.size(), v,
                                        &out);
      if (r != 0 && r != -1) __builtin_trap();
      for (size_t i = 0; i < out.count; i++)
        if (out.items[i] >= v->verses || (i && out.items[i] <= out.items[i - 1])) __builtin_trap();
      reader_free(out.items);
      break;
    }
  }
  return 0;
}

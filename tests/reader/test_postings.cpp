// The packed postings read back exactly what was packed, at the block
// edges and the widest values, and answer "is the word here" in ascending
// probes as a plain set would.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "postings.h"

namespace {

using Place = std::pair<uint32_t, uint16_t>;  // (verse, position)

struct Shape {
  const char *name;
  std::vector<Place> places;  // in verse then position order
};

// A word in `verses` verses from `first` on, `gap` apart, with `per` places each.
std::vector<Place> spread(uint32_t verses, uint32_t first, uint32_t gap, uint16_t per) {
  std::vector<Place> out;
  for (uint32_t i = 0; i < verses; i++)
    for (uint16_t j = 0; j < per; j++) out.push_back({first + i * gap, (uint16_t)(j * 3)});
  return out;
}

std::vector<Place> random_word(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<Place> out;
  uint32_t verse = rng() % 50;
  for (int i = 0; i < 700; i++) {
    verse += 1 + (rng() % 4 == 0 ? rng() % 5000 : rng() % 3);
    std::set<uint16_t> pos;
    const int n = rng() % 8 == 0 ? 1 + rng() % 40 : 1;
    while ((int)pos.size() < n) pos.insert((uint16_t)(rng() % 400));
    for (uint16_t p : pos) out.push_back({verse, p});
  }
  return out;
}

std::vector<Shape> shapes() {
  std::vector<Place> many;  // one verse, every position up to the widest
  for (uint32_t p = 0; p < 1000; p++) many.push_back({7, (uint16_t)p});
  many.push_back({7, 65535});
  return {
      {"one place in verse 0", {{0, 0}}},
      {"one place, the widest values", {{1154928, 65535}}},
      {"one block exactly", spread(POSTINGS_BLOCK, 3, 2, 1)},
      {"one verse past a block", spread(POSTINGS_BLOCK + 1, 0, 1, 1)},
      {"blocks of repeated places", spread(5 * POSTINGS_BLOCK - 1, 10, 17, 3)},
      {"wide gaps", spread(300, 0, 3851, 1)},
      {"one verse, many places", many},
      {"random", random_word(1)},
      {"random, another", random_word(2)},
  };
}

std::vector<uint8_t> encode(const std::vector<Place> &places) {
  std::vector<uint32_t> verses;
  std::vector<uint16_t> positions;
  for (const Place &p : places) {
    verses.push_back(p.first);
    positions.push_back(p.second);
  }
  std::vector<uint8_t> out;
  static PostingsScratch scratch;  // reused from word to word, as the index does
  postings_encode(verses.data(), positions.data(), places.size(), &out, &scratch);
  out.resize(out.size() + POSTINGS_PAD);  // the only slack a reader may touch
  return out;
}

}  // namespace

TEST(ReaderPostings, ReadBackAsPacked) {
  for (const Shape &s : shapes()) {
    SCOPED_TRACE(s.name);
    const std::vector<uint8_t> data = encode(s.places);
    PostingsCursor c;
    postings_open(data.data(), &c);
    std::set<uint32_t> distinct;
    for (const Place &p : s.places) distinct.insert(p.first);
    EXPECT_EQ(c.verses, distinct.size());
    EXPECT_EQ(c.places, s.places.size());

    std::vector<Place> back;
    postings_each(&c, [&](uint32_t v, const uint16_t *pos, uint32_t n) {
      for (uint32_t i = 0; i < n; i++) back.push_back({v, pos[i]});
    });
    EXPECT_EQ(back, s.places);

    std::vector<uint32_t> verses;
    postings_open(data.data(), &c);
    postings_each_verse(&c, [&](uint32_t v) { verses.push_back(v); });
    EXPECT_EQ(verses, std::vector<uint32_t>(distinct.begin(), distinct.end()));
  }
}

TEST(ReaderPostings, AscendingProbesAnswerAsASet) {
  for (const Shape &s : shapes()) {
    SCOPED_TRACE(s.name);
    const std::vector<uint8_t> data = encode(s.places);
    const std::set<Place> set(s.places.begin(), s.places.end());
    // Probes in ascending verse order: each place, its neighbours, and
    // verses between and beyond the word's, some skipped far ahead.
    std::vector<Place> probes;
    uint32_t last = 0;
    for (const Place &p : s.places) {
      for (uint32_t v = last; v < p.first && v < last + 3; v++) probes.push_back({v, p.second});
      probes.push_back({p.first, p.second});
      probes.push_back({p.first, (uint16_t)(p.second + 1)});
      last = p.first + 1;
    }
    probes.push_back({last, 0});
    probes.push_back({last + 100000, 0});
    std::sort(probes.begin(), probes.end());
    for (size_t stride : {1u, 7u, 97u}) {
      PostingsCursor c;
      postings_open(data.data(), &c);
      for (size_t i = 0; i < probes.size(); i += stride) {
        const Place &p = probes[i];
        ASSERT_EQ(postings_has(&c, p.first, p.second), set.count(p) == 1)
            << "verse " << p.first << " position " << p.second << " stride " << stride;
      }
    }
  }
}

TEST(ReaderPostings, VarintsAtTheirEdges) {
  for (uint32_t v : {0u, 127u, 128u, 16383u, 16384u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> out;
    postings_put_varint(v, &out);
    const uint8_t *p = out.data();
    EXPECT_EQ(postings_get_varint(&p), v);
    EXPECT_EQ(p, out.data() + out.size());
  }
}

// The folding engine: what each flag set makes of every script, agreement
// with folding a whole string at once, the map back to source characters,
// and allocation failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_context.h"
#include "fold.h"
#include "unicode.h"
#include "search_reference.h"

namespace {

// Ties one memo to a scope. The destructor also runs when a failed ASSERT returns from the test
// early, so the memo is released on that path too. Keep holders uncopied, because a copy would
// free the same memo twice.
struct MemoHolder {
  FoldMemo *m;
  explicit MemoHolder(unsigned flags) : m(fold_memo_new(flags)) {}
  ~MemoHolder() { fold_memo_free(m); }
};

// Folds s in one call with a new memo and an empty buffer, so the result owes nothing to clusters
// folded earlier. The bytes are copied into a std::string before the buffer is freed.
std::string folded(const std::string &s, unsigned flags) {
  MemoHolder memo(flags);
  FoldBuf out{};
  EXPECT_EQ(fold_append(memo.m, s.data(), s.size(), &out), 0);
  // An output buffer that was never allocated has a null data pointer, so "" takes its place and a
  // zero length gives the empty string.
  std::string r(out.data ? out.data : "", out.len);
  fold_buf_free(&out);
  return r;
}

constexpr unsigned C = FOLD_CASE, M = FOLD_MARKS, CM = FOLD_CASE | FOLD_MARKS;

TEST(Fold, EachScriptUnderEachFlagSet) {
  struct Case {
    const char *what, *in;
    unsigned flags;
    const char *out;
  } cases[] = {
      {"ascii case", "In the Beginning", C, "in the beginning"},
      {"ascii kept", "In the Beginning", 0, "In the Beginning"},
      {"greek case keeps accents", "ΛΌΓΟΣ", C, "λόγοσ"},
      {"greek final sigma and tonos", "λόγος", CM, "λογοσ"},
      {"greek breathing and accent", "Ἐν ἀρχῇ ἦν ὁ λόγος", CM, "εν αρχηι ην ο λογοσ"},  // ῃ is ηι
      {"hebrew points and cantillation", "בְּרֵאשִׁ֖ית בָּרָ֣א", M, "בראשית ברא"},
      {"hebrew kept without marks flag", "בְּרֵאשִׁ֖ית", C, "בְּרֵאשִׁ֖ית"},
      {"cyrillic", "ВОЗЛЮБИЛ БОГ", C, "возлюбил бог"},
      {"cyrillic short i is a letter with a mark", "Й", CM, "и"},
      {"french accents", "DIEU A TANT AIMÉ", CM, "dieu a tant aime"},
      {"decomposed composes to NFC", "Je\xCC\x81sus", 0, "J\xC3\xA9sus"},
      {"decomposed with case", "JE\xCC\x81SUS", C, "j\xC3\xA9sus"},
      {"vietnamese", "Đức Chúa Trời", CM, "duc chua troi"},
      {"vietnamese marks only", "Đức", M, "Duc"},
      {"letters with a stroke", "Łódź Ørsted Ħamrun", CM, "lodz orsted hamrun"},
      {"two letters", "cœur Æsir", CM, "coeur aesir"},
      {"stroke kept with marks", "Łódź cœur", C, "łódź cœur"},
      {"vietnamese case only", "ĐỨC", C, "đức"},
      {"german sharp s folds to ss", "Straße", C, "strasse"},
      {"capital sharp s", "STRAẞE", C, "strasse"},
      {"dotted capital I", "İ", C, "i\xCC\x87"},
      {"dotted capital I without marks", "İ", CM, "i"},
      {"titlecase digraph", "ǅ", C, "ǆ"},
      {"kelvin sign", "\xE2\x84\xAA", C, "k"},
      {"cjk unchanged", "神愛世人", CM, "神愛世人"},
      {"hangul jamo compose", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 0, "각"},
      {"arabic harakat", "بِسْمِ", M, "بسم"},
      {"invalid bytes",
       "a\xFF"
       "b\xE2\x82",
       0,
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"lone mark at start",
       "\xCC\x81"
       "abc",
       CM, "abc"},
      {"crlf", "A\r\nB", C, "a\r\nb"},
      {"empty", "", CM, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(folded(c.in, c.flags), c.out) << c.what;
}

// Strings where clusters are long, mixed or unusual; folding them cluster by
// cluster must give what folding each whole string gives.
const char *const kCorpus[] = {
    "Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν, ΚΑῚ ΘΕῸΣ ἮΝ Ὁ ΛΌΓΟΣ.",
    "ᾼ ᾳ ᾈ ΐ ΰ ϐ ϑ ϕ ϖ ϰ ϱ ϵ ẛ",
    "בְּרֵאשִׁ֖ית בָּרָ֣א אֱלֹהִ֑ים אֵ֥ת הַשָּׁמַ֖יִם וְאֵ֥ת הָאָֽרֶץ׃",
    "וַיֹּ֥אמֶר אֱלֹהִ֖ים יְהִ֣י א֑וֹר וַֽיְהִי־אֽוֹר׃",
    "В начале было Слово, и Слово было у Бога, и Слово было Бог. ЁЖИК ёжик й",
    "Car Dieu a tant aimé le monde qu'il a donné son Fils unique, afin que QUICONQUE croit",
    "Vì Đức Chúa Trời yêu thương thế gian, đến nỗi đã ban Con một của Ngài",
    "Vi\xCC\x80 \xC4\x90u\xCC\x9B\xCC\x81"
    "c Chu\xCC\x81"
    "a Tro\xCC\x9B\xCC\x80i",  // decomposed
    "神愛世人，甚至將他的獨生子賜給他們，叫一切信他的，不至滅亡，反得永生。",
    "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8 \xE1\x84\x82\xE1\x85\xA1 하나님이 세상을",
    "नमस्ते क्षत्रिय ज्ञान",
    "بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ",
    "👨‍👩‍👧 🇫🇷 👍🏽 e\xCC\x81\xCC\x82\xCC\x83\xCC\x84\xCC\x85\xCC\x86\xCC\x87\xCC\x88",
    "ﬁ ﬀ ﬃ ŉ ǰ İ ı ß ẞ ǅ Ǆ ǆ ﬅ Ω K Å",
    "bad \xFF\xFE bytes \xC3 \xE2\x82 \xF0\x9F\x98 \xED\xA0\x80 \xC0\xAF end",
    "\xCC\x81\xCC\x82 leading marks, then a Hebrew point alone \xD6\xB0 and a ZWJ \xE2\x80\x8D",
    "line\r\nbreak\rand\nfeeds\t tab",
};

TEST(Fold, ClusterByClusterEqualsWholeString) {
  for (unsigned flags : {0u, C, M, CM}) {
    // A memo is made for one flag set, so each set needs its own. It is shared by the whole corpus
    // here, which means clusters learnt from one string are reused in later ones.
    MemoHolder memo(flags);
    for (const char *s : kCorpus) {
      const std::string text = s;
      // The expected value takes another route: the text is cleaned as a whole and then folded as
      // a whole, with no memo involved.
      const std::string want = search_reference::fold(search_reference::clean(text), flags);
      // Twice into one buffer: the second pass comes from the memo.
      FoldBuf out{};
      ASSERT_EQ(fold_append(memo.m, text.data(), text.size(), &out), 0);
      ASSERT_EQ(fold_append(memo.m, text.data(), text.size(), &out), 0);
      // fold_append adds after what the buffer already holds, so two calls must leave the fold
      // twice in a row. A difference in the second half alone points at what the memo returned.
      EXPECT_EQ(std::string(out.data, out.len), want + want) << "flags " << flags << ": " << s;
      fold_buf_free(&out);
    }
  }
}

// Spans are boundaries, not pairs: n clusters give n + 1 entries, the last holding both end
// offsets. For the bytes CC 81 followed by "abc" with marks folded away, the entries (src, dst)
// are (0,0), (2,0), (3,1), (4,2), (5,3).
TEST(Fold, SpansCoverEverySourceClusterInOrder) {
  for (unsigned flags : {0u, CM}) {
    MemoHolder memo(flags);
    for (const char *s : kCorpus) {
      const std::string text = s;
      FoldBuf out{};
      FoldSpans spans{};
      ASSERT_EQ(fold_with_spans(memo.m, text.data(), text.size(), &out, &spans), 0);
      // Checked fatally because the lines below index count - 1, which would wrap around for an
      // empty list.
      ASSERT_GE(spans.count, 1u);
      EXPECT_EQ(spans.items[0].src, 0u);
      EXPECT_EQ(spans.items[spans.count - 1].src, text.size());
      EXPECT_EQ(spans.items[spans.count - 1].dst, out.len);
      // Each cluster folded alone gives its own slice of the fold.
      for (size_t k = 0; k + 1 < spans.count; k++) {
        const FoldSpan a = spans.items[k], b = spans.items[k + 1];
        // Source offsets must grow strictly, since a cluster has at least one byte. Fold offsets
        // may stand still, because a lone mark can fold to nothing.
        ASSERT_LT(a.src, b.src) << s;
        ASSERT_LE(a.dst, b.dst) << s;
        // A cluster folded alone, with a new memo, must equal its slice of the full fold. This is
        // what lets the memo reuse a cluster wherever it turns up, so no fold may depend on
        // neighbouring clusters.
        EXPECT_EQ(folded(text.substr(a.src, b.src - a.src), flags),
                  std::string(out.data + a.dst, b.dst - a.dst))
            << s;
      }
      // The clusters are the ones utf8proc marks (on the cleaned text, so
      // compare counts only when the text is clean).
      if (search_reference::clean(text) == text) {
        // One is taken off for the closing entry, which marks the end of the text and starts no
        // cluster.
        EXPECT_EQ(spans.count - 1, search_reference::clusters(text).size()) << s;
      }
      fold_buf_free(&out);
      fold_spans_free(&spans);
    }
  }
}

// A hit's verse is folded only as far as its last match: every range that
// ends within the prefix maps to the same source bytes as with the whole
// fold (clusters that fold to nothing, several bytes per cluster, ß, invalid
// bytes), and the prefix is the whole fold's beginning.
TEST(Fold, PrefixFoldMapsRangesAsTheWholeFold) {
  for (unsigned flags : {0u, C, CM}) {
    MemoHolder memo(flags);
    for (const char *s : kCorpus) {
      const std::string text = s;
      FoldBuf whole{}, part{};
      FoldSpans whole_spans{}, part_spans{};
      ASSERT_EQ(fold_with_spans(memo.m, text.data(), text.size(), &whole, &whole_spans), 0);
      for (size_t until = 1; until <= whole.len; until++) {
        ASSERT_EQ(
            fold_prefix_with_spans(memo.m, text.data(), text.size(), until, &part, &part_spans), 0);
        ASSERT_GE(part.len, until);
        ASSERT_EQ(std::string(part.data, part.len), std::string(whole.data, part.len)) << s;
        for (size_t start = 0; start < until; start++) {
          size_t a0, a1, b0, b1;
          fold_source_range(&whole_spans, start, until, &a0, &a1);
          fold_source_range(&part_spans, start, until, &b0, &b1);
          ASSERT_EQ(std::make_pair(a0, a1), std::make_pair(b0, b1))
              << "flags " << flags << " [" << start << ", " << until << ") of " << s;
        }
      }
      fold_buf_free(&whole);
      fold_buf_free(&part);
      fold_spans_free(&whole_spans);
      fold_spans_free(&part_spans);
    }
  }
}

TEST(Fold, FoldedRangeMapsToWholeSourceCharacters) {
  struct Case {
    const char *what, *text;
    unsigned flags;
    const char *needle;  // folded
    const char *source;  // the source bytes the match covers
  } cases[] = {
      {"greek word", "ὁ ΛΌΓΟΣ ἦν", CM, "λογοσ", "ΛΌΓΟΣ"},
      {"hebrew word with its points", "בָּרָ֣א אֱלֹהִ֑ים׃", M, "אלהים", "אֱלֹהִ֑ים"},
      {"prefix stops before the marks of the next letter", "בְּרֵאשִׁ֖ית", M, "בר", "בְּרֵ"},
      {"decomposed accent stays with its letter", "Je\xCC\x81sus", CM, "je", "Je\xCC\x81"},
      {"half of a sharp s takes all of it", "Straße", C, "s", "S"},
      {"inside a sharp s", "aß", C, "ss", "ß"},
      {"second half of a sharp s", "ßa", C, "sa", "ßa"},
      {"cjk", "神愛世人", 0, "世人", "世人"},
      {"invalid byte counts as one character", "x\xFFy", 0, "\xEF\xBF\xBDy", "\xFFy"},
      {"after a lone mark that folds away",
       "\xCC\x81"
       "abc",
       CM, "abc", "abc"},
  };
  for (const Case &c : cases) {
    MemoHolder memo(c.flags);
    FoldBuf out{};
    FoldSpans spans{};
    const std::string text = c.text;
    ASSERT_EQ(fold_with_spans(memo.m, text.data(), text.size(), &out, &spans), 0);
    const std::string f(out.data, out.len);
    const size_t at = f.find(c.needle);
    ASSERT_NE(at, std::string::npos) << c.what;
    size_t s0 = 0, s1 = 0;
    fold_source_range(&spans, at, at + strlen(c.needle), &s0, &s1);
    EXPECT_EQ(text.substr(s0, s1 - s0), c.source) << c.what;
    fold_buf_free(&out);
    fold_spans_free(&spans);
  }
}

TEST(Fold, CharacterClasses) {
  struct Case {
    int32_t cp;
    int word, blank;
  } cases[] = {
      {'a', 1, 0},
      {'7', 1, 0},
      {0x05D0, 1, 0} /* alef */,
      {0x05B0, 1, 0} /* sheva */,
      {0x4E16, 1, 0} /* CJK */,
      {0x0660, 1, 0} /* Arabic-Indic zero */,
      {' ', 0, 1},
      {'\t', 0, 1},
      {0x00A0, 0, 1},
      {0x3000, 0, 1},
      {0x2028, 0, 1},
      {',', 0, 0},
      {0x05BE, 0, 0} /* maqaf */,
      {0x05C3, 0, 0} /* sof pasuq */,
      {0x3002, 0, 0} /* ideographic full stop */,
      {0xFFFD, 0, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(uni_is_word_char(c.cp), c.word) << std::hex << c.cp;
    EXPECT_EQ(uni_is_blank(c.cp), c.blank) << std::hex << c.cp;
  }
  const std::string s = "aλ世😀";
  EXPECT_EQ(fold_cp_before(s.data(), 1), 'a');
  EXPECT_EQ(fold_cp_before(s.data(), 3), 0x03BB);
  EXPECT_EQ(fold_cp_before(s.data(), 6), 0x4E16);
  EXPECT_EQ(fold_cp_before(s.data(), s.size()), 0x1F600);
  EXPECT_EQ(fold_cp_at(s.data(), 6, s.size()), 0x1F600);
}

// Every allocation in turn fails: the fold either reports it or gives the
// right result; a memo that cannot grow never causes a failure by itself.
TEST(Fold, AllocationFailureAtEveryStep) {
  std::string text;
  for (const char *s : kCorpus) text += s;
  // The reference folds the joined text, not string by string, because clusters can form across a
  // seam: the marks that open one string attach to the last letter of the string before it.
  const std::string want = search_reference::fold(search_reference::clean(text), CM);
  int failures = 0;
  for (long after = 0; after < 400; after++) {
    FoldMemo *memo = fold_memo_new(CM);
    ASSERT_NE(memo, nullptr);
    FoldBuf out{};
    // The memo and the output are both set up before failures are switched on. With room for four
    // times the input, the only allocations left to fail inside the fold are the memo's own.
    ASSERT_EQ(fold_buf_reserve(&out, 4 * text.size()), 0);  // output never grows
    reader_alloc_fail_after(after);
    const int rc = fold_append(memo, text.data(), text.size(), &out);
    // Passing -1 switches the failures off again at once, so they bear on the fold call alone.
    reader_alloc_fail_after(-1);
    if (rc == 0) {
      EXPECT_EQ(std::string(out.data, out.len), want) << "after " << after;
    } else {
      failures++;
    }
    fold_buf_free(&out);
    fold_memo_free(memo);
  }
  // A memo that cannot store a cluster must still let it be folded, so not one of the 400 runs may
  // return an error.
  EXPECT_EQ(failures, 0) << "only the output buffer may fail a fold";

  // With the output buffer failing too, the result is a refusal, not a crash.
  for (long after = 0; after < 50; after++) {
    MemoHolder memo(CM);
    // This time the buffer starts empty and has to grow during the fold. Either outcome is
    // accepted, but a return of 0 promises the complete text, never a part of it.
    FoldBuf out{};
    reader_alloc_fail_after(after);
    const int rc = fold_append(memo.m, text.data(), text.size(), &out);
    reader_alloc_fail_after(-1);
    if (rc == 0) {
      EXPECT_EQ(std::string(out.data, out.len), want);
    }
    fold_buf_free(&out);
  }
}

}  // namespace

// The search language: parsing a query into a tree, and evaluating the tree
// over one version's word index (word_index.h) into the verses it matches,
// with what a hit needs besides: the word ranges of every positive term in a
// verse (for the match ranges), and a relevance score per verse.
//
// The grammar is documented with orvo_reader_search in
// orvo_bible_reader.h. Evaluation works on sets: a word's verses come from
// its postings, a phrase and NEAR from their positions, OR, AND and NOT are
// unions, intersections (rarest first) and differences of sorted verse
// lists, a prefix or a substring is the union of the dictionary words it
// stands for, a regular expression is one linear-time pass of RE2 over the
// folded copy (or, when every match holds one of a few ASCII atoms, the
// verses whose words hold one, verse by verse), a field term asks
// field_terms.h.
#ifndef ORVO_READER_QUERY_H
#define ORVO_READER_QUERY_H

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "word_index.h"

namespace re2 {
class RE2;
}

enum QueryKind { Q_WORD, Q_PHRASE, Q_NEAR, Q_AND, Q_OR, Q_NOT, Q_REGEX, Q_FIELD };

struct QueryNode {
  QueryKind kind = Q_WORD;
  size_t pos = 0;         // 1-based byte position in the query, for messages
  std::string text;       // Q_WORD: the folded word; Q_REGEX: the pattern; Q_FIELD: the value
  std::string field;      // Q_FIELD: the name
  bool prefix = false;    // Q_WORD: word*
  int near = 0;           // Q_NEAR: most words between the two sides
  bool anchored = false;  // Q_REGEX: holds ^, $, \A or \z, so is matched verse by verse
  // Q_REGEX: ASCII letters and digits of which every match holds one (from
  // RE2's FilteredRE2), so only the verses with a word holding one are
  // tried; empty when the pattern has none (or the search keeps case).
  std::vector<std::string> atoms;
  std::vector<int> kids;
  std::shared_ptr<re2::RE2> re;  // Q_REGEX, compiled
};

struct Query {
  std::vector<QueryNode> nodes;
  int root = -1;
  int terms = 0;
  bool whole = true;  // words as whole words; else each word is found inside words
  unsigned fold_flags = 0;
};

// Parses query for a fold (FOLD_CASE | FOLD_MARKS). 0; 1 for a query with
// nothing to search for; -1 with "fn: reason" (MALFORMED naming the
// position, LIMIT, NO_MEMORY).
int query_parse(const char *fn, const char *query, unsigned fold_flags, bool whole, Query *out);

// What one node of a query found in a version, kept for its positive
// terms ("leaves"): a phrase's places, as verse << 32 | first word << 16 |
// last word, ascending; the verses of a word, NEAR, regular expression or
// field term; a word's postings keys (the dictionary words it stands for:
// its places are read only where asked, from the verse's own words); and a
// NEAR's two sides' places, from which its pairs are found for one verse
// at a time.
struct QueryNodeEval {
  bool leaf = false;
  std::vector<uint64_t> places;
  std::vector<uint32_t> verses;
  std::vector<uint32_t> ids;
  std::vector<uint64_t> near_a, near_b;
};

// One version's evaluation.
struct QueryEval {
  const Query *q = nullptr;
  const WordIndex *ix = nullptr;
  const ReaderShape *shape = nullptr;
  std::vector<uint32_t> verses;  // the verses matched, ascending
  std::vector<float> scores;     // beside verses, when asked for
  // Per node, what evaluation found for query_ranges and the scores.
  std::vector<QueryNodeEval> nodes;
};

// Evaluates q over ix (shape: the version, for field terms). 0, or -1 with
// "fn: reason" (a prefix standing for too many words: LIMIT; NO_MEMORY).
int query_eval(const char *fn, const Query *q, const WordIndex *ix, const ReaderShape *shape,
               bool scores, QueryEval *out);

// The ranges [start, end) of folded verse text t[0 .. n) (verse k of the
// evaluation) that the positive terms matched, ascending and merged where
// they overlap.
// (scratch: room reused from one call to the next.)
struct QueryRangeScratch {
  std::vector<std::pair<uint32_t, uint32_t>> words;
  std::vector<std::pair<size_t, size_t>> bytes, spans;
  std::vector<const QueryNode *> here;
};
void query_ranges(const QueryEval *ev, uint32_t k, const char *t, size_t n,
                  QueryRangeScratch *scratch, std::vector<std::pair<size_t, size_t>> *out);

#endif

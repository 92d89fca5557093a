// Parsing and evaluating the search language (query.h).
#include "query.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>

#include <re2/filtered_re2.h>
#include <re2/re2.h>

#include "field_terms.h"
#include "orvo_ascii.h"
#include "orvo_bible_reader.h"
#include "orvo_utf8.h"
#include "reader_context.h"
#include "unicode.h"

namespace {

// ---- parsing ----------------------------------------------------------------

enum TokKind { T_END, T_OPEN, T_CLOSE, T_PHRASE, T_REGEX, T_WORD, T_OR, T_NOT, T_MINUS, T_NEAR };

struct Tok {
  TokKind kind;
  size_t at;    // byte offset in the query
  size_t a, n;  // the token's own bytes (a phrase's or pattern's inside)
  int near = 10;
};

struct Parser {
  const char *fn = nullptr;
  const char *q = nullptr;
  size_t len = 0;
  Query *out = nullptr;
  std::vector<Tok> toks;
  size_t i = 0;
  bool failed = false;
  FoldMemo *memo = nullptr;
};

QueryNode make_node(QueryKind kind, size_t pos) {
  QueryNode n;
  n.kind = kind;
  n.pos = pos;
  return n;
}

int fail_at(Parser *p, ReaderCode code, size_t at, const char *what) {
  char quoted[READER_QUOTE_SIZE];
  p->failed = true;
  return reader_fail(code, p->fn, "%s at position %zu of %s", what, at + 1,
                     reader_quote(p->q, p->len, quoted));
}

bool blank_at(const char *q, size_t len, size_t i, size_t *n) {
  int32_t cp;
  *n = uni_decode(reinterpret_cast<const unsigned char *>(q) + i, len - i, &cp);
  return uni_is_blank(cp);
}

bool all_digits(const char *s, size_t n) {
  if (n == 0) return false;
  for (size_t i = 0; i < n; i++)
    if (!orvo_ascii_digit(s[i])) return false;
  return true;
}

int lex(Parser *p) {
  const char *q = p->q;
  const size_t len = p->len;
  size_t i = 0;
  bool glued = false;  // right after a '-': the next token follows without a blank
  while (i < len) {
    size_t bn;
    if (!glued && blank_at(q, len, i, &bn)) {
      i += bn;
      continue;
    }
    glued = false;
    const char c = q[i];
    if (c == '(' || c == ')') {
      p->toks.push_back({c == '(' ? T_OPEN : T_CLOSE, i, i, 1, 10});
      i++;
    } else if (c == '"') {
      const char *e = static_cast<const char *>(memchr(q + i + 1, '"', len - i - 1));
      if (!e) return fail_at(p, ORVO_READER_E_MALFORMED, i, "unclosed \"");
      const size_t end = (size_t)(e - q);
      p->toks.push_back({T_PHRASE, i, i + 1, end - i - 1, 10});
      i = end + 1;
    } else if (c == '/') {
      size_t j = i + 1;
      while (j < len && q[j] != '/') j += q[j] == '\\' && j + 1 < len ? 2 : 1;
      if (j >= len) return fail_at(p, ORVO_READER_E_MALFORMED, i, "unclosed /");
      p->toks.push_back({T_REGEX, i, i + 1, j - i - 1, 10});
      i = j + 1;
    } else if (c == '-' && i + 1 < len && !blank_at(q, len, i + 1, &bn)) {
      p->toks.push_back({T_MINUS, i, i, 1, 10});
      i++;
      glued = true;
    } else {
      size_t j = i;
      while (j < len && q[j] != '(' && q[j] != ')' && q[j] != '"' && !blank_at(q, len, j, &bn))
        j += bn;
      Tok t{T_WORD, i, i, j - i, 10};
      const char *w = q + i;
      const size_t n = j - i;
      if (n == 2 && memcmp(w, "OR", 2) == 0) t.kind = T_OR;
      if (n == 3 && memcmp(w, "NOT", 3) == 0) t.kind = T_NOT;
      if (n >= 4 && memcmp(w, "NEAR", 4) == 0 && (n == 4 || w[4] == '/')) {
        t.kind = T_NEAR;
        if (n > 4) {
          if (!all_digits(w + 5, n - 5) || n - 5 > 4 || atoi(w + 5) > ORVO_READER_QUERY_NEAR_MAX) {
            char what[96];
            snprintf(what, sizeof what, "NEAR/ takes a number of words from 0 to %d",
                     ORVO_READER_QUERY_NEAR_MAX);
            return fail_at(p, ORVO_READER_E_MALFORMED, i, what);
          }
          t.near = atoi(w + 5);
        }
      }
      p->toks.push_back(t);
      i = j;
    }
    if (p->toks.size() > (size_t)ORVO_READER_QUERY_MAX_TERMS * 4) break;
  }
  p->toks.push_back({T_END, len, len, 0, 10});
  return 0;
}

const Tok &peek(const Parser *p) { return p->toks[p->i]; }

int add_node(Parser *p, QueryNode n) {
  p->out->nodes.push_back(std::move(n));
  return (int)p->out->nodes.size() - 1;
}

int count_term(Parser *p, size_t at) {
  if (++p->out->terms <= ORVO_READER_QUERY_MAX_TERMS) return 0;
  char what[64];
  snprintf(what, sizeof what, "more than %d terms", ORVO_READER_QUERY_MAX_TERMS);
  return fail_at(p, ORVO_READER_E_LIMIT, at, what);
}

// The words of raw text s[0 .. n) folded: a word node, a phrase of them, or
// -2 when the text holds no word (punctuation only). prefix: the last word
// is a prefix.
int words_node(Parser *p, const char *s, size_t n, size_t at, bool prefix) {
  FoldBuf f{};
  if (fold_append(p->memo, s, n, &f) != 0) {
    fold_buf_free(&f);
    p->failed = true;
    return reader_oom(p->fn);
  }
  std::vector<int> words;
  size_t pos = 0, ws, we;
  while (word_next(f.data, f.len, &pos, &ws, &we)) {
    if (count_term(p, at) != 0) break;
    QueryNode w = make_node(Q_WORD, at + 1);
    w.text.assign(f.data + ws, we - ws);
    w.prefix = we < f.len && f.data[we] == '*';  // "lov* one": a prefix inside a phrase
    words.push_back(add_node(p, std::move(w)));
  }
  fold_buf_free(&f);
  if (p->failed) return -1;
  if (words.empty()) return -2;
  if (prefix) p->out->nodes[(size_t)words.back()].prefix = true;
  if (words.size() == 1) return words[0];
  QueryNode ph = make_node(Q_PHRASE, at + 1);
  ph.kids = std::move(words);
  return add_node(p, std::move(ph));
}

// The shortest atom of a pattern that its prefilter uses: shorter ones are
// in too many words to narrow anything.
enum { REGEX_MIN_ATOM = 3 };

// The atoms one of which every match of pat holds, when they are all ASCII
// letters and digits (so each occurrence lies inside one indexed word) and
// the pattern cannot match without one; else none. FilteredRE2 lowercases
// its atoms, so this holds only for a case-folded text and pattern (the
// caller asks only then), whose ASCII is lower case already.
std::vector<std::string> required_atoms(const std::string &pat, const RE2::Options &o) {
  re2::FilteredRE2 f(REGEX_MIN_ATOM);
  int id;
  if (f.Add(pat, o, &id) != RE2::NoError) return {};
  std::vector<std::string> atoms;
  f.Compile(&atoms);
  std::vector<int> none, passing;
  f.AllPotentials(none, &passing);
  if (atoms.empty() || !passing.empty()) return {};
  for (const std::string &a : atoms)
    for (char c : a)
      if (!orvo_ascii_letter(c) && !orvo_ascii_digit(c)) return {};
  return atoms;
}

// A regular expression: its letters folded as the text is (outside
// escapes, which are ASCII and so left alone), compiled with RE2.
int regex_node(Parser *p, const Tok &t) {
  if (count_term(p, t.at) != 0) return -1;
  std::string pat;
  const char *s = p->q + t.a;
  size_t i = 0;
  while (i < t.n) {
    if (s[i] == '\\' && i + 1 < t.n && s[i + 1] == '/') {
      pat += '/';
      i += 2;
      continue;
    }
    if ((unsigned char)s[i] < 0x80) {
      pat += s[i];
      if (s[i] == '\\' && i + 1 < t.n) pat += s[++i];
      i++;
      continue;
    }
    size_t j = i;
    while (j < t.n && (unsigned char)s[j] >= 0x80) j++;
    FoldBuf f{};
    if (fold_append(p->memo, s + i, j - i, &f) != 0) {
      fold_buf_free(&f);
      p->failed = true;
      return reader_oom(p->fn);
    }
    pat.append(f.data ? f.data : "", f.len);
    fold_buf_free(&f);
    i = j;
  }
  RE2::Options o;
  o.set_log_errors(false);
  o.set_max_mem(ORVO_READER_REGEX_MAX_MEMORY);
  o.set_case_sensitive(!(p->out->fold_flags & FOLD_CASE));
  auto re = std::make_shared<RE2>(pat, o);
  if (!re->ok()) {
    const bool big = re->error_code() == RE2::ErrorPatternTooLarge ||
                     re->error_code() == RE2::ErrorRepeatSize;
    std::string what = big ? "regular expression too large (" : "bad regular expression (";
    what += re->error();
    what += ")";
    return fail_at(p, big ? ORVO_READER_E_LIMIT : ORVO_READER_E_MALFORMED, t.at, what.c_str());
  }
  QueryNode n = make_node(Q_REGEX, t.at + 1);
  n.anchored = pat.find_first_of("^$") != std::string::npos ||
               pat.find("\\A") != std::string::npos || pat.find("\\z") != std::string::npos;
  if (p->out->fold_flags & FOLD_CASE) n.atoms = required_atoms(pat, o);
  n.text = pat;
  n.re = std::move(re);
  return add_node(p, std::move(n));
}

int parse_or(Parser *p, int depth);

int primary(Parser *p, int depth) {
  const Tok t = peek(p);
  switch (t.kind) {
    case T_OPEN: {
      if (depth >= ORVO_READER_QUERY_MAX_DEPTH) {
        char what[64];
        snprintf(what, sizeof what, "nested deeper than %d", ORVO_READER_QUERY_MAX_DEPTH);
        return fail_at(p, ORVO_READER_E_LIMIT, t.at, what);
      }
      p->i++;
      if (peek(p).kind == T_CLOSE)
        return fail_at(p, ORVO_READER_E_MALFORMED, t.at, "empty parentheses");
      const int inner = parse_or(p, depth + 1);
      if (p->failed) return -1;
      if (peek(p).kind != T_CLOSE) return fail_at(p, ORVO_READER_E_MALFORMED, t.at, "unclosed (");
      p->i++;
      return inner;
    }
    case T_PHRASE: p->i++; return words_node(p, p->q + t.a, t.n, t.at, false);
    case T_REGEX: p->i++; return regex_node(p, t);
    case T_WORD: {
      p->i++;
      const char *w = p->q + t.a;
      const char *colon = static_cast<const char *>(memchr(w, ':', t.n));
      if (colon && colon > w && (size_t)(colon - w) + 1 == t.n &&
          reader_field_known(w, (size_t)(colon - w))) {
        // A value of several words is quoted right after the colon:
        // morph:"aorist imperative".
        const Tok &v = peek(p);
        if (v.kind == T_PHRASE && v.at == t.a + t.n && v.n > 0) {
          p->i++;
          if (count_term(p, t.at) != 0) return -1;
          QueryNode f = make_node(Q_FIELD, t.at + 1);
          f.field.assign(w, t.n - 1);
          f.text.assign(p->q + v.a, v.n);
          return add_node(p, std::move(f));
        }
        std::string what = "no value after \"";
        what.append(w, t.n);
        what += "\"";
        return fail_at(p, ORVO_READER_E_MALFORMED, t.at, what.c_str());
      }
      if (colon && colon > w && (size_t)(colon - w) + 1 < t.n) {
        const size_t name_n = (size_t)(colon - w);
        bool letters = true;
        for (size_t k = 0; k < name_n; k++) letters = letters && orvo_ascii_letter(w[k]);
        if (letters) {
          if (!reader_field_known(w, name_n)) {
            std::string what = "unknown field \"";
            what.append(w, name_n);
            what += "\"";
            return fail_at(p, ORVO_READER_E_MALFORMED, t.at, what.c_str());
          }
          if (count_term(p, t.at) != 0) return -1;
          QueryNode f = make_node(Q_FIELD, t.at + 1);
          f.field.assign(w, name_n);
          f.text.assign(colon + 1, t.n - name_n - 1);
          return add_node(p, std::move(f));
        }
      }
      size_t n = t.n;
      bool prefix = false;
      if (n && w[n - 1] == '*') {
        while (n && w[n - 1] == '*') n--;
        prefix = true;
        if (n == 0) return fail_at(p, ORVO_READER_E_MALFORMED, t.at, "* without letters before it");
      }
      const int r = words_node(p, w, n, t.at, prefix);
      if (r == -2 && prefix)
        return fail_at(p, ORVO_READER_E_MALFORMED, t.at, "* without letters before it");
      return r;
    }
    case T_CLOSE: return fail_at(p, ORVO_READER_E_MALFORMED, t.at, "unbalanced )");
    case T_OR: return fail_at(p, ORVO_READER_E_MALFORMED, t.at, "OR without a term before it");
    case T_NEAR: return fail_at(p, ORVO_READER_E_MALFORMED, t.at, "NEAR without a term before it");
    case T_END:
    case T_NOT:
    case T_MINUS: break;
  }
  return fail_at(p, ORVO_READER_E_MALFORMED, t.at, "a term expected");
}

bool positional(const Query *q, int n) {
  if (n < 0) return false;
  const QueryKind k = q->nodes[(size_t)n].kind;
  return k == Q_WORD || k == Q_PHRASE || k == Q_NEAR;
}

int near_expr(Parser *p, int depth) {
  int left = primary(p, depth);
  while (!p->failed && peek(p).kind == T_NEAR) {
    const Tok t = peek(p);
    p->i++;
    const TokKind next = peek(p).kind;
    if (next == T_END || next == T_CLOSE || next == T_OR || next == T_NEAR)
      return fail_at(p, ORVO_READER_E_MALFORMED, t.at, "NEAR without a term after it");
    const int right = primary(p, depth);
    if (p->failed) return -1;
    if (!positional(p->out, left) || !positional(p->out, right))
      return fail_at(p, ORVO_READER_E_MALFORMED, t.at, "NEAR joins words and phrases only");
    QueryNode n = make_node(Q_NEAR, t.at + 1);
    n.near = t.near;
    n.kids = {left, right};
    left = add_node(p, std::move(n));
  }
  return p->failed ? -1 : left;
}

int unary(Parser *p, int depth) {
  const Tok t = peek(p);
  if (t.kind == T_NOT || t.kind == T_MINUS) {
    if (depth >= ORVO_READER_QUERY_MAX_DEPTH) {
      char what[64];
      snprintf(what, sizeof what, "nested deeper than %d", ORVO_READER_QUERY_MAX_DEPTH);
      return fail_at(p, ORVO_READER_E_LIMIT, t.at, what);
    }
    p->i++;
    const TokKind next = peek(p).kind;
    if (next == T_END || next == T_CLOSE || next == T_OR)
      return fail_at(p, ORVO_READER_E_MALFORMED, t.at, "NOT without a term after it");
    const int kid = unary(p, depth + 1);
    if (p->failed) return -1;
    if (kid == -2) return -2;
    QueryNode n = make_node(Q_NOT, t.at + 1);
    n.kids = {kid};
    return add_node(p, std::move(n));
  }
  return near_expr(p, depth);
}

int and_expr(Parser *p, int depth) {
  std::vector<int> kids;
  for (;;) {
    const TokKind k = peek(p).kind;
    if (k == T_END || k == T_CLOSE || k == T_OR) break;
    const int n = unary(p, depth);
    if (p->failed) return -1;
    if (n >= 0) kids.push_back(n);
  }
  if (kids.empty()) return -2;
  if (kids.size() == 1) return kids[0];
  QueryNode a = make_node(Q_AND, p->out->nodes[(size_t)kids[0]].pos);
  a.kids = std::move(kids);
  return add_node(p, std::move(a));
}

int parse_or(Parser *p, int depth) {
  if (peek(p).kind == T_OR)
    return fail_at(p, ORVO_READER_E_MALFORMED, peek(p).at, "OR without a term before it");
  std::vector<int> kids;
  int first = and_expr(p, depth);
  if (p->failed) return -1;
  if (first >= 0) kids.push_back(first);
  while (peek(p).kind == T_OR) {
    const Tok t = peek(p);
    p->i++;
    const TokKind next = peek(p).kind;
    if (next == T_END || next == T_CLOSE || next == T_OR)
      return fail_at(p, ORVO_READER_E_MALFORMED, t.at, "OR without a term after it");
    const int n = and_expr(p, depth);
    if (p->failed) return -1;
    if (n >= 0) kids.push_back(n);
  }
  if (kids.empty()) return -2;
  if (kids.size() == 1) return kids[0];
  QueryNode o = make_node(Q_OR, p->out->nodes[(size_t)kids[0]].pos);
  o.kids = std::move(kids);
  return add_node(p, std::move(o));
}

// ---- evaluation ---------------------------------------------------------------

struct Ev {
  const char *fn = nullptr;
  QueryEval *out = nullptr;
  const Query *q = nullptr;
  const WordIndex *ix = nullptr;
  bool failed = false;
};

uint64_t place(uint32_t verse, uint32_t first, uint32_t last) {
  return (uint64_t)verse << 32 | (uint64_t)first << 16 | last;
}
uint32_t place_verse(uint64_t p) { return (uint32_t)(p >> 32); }
uint32_t place_first(uint64_t p) { return (uint32_t)(p >> 16) & 0xFFFF; }
uint32_t place_last(uint64_t p) { return (uint32_t)p & 0xFFFF; }

// The dictionary words word node n stands for, their postings keys
// appended to ids (at most one past the limit: more is refused).
int word_ids(Ev *e, const QueryNode &n, std::vector<uint32_t> *ids) {
  const WordIndex *ix = e->ix;
  const size_t most = (size_t)ORVO_READER_QUERY_MAX_EXPANSION;
  if (n.prefix) {
    WordCursor c;
    word_index_seek(ix, n.text.data(), n.text.size(), &c);
    for (; !word_index_end(&c) && c.len >= n.text.size() &&
           memcmp(c.word, n.text.data(), n.text.size()) == 0 && ids->size() <= most;
         word_index_next(&c))
      ids->push_back(c.post);
  } else if (e->q->whole) {
    const uint32_t id = word_index_find(ix, n.text.data(), n.text.size());
    if (id != UINT32_MAX) ids->push_back(id);
  } else {
    // The words that hold the text: found in the pool of words at once.
    const char *pool = ix->pool, *end = pool + ix->pool_len;
    for (const char *at = pool;
         ids->size() <= most && (at = static_cast<const char *>(memmem(
                                     at, (size_t)(end - at), n.text.data(), n.text.size())));) {
      WordCursor c;
      word_index_at_pool(ix, (size_t)(at - pool), &c);
      ids->push_back(c.post);
      at = c.word + c.len + 1;  // on from the next word
    }
  }
  if (ids->size() > (size_t)ORVO_READER_QUERY_MAX_EXPANSION) {
    char quoted[READER_QUOTE_SIZE];
    e->failed = true;
    reader_fail(ORVO_READER_E_LIMIT, e->fn,
                "the word at position %zu stands for more than %d words of %s (%s)", n.pos,
                ORVO_READER_QUERY_MAX_EXPANSION, e->out->shape ? e->out->shape->label : "",
                reader_quote(n.text.data(), n.text.size(), quoted));
    return -1;
  }
  return 0;
}

std::vector<uint64_t> places_of(Ev *e, int ni);

std::vector<uint64_t> word_places(Ev *e, const QueryNode &n) {
  std::vector<uint32_t> ids;
  std::vector<uint64_t> out;
  if (word_ids(e, n, &ids) != 0) return out;
  const WordIndex *ix = e->ix;
  size_t total = 0;
  for (uint32_t id : ids) total += word_index_places(ix, id);
  if (ids.empty()) return out;
  out.reserve(total);
  PostingsCursor c;
  for (uint32_t id : ids) {
    word_index_postings(ix, id, &c);
    postings_each(&c, [&](uint32_t v, const uint16_t *pos, uint32_t count) {
      for (uint32_t j = 0; j < count; j++) out.push_back(place(v, pos[j], pos[j]));
    });
  }
  if (ids.size() == 1) return out;  // one word: its postings are in order
  if (total < ix->verses / 8) {
    std::sort(out.begin(), out.end());  // a few places of several words
    return out;
  }
  // Several words: the places laid out by verse (a counting sort, linear in
  // the postings), then each verse's few places put in order.
  std::vector<uint32_t> at(ix->verses + 1, 0);
  for (uint64_t x : out) at[place_verse(x) + 1]++;
  for (uint32_t k = 1; k <= ix->verses; k++) at[k] += at[k - 1];
  std::vector<uint64_t> sorted(total);
  std::vector<uint32_t> fill(at.begin(), at.end() - 1);
  for (uint64_t x : out) sorted[fill[place_verse(x)]++] = x;
  for (uint32_t k = 0; k < ix->verses; k++)
    if (at[k + 1] - at[k] > 1) std::sort(sorted.begin() + at[k], sorted.begin() + at[k + 1]);
  return sorted;
}

// Whether a word w[0 .. len) of a verse is one word node n stands for (as
// word_ids finds them in the dictionary).
bool word_matches(const Query *q, const QueryNode &n, const char *w, size_t len) {
  const size_t m = n.text.size();
  if (n.prefix) return len >= m && memcmp(w, n.text.data(), m) == 0;
  if (q->whole) return len == m && memcmp(w, n.text.data(), m) == 0;
  return memmem(w, len, n.text.data(), m) != nullptr;
}

inline bool ascii_word_char(char c) { return orvo_ascii_letter(c) || orvo_ascii_digit(c); }

// The words of verse text t[0 .. n) that word node n stands for, as byte
// ranges appended to out, found by the node's bytes instead of cutting the
// verse into words: in an ASCII verse (a word there is a run of letters and
// digits) for every node, elsewhere for whole words and prefixes (a place
// found is a word's beginning when word_starts_at says so). false, with out
// untouched, for a node found inside words in a verse not all ASCII.
bool word_ranges_by_bytes(const Query *q, const QueryNode &node, const char *t, size_t n,
                          bool ascii, std::vector<std::pair<size_t, size_t>> *out) {
  const size_t m = node.text.size();
  if (!ascii && !node.prefix && !q->whole) return false;
  if (m == 0 || (ascii && orvo_utf8_ascii_run(node.text.data(), m) != m)) return true;
  for (const char *at = t, *end = t + n;
       (at = static_cast<const char *>(memmem(at, (size_t)(end - at), node.text.data(), m)));) {
    size_t a = (size_t)(at - t), b = a + m;
    at++;
    if (ascii) {
      const bool starts = a == 0 || !ascii_word_char(t[a - 1]);
      const bool ends = b == n || !ascii_word_char(t[b]);
      if (node.prefix ? !starts : q->whole && !(starts && ends)) continue;
      while (a > 0 && ascii_word_char(t[a - 1])) a--;
      while (b < n && ascii_word_char(t[b])) b++;
    } else {
      if (!word_starts_at(t, n, a)) continue;
      size_t pos = a, s, e;
      if (!word_next(t, n, &pos, &s, &e) || s != a || e < b || (!node.prefix && e != b)) continue;
      b = e;
    }
    out->push_back({a, b});
    at = t + b;  // on from the end of this word
  }
  return true;
}

// The verses of word node n, its postings keys into ids: only the verses
// are read, so a prefix standing for thousands of words costs a pass over
// their verse lists, not a sort of their places.
std::vector<uint32_t> word_verses(Ev *e, const QueryNode &n, std::vector<uint32_t> *ids) {
  std::vector<uint32_t> out;
  if (word_ids(e, n, ids) != 0) return out;
  const WordIndex *ix = e->ix;
  PostingsCursor c;
  if (ids->size() == 1) {
    word_index_postings(ix, (*ids)[0], &c);
    out.reserve(c.verses);
    postings_each_verse(&c, [&](uint32_t v) { out.push_back(v); });
    return out;
  }
  size_t total = 0;
  for (uint32_t id : *ids) {
    word_index_postings(ix, id, &c);
    total += c.verses;
  }
  if (total < 64) {
    // A few verses of several words: gathered and put in order.
    out.reserve(total);
    for (uint32_t id : *ids) {
      word_index_postings(ix, id, &c);
      postings_each_verse(&c, [&](uint32_t v) { out.push_back(v); });
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
  // Many: marked in a bitmap of the version's verses, then read off it.
  std::vector<uint64_t> bits((ix->verses + 63) / 64, 0);
  for (uint32_t id : *ids) {
    word_index_postings(ix, id, &c);
    postings_each_verse(&c, [&](uint32_t v) { bits[v / 64] |= 1ull << (v % 64); });
  }
  for (size_t i = 0; i < bits.size(); i++)
    for (uint64_t b = bits[i]; b; b &= b - 1)
      out.push_back((uint32_t)(i * 64 + (unsigned)__builtin_ctzll(b)));
  return out;
}

// A phrase: word i of it at the place of the first word plus i. Each
// word's places are moved back by i, intersected rarest first.

// A phrase of whole words, none a prefix: the places of its rarest word,
// each checked for the others at their positions in their postings, so a
// frequent word ("the") costs a binary search per candidate, not a pass.
bool plain_phrase(Ev *e, const QueryNode &n, std::vector<uint64_t> *out) {
  if (!e->q->whole) return false;
  const WordIndex *ix = e->ix;
  std::vector<uint32_t> ids;
  for (int kid : n.kids) {
    const QueryNode &w = e->q->nodes[(size_t)kid];
    if (w.kind != Q_WORD || w.prefix) return false;
    const uint32_t id = word_index_find(ix, w.text.data(), w.text.size());
    if (id == UINT32_MAX) return true;  // a word the version lacks: no place
    ids.push_back(id);
  }
  size_t rare = 0;
  std::vector<uint32_t> places(ids.size());
  for (size_t i = 0; i < ids.size(); i++) {
    places[i] = word_index_places(ix, ids[i]);
    if (places[i] < places[rare]) rare = i;
  }
  const uint32_t span = (uint32_t)ids.size() - 1;
  // A cursor on each word's postings, moved on with the candidates; the
  // others are asked rarest first, so most candidates fail at the first.
  std::vector<PostingsCursor> cur(ids.size());
  for (size_t i = 0; i < ids.size(); i++) word_index_postings(ix, ids[i], &cur[i]);
  std::vector<size_t> order;
  for (size_t i = 0; i < ids.size(); i++)
    if (i != rare) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return places[a] < places[b]; });
  postings_each(&cur[rare], [&](uint32_t v, const uint16_t *pos, uint32_t count) {
    for (uint32_t j = 0; j < count; j++) {
      const uint32_t p = pos[j];
      if (p < rare || p - rare + span > WORD_INDEX_MAX_POSITION) continue;
      const uint32_t first = p - (uint32_t)rare;
      bool all = true;
      for (size_t i : order)
        if (!(all = postings_has(&cur[i], v, first + (uint32_t)i))) break;
      if (all) out->push_back(place(v, first, first + span));
    }
  });
  return true;
}

std::vector<uint64_t> phrase_places(Ev *e, const QueryNode &n) {
  {
    std::vector<uint64_t> fast;
    if (plain_phrase(e, n, &fast)) return fast;
  }
  std::vector<std::vector<uint64_t>> lists;
  for (size_t i = 0; i < n.kids.size(); i++) {
    std::vector<uint64_t> w = places_of(e, n.kids[i]);
    if (e->failed) return {};
    std::vector<uint64_t> moved;
    moved.reserve(w.size());
    for (uint64_t x : w) {
      const uint32_t at = place_first(x);
      if (at >= i) moved.push_back((uint64_t)place_verse(x) << 16 | (at - i));
    }
    lists.push_back(std::move(moved));
  }
  std::sort(lists.begin(), lists.end(),
            [](const std::vector<uint64_t> &a, const std::vector<uint64_t> &b) {
              return a.size() < b.size();
            });
  std::vector<uint64_t> cur = std::move(lists[0]), next;
  for (size_t i = 1; i < lists.size() && !cur.empty(); i++) {
    next.clear();
    std::set_intersection(cur.begin(), cur.end(), lists[i].begin(), lists[i].end(),
                          std::back_inserter(next));
    cur.swap(next);
  }
  const uint32_t span = (uint32_t)n.kids.size() - 1;
  std::vector<uint64_t> out;
  out.reserve(cur.size());
  for (uint64_t x : cur) {
    const uint32_t first = (uint32_t)x & 0xFFFF;
    if (first + span <= WORD_INDEX_MAX_POSITION)
      out.push_back(place((uint32_t)(x >> 16), first, first + span));
  }
  return out;
}

// NEAR/n: a place of each side with at most n words between them, as the
// place from the first word of either to the last of either. The pairs of
// a[0 .. na) and b[0 .. nb) (places of either side, ascending) appended to
// out; with `any`, only whether there is one (out untouched).
bool near_pairs(const uint64_t *a, size_t na, const uint64_t *b, size_t nb, int64_t d, bool any,
                std::vector<uint64_t> *out) {
  uint32_t b_span = 0;  // the longest place of b
  for (size_t j = 0; j < nb; j++) b_span = std::max(b_span, place_last(b[j]) - place_first(b[j]));
  size_t bi = 0;
  // The places of one verse are found together, put in order and made
  // unique before the next verse's: sorts of a few, not one of them all.
  size_t verse_from = out ? out->size() : 0;
  auto close_verse = [&]() {
    if (any) return;
    std::sort(out->begin() + (ptrdiff_t)verse_from, out->end());
    out->erase(std::unique(out->begin() + (ptrdiff_t)verse_from, out->end()), out->end());
    verse_from = out->size();
  };
  for (size_t ai = 0; ai < na; ai++) {
    const uint32_t v = place_verse(a[ai]);
    if (ai > 0 && place_verse(a[ai - 1]) != v) close_verse();
    const int64_t as = place_first(a[ai]), ae = place_last(a[ai]);
    while (bi < nb &&
           (place_verse(b[bi]) < v ||
            (place_verse(b[bi]) == v && (int64_t)place_first(b[bi]) + b_span + d + 1 < as)))
      bi++;
    for (size_t j = bi; j < nb && place_verse(b[j]) == v; j++) {
      const int64_t bs = place_first(b[j]), be = place_last(b[j]);
      if (bs > ae + d + 1) break;
      int64_t between;
      if (ae < bs)
        between = bs - ae - 1;
      else if (be < as)
        between = as - be - 1;
      else
        continue;  // the two overlap: one word cannot be both sides
      if (between > d) continue;
      if (any) return true;
      out->push_back(place(v, (uint32_t)std::min(as, bs), (uint32_t)std::max(ae, be)));
    }
  }
  close_verse();
  return false;
}

// The places of the words ids (postings keys) in verses[0 .. count), in
// order, appended to out.
void places_in_verses(const WordIndex *ix, const std::vector<uint32_t> &ids,
                      const std::vector<uint32_t> &verses, std::vector<uint64_t> *out) {
  PostingsCursor c;
  for (uint32_t id : ids) {
    word_index_postings(ix, id, &c);
    for (uint32_t v : verses) {
      const uint32_t m = postings_find(&c, v);
      for (uint32_t j = 0; j < m; j++) out->push_back(place(v, c.buf[j], c.buf[j]));
    }
  }
  if (ids.size() > 1) std::sort(out->begin(), out->end());
}

// The places of either side of NEAR node n, into a and b. Two words: the
// verses that hold both first, then their places in those verses only,
// when that reads fewer postings than their places everywhere.
bool near_sides(Ev *e, const QueryNode &n, std::vector<uint64_t> *a, std::vector<uint64_t> *b) {
  const QueryNode &x = e->q->nodes[(size_t)n.kids[0]], &y = e->q->nodes[(size_t)n.kids[1]];
  if (x.kind == Q_WORD && y.kind == Q_WORD) {
    std::vector<uint32_t> xi, yi;
    const std::vector<uint32_t> xv = word_verses(e, x, &xi);
    if (e->failed) return false;
    const std::vector<uint32_t> yv = word_verses(e, y, &yi);
    if (e->failed) return false;
    std::vector<uint32_t> both;
    std::set_intersection(xv.begin(), xv.end(), yv.begin(), yv.end(), std::back_inserter(both));
    size_t everywhere = 0;
    for (const std::vector<uint32_t> *ids : {&xi, &yi})
      for (uint32_t id : *ids) everywhere += word_index_places(e->ix, id);
    if (both.size() * (xi.size() + yi.size()) * 8 < everywhere) {
      places_in_verses(e->ix, xi, both, a);
      places_in_verses(e->ix, yi, both, b);
      return true;
    }
  }
  *a = places_of(e, n.kids[0]);
  if (e->failed) return false;
  *b = places_of(e, n.kids[1]);
  return !e->failed;
}

std::vector<uint64_t> near_places(Ev *e, const QueryNode &n) {
  std::vector<uint64_t> a, b, out;
  if (near_sides(e, n, &a, &b))
    near_pairs(a.data(), a.size(), b.data(), b.size(), n.near, false, &out);
  return out;
}

// The slice of places p[0 .. n) in verse v.
std::pair<const uint64_t *, size_t> places_in(const uint64_t *p, size_t n, uint32_t v) {
  const uint64_t *lo = std::lower_bound(p, p + n, (uint64_t)v << 32);
  const uint64_t *hi = std::lower_bound(lo, p + n, (uint64_t)(v + 1) << 32);
  return {lo, (size_t)(hi - lo)};
}

// The verses with a pair of the sides a and b of a NEAR/d.
std::vector<uint32_t> near_verses(const std::vector<uint64_t> &a, const std::vector<uint64_t> &b,
                                  int64_t d) {
  std::vector<uint32_t> out;
  size_t ai = 0, bi = 0;
  while (ai < a.size() && bi < b.size()) {
    const uint32_t va = place_verse(a[ai]), vb = place_verse(b[bi]);
    if (va != vb) {
      if (va < vb)
        ai = (size_t)(std::lower_bound(a.begin() + (ptrdiff_t)ai, a.end(), (uint64_t)vb << 32) -
                      a.begin());
      else
        bi = (size_t)(std::lower_bound(b.begin() + (ptrdiff_t)bi, b.end(), (uint64_t)va << 32) -
                      b.begin());
      continue;
    }
    size_t ae = ai, be = bi;
    while (ae < a.size() && place_verse(a[ae]) == va) ae++;
    while (be < b.size() && place_verse(b[be]) == va) be++;
    if (near_pairs(a.data() + ai, ae - ai, b.data() + bi, be - bi, d, true, nullptr))
      out.push_back(va);
    ai = ae;
    bi = be;
  }
  return out;
}

std::vector<uint64_t> places_of(Ev *e, int ni) {
  const QueryNode &n = e->q->nodes[(size_t)ni];
  switch (n.kind) {
    case Q_WORD: return word_places(e, n);
    case Q_PHRASE: return phrase_places(e, n);
    case Q_NEAR: return near_places(e, n);
    default: return {};
  }
}

std::vector<uint32_t> verses_of_places(const std::vector<uint64_t> &p) {
  std::vector<uint32_t> v;
  for (uint64_t x : p)
    if (v.empty() || v.back() != place_verse(x)) v.push_back(place_verse(x));
  return v;
}

// Every verse with a word in it.
std::vector<uint32_t> universe(const WordIndex *ix) {
  std::vector<uint32_t> v;
  for (uint32_t k = 0; k < ix->verses; k++)
    if (ix->verse_words[k]) v.push_back(k);
  return v;
}

std::vector<uint32_t> minus(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
  std::vector<uint32_t> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// The verses that may match a pattern with atoms: those with a word that
// holds one, and those with more words than are indexed. False when they
// are more than a quarter of the version's (one pass is then cheaper).
bool regex_candidates(const WordIndex *ix, const QueryNode &n, std::vector<uint32_t> *out) {
  const size_t most = ix->verses / 4;
  for (const std::string &a : n.atoms) {
    const char *pool = ix->pool, *end = pool + ix->pool_len;
    for (const char *at = pool;
         (at = static_cast<const char *>(memmem(at, (size_t)(end - at), a.data(), a.size())));) {
      // The word holding the atom (no word holds a NUL): its verses are in.
      WordCursor w;
      word_index_at_pool(ix, (size_t)(at - pool), &w);
      PostingsCursor c;
      word_index_postings(ix, w.post, &c);
      postings_each_verse(&c, [&](uint32_t v) { out->push_back(v); });
      if (out->size() > 4 * most) return false;
      at = w.word + w.len + 1;
    }
  }
  for (uint32_t k = 0; k < ix->verses; k++)
    if (ix->verse_words[k] >= WORD_INDEX_MAX_POSITION) out->push_back(k);
  std::sort(out->begin(), out->end());
  out->erase(std::unique(out->begin(), out->end()), out->end());
  return out->size() <= most;
}

// One pass of the pattern over the folded copy: a match that starts in a
// verse and ends inside it marks the verse; one that runs past its end is
// tried again on that verse alone. Either way the search goes on at the
// next verse, so the copy is read once (or, once most verses have matched,
// the rest are matched each alone).
std::vector<uint32_t> regex_verses(Ev *e, const QueryNode &n) {
  std::vector<uint32_t> out;
  const FoldedVersion *fv = e->ix->fv;
  const re2::StringPiece text(fv->text, fv->len);
  // Whether verse k, matched alone, holds a match.
  auto alone = [&](uint32_t k) {
    const size_t vs = fv->starts[k], ve = fv->starts[k + 1] - 1;
    return ve > vs && n.re->Match(re2::StringPiece(fv->text + vs, ve - vs), 0, ve - vs,
                                  RE2::UNANCHORED, nullptr, 0);
  };
  if (!n.anchored && RE2::PartialMatch("", *n.re)) {
    // A pattern the empty text matches (/x*/) matches every verse.
    for (uint32_t k = 0; k < fv->verses; k++)
      if (fv->starts[k + 1] - 1 > fv->starts[k]) out.push_back(k);
    return out;
  }
  std::vector<uint32_t> maybe;
  if (!n.atoms.empty() && regex_candidates(e->ix, n, &maybe)) {
    // Only the verses that may match, each alone (as a match is a verse's).
    for (uint32_t k : maybe) {
      if (alone(k)) out.push_back(k);
    }
    return out;
  }
  if (n.anchored) {
    // ^ and $ are the verse's ends: each verse is matched alone.
    for (uint32_t k = 0; k < fv->verses; k++) {
      if (alone(k)) out.push_back(k);
    }
    return out;
  }
  size_t pos = 0;
  uint32_t k = 0, found = 0;
  while (pos < fv->len) {
    if (++found > 256 && found > k / 4) {
      // A match in most verses (/./): the rest each alone, which costs
      // less than a search started again after every verse.
      for (; k < fv->verses; k++)
        if (alone(k)) out.push_back(k);
      break;
    }
    re2::StringPiece m;
    if (!n.re->Match(text, pos, fv->len, RE2::UNANCHORED, &m, 1)) break;
    const size_t at = (size_t)(m.data() - fv->text);
    // The verse holding at, searched forward from k.
    uint32_t lo = k, hi = fv->verses;
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      if (fv->starts[mid + 1] > at)
        hi = mid;
      else
        lo = mid + 1;
    }
    k = lo;
    if (k >= fv->verses) break;
    const size_t vs = fv->starts[k], ve = fv->starts[k + 1] - 1;
    bool hit = at + m.size() <= ve;
    if (!hit && at < ve) hit = n.re->Match(text, vs, ve, RE2::UNANCHORED, nullptr, 0);
    if (hit && ve > vs) out.push_back(k);
    pos = fv->starts[k + 1];
    k++;
  }
  return out;
}

// Whether kid i of n is a word (or its negation) that an earlier kid
// already is: "god god god" reads god once.
bool repeats(const Query *q, const QueryNode &n, size_t i) {
  auto word_of = [&](int k) -> const QueryNode * {
    const QueryNode *c = &q->nodes[(size_t)k];
    if (c->kind == Q_NOT) c = &q->nodes[(size_t)c->kids[0]];
    return c->kind == Q_WORD ? c : nullptr;
  };
  const QueryNode *w = word_of(n.kids[i]);
  if (!w) return false;
  const bool negated = q->nodes[(size_t)n.kids[i]].kind == Q_NOT;
  for (size_t j = 0; j < i; j++) {
    const QueryNode *o = word_of(n.kids[j]);
    if (o && o->prefix == w->prefix && o->text == w->text &&
        (q->nodes[(size_t)n.kids[j]].kind == Q_NOT) == negated)
      return true;
  }
  return false;
}

std::vector<uint32_t> verses_of(Ev *e, int ni, bool positive) {
  const QueryNode &n = e->q->nodes[(size_t)ni];
  QueryEval *out = e->out;
  switch (n.kind) {
    case Q_WORD: {
      std::vector<uint32_t> ids;
      std::vector<uint32_t> v = word_verses(e, n, &ids);
      if (positive) {
        out->nodes[(size_t)ni].verses = v;
        out->nodes[(size_t)ni].ids = std::move(ids);
        out->nodes[(size_t)ni].leaf = 1;
      }
      return v;
    }
    case Q_NEAR: {
      // Only the verses now: the pairs are found where they are asked (a
      // hit's ranges, relevance), from the places of the two sides kept.
      std::vector<uint64_t> a, b;
      if (!near_sides(e, n, &a, &b)) return {};
      std::vector<uint32_t> v = near_verses(a, b, n.near);
      if (positive) {
        out->nodes[(size_t)ni].verses = v;
        out->nodes[(size_t)ni].near_a = std::move(a);
        out->nodes[(size_t)ni].near_b = std::move(b);
        out->nodes[(size_t)ni].leaf = 1;
      }
      return v;
    }
    case Q_PHRASE: {
      std::vector<uint64_t> p = places_of(e, ni);
      std::vector<uint32_t> v = verses_of_places(p);
      if (positive) {
        out->nodes[(size_t)ni].places = std::move(p);
        out->nodes[(size_t)ni].leaf = 1;
      }
      return v;
    }
    case Q_REGEX: {
      std::vector<uint32_t> v = regex_verses(e, n);
      if (positive) {
        out->nodes[(size_t)ni].verses = v;
        out->nodes[(size_t)ni].leaf = 1;
      }
      return v;
    }
    case Q_FIELD: {
      U32List l{};
      std::vector<uint32_t> v;
      if (e->out->shape && e->out->shape->row >= 0 &&
          reader_field_verses(e->fn, n.field.data(), n.field.size(), n.text.data(), n.text.size(),
                              e->out->shape, &l) != 0) {
        reader_free(l.items);
        e->failed = true;
        return v;
      }
      v.assign(l.items, l.items + l.count);
      reader_free(l.items);
      std::sort(v.begin(), v.end());
      v.erase(std::unique(v.begin(), v.end()), v.end());
      if (positive) {
        out->nodes[(size_t)ni].verses = v;
        out->nodes[(size_t)ni].leaf = 1;
      }
      return v;
    }
    case Q_NOT: {
      std::vector<uint32_t> inner = verses_of(e, n.kids[0], !positive);
      if (e->failed) return {};
      return minus(universe(e->ix), inner);
    }
    case Q_OR: {
      std::vector<uint32_t> acc, next;
      for (size_t i = 0; i < n.kids.size(); i++) {
        if (repeats(e->q, n, i)) continue;
        std::vector<uint32_t> v = verses_of(e, n.kids[i], positive);
        if (e->failed) return {};
        next.clear();
        std::set_union(acc.begin(), acc.end(), v.begin(), v.end(), std::back_inserter(next));
        acc.swap(next);
      }
      return acc;
    }
    case Q_AND: {
      std::vector<std::vector<uint32_t>> pos, neg;
      for (size_t i = 0; i < n.kids.size(); i++) {
        const int kid = n.kids[i];
        if (repeats(e->q, n, i)) continue;
        const QueryNode &c = e->q->nodes[(size_t)kid];
        if (c.kind == Q_NOT) {
          neg.push_back(verses_of(e, c.kids[0], !positive));
        } else {
          pos.push_back(verses_of(e, kid, positive));
          if (pos.back().empty()) return {};  // nothing can match: the rest need not be read
        }
        if (e->failed) return {};
      }
      if (pos.empty()) pos.push_back(universe(e->ix));
      std::sort(pos.begin(), pos.end(),
                [](const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
                  return a.size() < b.size();
                });
      std::vector<uint32_t> acc = std::move(pos[0]), next;
      for (size_t i = 1; i < pos.size() && !acc.empty(); i++) {
        next.clear();
        std::set_intersection(acc.begin(), acc.end(), pos[i].begin(), pos[i].end(),
                              std::back_inserter(next));
        acc.swap(next);
      }
      for (const auto &v : neg) acc = minus(acc, v);
      return acc;
    }
  }
  return {};
}

// The words a place of node n stands for, for the weight of a phrase.
double weight(const Query *q, int ni) {
  const QueryNode &n = q->nodes[(size_t)ni];
  if (n.kind == Q_PHRASE) return (double)n.kids.size();
  if (n.kind == Q_NEAR) return weight(q, n.kids[0]) + weight(q, n.kids[1]);
  return 1.0;
}

// BM25 over verses (k1 1.2, b 0.75): each positive term adds its weight
// times its inverse document frequency times its saturated frequency in the
// verse; a phrase or NEAR counts as one term weighted by its words, so it
// ranks above its words found apart.
void score(QueryEval *out, const Query *q) {
  const WordIndex *ix = out->ix;
  out->scores.assign(out->verses.size(), 0.0f);
  const double N = ix->verses_with_words ? ix->verses_with_words : 1;
  const double k1 = 1.2, b = 0.75;
  for (size_t ni = 0; ni < q->nodes.size(); ni++) {
    if (!out->nodes[ni].leaf) continue;
    const double w = weight(q, (int)ni);
    // (verse, frequency) of the term.
    std::vector<std::pair<uint32_t, uint32_t>> tf;
    const std::vector<uint32_t> &ids = out->nodes[ni].ids;
    if (ids.size() == 1) {
      PostingsCursor c;
      word_index_postings(ix, ids[0], &c);
      tf.reserve(c.verses);
      postings_each_count(&c, [&](uint32_t v, uint32_t f) { tf.push_back({v, f}); });
    } else if (!ids.empty()) {
      // Several words: their places summed per verse.
      std::vector<uint32_t> f(ix->verses, 0);
      PostingsCursor c;
      for (uint32_t id : ids) {
        word_index_postings(ix, id, &c);
        postings_each_count(&c, [&](uint32_t v, uint32_t m) { f[v] += m; });
      }
      for (uint32_t v : out->nodes[ni].verses) tf.push_back({v, f[v]});
    } else if (q->nodes[ni].kind == Q_NEAR || !out->nodes[ni].places.empty()) {
      std::vector<uint64_t> pairs;
      const std::vector<uint64_t> *places = &out->nodes[ni].places;
      if (q->nodes[ni].kind == Q_NEAR) {
        const std::vector<uint64_t> &sa = out->nodes[ni].near_a, &sb = out->nodes[ni].near_b;
        near_pairs(sa.data(), sa.size(), sb.data(), sb.size(), q->nodes[ni].near, false, &pairs);
        places = &pairs;
      }
      for (uint64_t x : *places) {
        const uint32_t v = place_verse(x);
        if (tf.empty() || tf.back().first != v)
          tf.push_back({v, 1});
        else
          tf.back().second++;
      }
    } else {
      for (uint32_t v : out->nodes[ni].verses) tf.push_back({v, 1});
    }
    if (tf.empty()) continue;
    const double df = (double)tf.size();
    const double idf = log(1.0 + (N - df + 0.5) / (df + 0.5));
    size_t j = 0;
    for (size_t i = 0; i < out->verses.size(); i++) {
      const uint32_t v = out->verses[i];
      while (j < tf.size() && tf[j].first < v) j++;
      if (j == tf.size()) break;
      if (tf[j].first != v) continue;
      const double f = tf[j].second;
      const double len = ix->verse_words[v] ? ix->verse_words[v] : 1;
      out->scores[i] += (float)(w * idf * f * (k1 + 1) /
                                (f + k1 * (1 - b + b * len / ix->avg_words)));
    }
  }
}

}  // namespace

int query_parse(const char *fn, const char *query, unsigned fold_flags, bool whole, Query *out) {
  const size_t len = strlen(query);
  if (len > ORVO_READER_QUERY_MAX_BYTES) {
    char quoted[READER_QUOTE_SIZE];
    return reader_fail(ORVO_READER_E_LIMIT, fn, "query of more than %d bytes: %s",
                       ORVO_READER_QUERY_MAX_BYTES, reader_quote(query, len, quoted));
  }
  out->nodes.clear();
  out->terms = 0;
  out->whole = whole;
  out->fold_flags = fold_flags;
  Parser p;
  p.fn = fn;
  p.q = query;
  p.len = len;
  p.out = out;
  p.memo = folded_memo(fold_flags);
  if (!p.memo) return reader_oom(fn);
  try {
    if (lex(&p) != 0) return -1;
    const int root = parse_or(&p, 0);
    if (p.failed) return -1;
    if (peek(&p).kind == T_CLOSE)
      return fail_at(&p, ORVO_READER_E_MALFORMED, peek(&p).at, "unbalanced )");
    if (root == -2) return 1;
    out->root = root;
  } catch (const std::bad_alloc &) {
    return reader_oom(fn);
  }
  return 0;
}

int query_eval(const char *fn, const Query *q, const WordIndex *ix, const ReaderShape *shape,
               bool scores, QueryEval *out) {
  out->q = q;
  out->ix = ix;
  out->shape = shape;
  try {
    out->nodes.assign(q->nodes.size(), {});
    Ev e;
    e.fn = fn;
    e.out = out;
    e.q = q;
    e.ix = ix;
    out->verses = verses_of(&e, q->root, true);
    if (e.failed) return -1;
    if (scores) score(out, q);
  } catch (const std::bad_alloc &) {
    return reader_oom(fn);
  }
  return 0;
}

void query_ranges(const QueryEval *ev, uint32_t k, const char *t, size_t n,
                  QueryRangeScratch *scratch, std::vector<std::pair<size_t, size_t>> *out) {
  out->clear();
  auto &words = scratch->words;  // word ranges, inclusive
  auto &bytes = scratch->bytes;
  auto &here = scratch->here;  // the positive word nodes that matched verse k
  words.clear();
  bytes.clear();
  here.clear();
  for (size_t ni = 0; ni < ev->nodes.size(); ni++) {
    if (!ev->nodes[ni].leaf) continue;
    if (ev->q->nodes[ni].kind == Q_WORD) {
      if (std::binary_search(ev->nodes[ni].verses.begin(), ev->nodes[ni].verses.end(), k))
        here.push_back(&ev->q->nodes[ni]);
      continue;
    }
    const QueryNode &node = ev->q->nodes[ni];
    if (node.kind == Q_NEAR) {
      const auto a = places_in(ev->nodes[ni].near_a.data(), ev->nodes[ni].near_a.size(), k);
      const auto b = places_in(ev->nodes[ni].near_b.data(), ev->nodes[ni].near_b.size(), k);
      std::vector<uint64_t> pairs;
      near_pairs(a.first, a.second, b.first, b.second, node.near, false, &pairs);
      for (uint64_t x : pairs) words.push_back({place_first(x), place_last(x)});
      continue;
    }
    const std::vector<uint64_t> &p = ev->nodes[ni].places;
    auto it = std::lower_bound(p.begin(), p.end(), (uint64_t)k << 32);
    for (; it != p.end() && place_verse(*it) == k; ++it)
      words.push_back({place_first(*it), place_last(*it)});
    if (node.kind == Q_REGEX &&
        std::binary_search(ev->nodes[ni].verses.begin(), ev->nodes[ni].verses.end(), k)) {
      const re2::StringPiece text(t, n);
      size_t pos = 0;
      while (pos <= n) {
        re2::StringPiece m;
        if (!node.re->Match(text, pos, n, RE2::UNANCHORED, &m, 1)) break;
        const size_t a = (size_t)(m.data() - t);
        if (m.size()) bytes.push_back({a, a + m.size()});
        pos = a + (m.size() ? m.size() : 1);
      }
    }
  }
  if (words.empty() && !here.empty() && n < WORD_INDEX_MAX_POSITION) {
    // Words alone in a verse (of fewer words than are indexed): found by
    // their bytes where they can be.
    const bool ascii = orvo_utf8_ascii_run(t, n) == n;
    size_t kept = 0;
    for (const QueryNode *node : here)
      if (!word_ranges_by_bytes(ev->q, *node, t, n, ascii, &bytes)) here[kept++] = node;
    here.resize(kept);
  }
  if (!words.empty() || !here.empty()) {
    uint32_t last = 0;
    for (const auto &r : words) last = std::max(last, r.second);
    if (!here.empty()) last = WORD_INDEX_MAX_POSITION;  // every indexed word is looked at
    size_t pos = 0, s, e;
    uint32_t w = 0;
    auto &spans = scratch->spans;  // of each word of the verse
    spans.clear();
    while (w <= last && word_next(t, n, &pos, &s, &e)) {
      for (const QueryNode *node : here)
        if (word_matches(ev->q, *node, t + s, e - s)) {
          bytes.push_back({s, e});
          break;
        }
      spans.push_back({s, e});
      w++;
    }
    for (const auto &r : words)
      if (r.second < spans.size()) bytes.push_back({spans[r.first].first, spans[r.second].second});
  }
  std::sort(bytes.begin(), bytes.end());
  for (const auto &r : bytes) {
    if (!out->empty() && r.first <= out->back().second)
      out->back().second = std::max(out->back().second, r.second);
    else
      out->push_back(r);
  }
}

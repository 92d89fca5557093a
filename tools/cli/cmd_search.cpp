// orvo-bible search QUERY [VERSION...] [--versions kjv,lsg] [--books nt]
//     [--exact | --case | --marks] [--phrase [--all-words] [--whole-words]]
//     [--parts] [--offset N] [--limit N] [--order canonical|relevance]
//     [--group] [--by-book] [--import FILE]... [--json] [--text]
//
// By default the reader's search in its query language (words, "phrases",
// OR, NOT, word*, NEAR/n, /regex/), whole words, ignoring letter case and
// marks in every script (as the server and the page do); --case keeps the
// marks, --parts finds words inside words, --phrase reads the query as one
// phrase as the plain search does. One verse a line, whole, with its
// reference and version and every match highlighted on a terminal (plain
// when the output is not a terminal or NO_COLOR is set), then the count.
// --exact keeps the core's search (ASCII letters folded only) and its
// excerpts (--text for whole verses).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <yyjson.h>

#include "commands.h"
#include "orvo_bible.h"
#include "orvo_bible_reader.h"
#include "output.h"

namespace {

// The ids of the built-in catalogue, in its order.
std::vector<std::string> builtin_ids() {
  std::vector<std::string> ids;
  const char *json = bible_versions_json();
  yyjson_doc *doc = yyjson_read(json, std::strlen(json), 0);
  yyjson_val *root = yyjson_doc_get_root(doc);
  size_t idx, max;
  yyjson_val *obj;
  yyjson_arr_foreach(root, idx, max, obj) {
    const char *id = yyjson_get_str(yyjson_obj_get(obj, "id"));
    if (id) ids.push_back(id);
  }
  yyjson_doc_free(doc);
  return ids;
}

struct SearchOptions {
  std::string query;
  std::vector<std::string> versions;  // positional
  std::string version_list;           // --versions
  std::string books;
  std::vector<std::string> imports;
  bool exact = false, fold_case = false, marks = false;
  bool all_words = false, whole_words = false;
  bool phrase = false, parts = false, group = false, by_book = false;
  std::string order = "canonical";
  int limit = 0, offset = 0;
  bool whole_text = false;
  bool json = false;
  bool english_names = false;
};

// ---- --exact: the core's search -------------------------------------------

// One hit of the core's search, its fields copied out of the thread's hit
// table; file names the import it came from ("" for a built-in version).
struct CoreHit {
  std::string ref, version, text, snippet, file;
};

// The hits of the core's search over what one thread holds, at most
// `room`; cut when the search stopped at its limit or more than room hits
// were found. rc is bible_search's result; on -1, error holds its message.
struct CoreRun {
  int rc = 1;
  bool cut = false;
  std::string error;
  int code = ORVO_READER_OK;
  std::vector<CoreHit> hits;
};

// Searches the versions the calling thread holds, keeping at most room hits.
void core_run(const SearchOptions &o, size_t room, const std::string &file, CoreRun &out) {
  out.rc = bible_search(o.query.c_str());
  if (out.rc < 0) {
    out.error = bible_last_error();
    out.code = orvo_reader_core_error_code();
    return;
  }
  // The limit is only told right after the call, and only when a match
  // beyond the full table was found.
  const int count = bible_search_count();
  out.cut = out.rc == 0 && count == ORVO_BIBLE_MAX_HITS &&
            orvo_reader_core_error_code() == ORVO_READER_E_LIMIT;
  if ((size_t)count > room) out.cut = true;
  for (int i = 0; i < count && out.hits.size() < room; i++) {
    out.hits.push_back({bible_search_field(i, "ref"), bible_search_field(i, "version"),
                        bible_search_field(i, "text"), bible_search_field(i, "snippet"), file});
  }
}

// {"query":...,"count":N,"limited":false,"hits":[{"ref","version","text","snippet"[,"file"]},...]}
// Texts enter the document cleaned (each bad byte as U+FFFD), the excerpt
// without the partial characters its byte cut left at its ends.
int print_core_json(const SearchOptions &o, const std::vector<CoreHit> &found, bool cut) {
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_doc_set_root(doc, root);
  yyjson_mut_obj_add_strcpy(doc, root, "query", utf8_clean(o.query).c_str());
  yyjson_mut_obj_add_int(doc, root, "count", (int64_t)found.size());
  yyjson_mut_obj_add_bool(doc, root, "limited", cut);
  yyjson_mut_val *hits = yyjson_mut_arr(doc);
  yyjson_mut_obj_add_val(doc, root, "hits", hits);
  for (const CoreHit &h : found) {
    yyjson_mut_val *hit = yyjson_mut_arr_add_obj(doc, hits);
    yyjson_mut_obj_add_strcpy(doc, hit, "ref", utf8_clean(h.ref).c_str());
    yyjson_mut_obj_add_strcpy(doc, hit, "version", utf8_clean(h.version).c_str());
    yyjson_mut_obj_add_strcpy(doc, hit, "text", utf8_clean(h.text).c_str());
    yyjson_mut_obj_add_strcpy(doc, hit, "snippet", utf8_trim_excerpt(h.snippet.c_str()).c_str());
    if (!h.file.empty()) yyjson_mut_obj_add_strcpy(doc, hit, "file", utf8_clean(h.file).c_str());
  }
  return print_json_doc(doc);
}

// The number of verses of versions the reader's search with flags finds for
// the query; 0 when it finds none or fails.
long reader_total(const std::string &query, const std::vector<std::string> &versions,
                  const char *books, unsigned flags) {
  std::string list;
  for (const std::string &id : versions) list += (list.empty() ? "" : ",") + id;
  if (list.empty() || orvo_reader_search(query.c_str(), list.c_str(), books, flags, 1) != 0)
    return 0;
  yyjson_doc *doc = yyjson_read(orvo_reader_json(), std::strlen(orvo_reader_json()), 0);
  const long total = (long)yyjson_get_sint(yyjson_obj_get(yyjson_doc_get_root(doc), "total"));
  yyjson_doc_free(doc);
  return total;
}

// After a search that found nothing: says what would find something, when
// ignoring marks (or case and marks) as well finds it in the same versions.
void suggest(const SearchOptions &o, const std::vector<std::string> &versions, const char *books,
             unsigned flags, const char *what) {
  const unsigned wider = flags | ORVO_READER_CASE | ORVO_READER_MARKS;
  if (wider == flags || versions.empty()) return;
  const long total = reader_total(o.query, versions, books, wider);
  if (total > 0)
    std::fprintf(stderr, "orvo-bible: %ld %s with letter case and marks ignored (%s)\n", total,
                 total == 1 ? "verse matches" : "verses match", what);
}

// The core's search names every import "user". So that each hit can carry
// its file's name, the built-in versions are searched on this thread and
// each import on a thread of its own (the library's state is per thread),
// and the hits are joined in the order one search over all of them gives:
// the versions, then the imports in turn, at most the library's hit limit
// in all.
int core_search(const SearchOptions &o, const std::vector<std::string> &versions) {
  for (const std::string &id : versions) {
    if (bible_load(id.c_str()) != 0) {
      print_load_error(id);
      return EXIT_BAD_INPUT;
    }
  }
  const size_t limit = ORVO_BIBLE_MAX_HITS;
  std::vector<CoreHit> found;
  bool cut = false, any = false;
  auto take = [&](CoreRun &run) {
    if (run.rc < 0) {
      print_error_message(run.error.c_str(), run.code);
      return false;
    }
    any = any || run.rc == 0;
    cut = cut || run.cut;
    for (CoreHit &h : run.hits) found.push_back(std::move(h));
    return true;
  };
  if (!versions.empty()) {
    CoreRun run;
    core_run(o, limit, "", run);
    if (!take(run)) return EXIT_BAD_INPUT;
  }
  for (const std::string &file : o.imports) {
    CoreRun run;
    int imported = EXIT_BAD_INPUT;
    std::thread([&] {
      imported = import_files({file});
      if (imported == EXIT_FOUND) core_run(o, limit - found.size(), file, run);
    }).join();
    if (imported != EXIT_FOUND) return EXIT_BAD_INPUT;
    if (!take(run)) return EXIT_BAD_INPUT;
  }
  if (!any) suggest(o, versions, nullptr, 0, "without --exact");
  if (o.json) {
    if (print_core_json(o, found, cut) != 0) return EXIT_BAD_INPUT;
    return any ? EXIT_FOUND : EXIT_NOT_FOUND;
  }
  for (const CoreHit &h : found) {
    const std::string &shown = o.whole_text ? h.text : h.snippet;
    std::printf("%s (%s): %s\n", h.ref.c_str(), h.file.empty() ? h.version.c_str() : h.file.c_str(),
                (o.whole_text ? utf8_clean(shown) : utf8_trim_excerpt(shown)).c_str());
  }
  std::printf("%zu hit%s\n", found.size(), found.size() == 1 ? "" : "s");
  if (cut)
    std::printf("(the search stopped at the limit of %d hits; more verses match)\n",
                ORVO_BIBLE_MAX_HITS);
  return any ? EXIT_FOUND : EXIT_NOT_FOUND;
}

// ---- the reader's search ------------------------------------------------------

// The results of one or more reader searches (each import is searched while
// it is current, then the named versions), joined into one.
struct Joined {
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = nullptr, *versions = nullptr, *hits = nullptr;
  long total = 0;
  size_t kept = 0;
  ~Joined() { yyjson_mut_doc_free(doc); }
};

// Adds the thread's last reader result to j, keeping at most limit hits;
// the hits of an imported file (file not null) carry its name in "file", as
// every import is named "user".
void join(Joined &j, size_t limit, const char *file) {
  const char *text = orvo_reader_json();
  yyjson_doc *d = yyjson_read(text, std::strlen(text), 0);
  yyjson_val *r = yyjson_doc_get_root(d);
  if (!j.root) {
    j.root = yyjson_val_mut_copy(j.doc, r);
    yyjson_mut_doc_set_root(j.doc, j.root);
    j.versions = yyjson_mut_obj_get(j.root, "versions");
    j.hits = yyjson_mut_obj_get(j.root, "hits");
    if (!j.hits) j.hits = yyjson_mut_obj_get(j.root, "groups");
    j.total = (long)yyjson_get_sint(yyjson_obj_get(r, "total"));
    j.kept = yyjson_mut_arr_size(j.hits);
    if (file) {
      size_t i, n;
      yyjson_mut_val *h;
      yyjson_mut_arr_foreach(j.hits, i, n, h) {
        yyjson_mut_obj_add_strcpy(j.doc, h, "file", utf8_clean(file).c_str());
      }
    }
  } else {
    size_t i, n;
    yyjson_val *v;
    yyjson_arr_foreach(yyjson_obj_get(r, "versions"), i, n, v)
        yyjson_mut_arr_append(j.versions, yyjson_val_mut_copy(j.doc, v));
    yyjson_val *rows = yyjson_obj_get(r, "hits");
    if (!rows) rows = yyjson_obj_get(r, "groups");
    yyjson_arr_foreach(rows, i, n, v) {
      if (j.kept >= limit) break;
      yyjson_mut_val *copy = yyjson_val_mut_copy(j.doc, v);
      if (file) yyjson_mut_obj_add_strcpy(j.doc, copy, "file", utf8_clean(file).c_str());
      yyjson_mut_arr_append(j.hits, copy);
      j.kept++;
    }
    j.total += (long)yyjson_get_sint(yyjson_obj_get(r, "total"));
    yyjson_mut_obj_put(j.root, yyjson_mut_str(j.doc, "total"), yyjson_mut_sint(j.doc, j.total));
  }
  yyjson_doc_free(d);
}

bool use_color() {
  const char *no = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) && !(no && no[0]);
}

// One hit: its reference (as its version's readers name the verse, or in
// English with english_names), its version and its text with every match
// range highlighted on a terminal.
void print_hit(yyjson_mut_val *h, bool english_names, bool color, const char *indent) {
  const char *ref = yyjson_mut_get_str(yyjson_mut_obj_get(h, "ref"));
  const char *local = yyjson_mut_get_str(yyjson_mut_obj_get(h, "local_ref"));
  if (local && !english_names) ref = local;
  const char *version = yyjson_mut_get_str(yyjson_mut_obj_get(h, "version"));
  if (yyjson_mut_val *file = yyjson_mut_obj_get(h, "file")) version = yyjson_mut_get_str(file);
  yyjson_mut_val *t = yyjson_mut_obj_get(h, "text");
  const char *text = yyjson_mut_get_str(t);
  const size_t len = yyjson_mut_get_len(t);
  std::printf("%s%s (%s): ", indent, ref ? ref : "", version ? version : "");
  size_t at = 0;
  size_t i, n;
  yyjson_mut_val *m;
  yyjson_mut_arr_foreach(yyjson_mut_obj_get(h, "matches"), i, n, m) {
    const size_t a = (size_t)yyjson_mut_get_uint(yyjson_mut_arr_get(m, 0));
    const size_t b = (size_t)yyjson_mut_get_uint(yyjson_mut_arr_get(m, 1));
    if (!color || a < at || b > len || a >= b) continue;
    std::fwrite(text + at, 1, a - at, stdout);
    std::fputs("\x1b[1;7m", stdout);
    std::fwrite(text + a, 1, b - a, stdout);
    std::fputs("\x1b[0m", stdout);
    at = b;
  }
  std::fwrite(text + at, 1, len - at, stdout);
  std::fputc('\n', stdout);
}

// The hits (or rows of grouped hits), then the count; with by_book the
// count of each book.
void print_hits(const Joined &j, bool english_names, bool by_book) {
  const bool color = use_color();
  const bool grouped = yyjson_mut_obj_get(j.root, "groups") != nullptr;
  size_t i, n;
  yyjson_mut_val *h;
  yyjson_mut_arr_foreach(j.hits, i, n, h) {
    if (!grouped) {
      print_hit(h, english_names, color, "");
      continue;
    }
    const char *kjv = yyjson_mut_get_str(yyjson_mut_obj_get(h, "kjv_ref"));
    std::printf("%s\n", kjv ? kjv : "(no English verse)");
    size_t k, m;
    yyjson_mut_val *v;
    yyjson_mut_arr_foreach(yyjson_mut_obj_get(h, "hits"), k, m, v) {
      print_hit(v, english_names, color, "  ");
    }
  }
  if (by_book) {
    yyjson_mut_val *b;
    yyjson_mut_arr_foreach(yyjson_mut_obj_get(j.root, "by_book"), i, n, b) {
      std::printf("%s: %lld\n", yyjson_mut_get_str(yyjson_mut_obj_get(b, "book")),
                  (long long)yyjson_mut_get_sint(yyjson_mut_obj_get(b, "total")));
    }
  }
  std::printf("%ld hit%s", j.total, j.total == 1 ? "" : "s");
  const long shown_from = (long)yyjson_mut_get_sint(yyjson_mut_obj_get(j.root, "offset"));
  if (!grouped && (long)j.kept < j.total) {
    if (shown_from > 0)
      std::printf(" (%zu shown from hit %ld; --offset and --limit show others)", j.kept,
                  shown_from + 1);
    else
      std::printf(" (the first %zu shown; --limit shows more)", j.kept);
  }
  std::printf("\n");
}

int reader_search(const SearchOptions &o, const std::vector<std::string> &versions) {
  unsigned flags = ORVO_READER_CASE | ORVO_READER_MARKS;
  if (o.fold_case) flags = ORVO_READER_CASE;
  if (!o.phrase) flags |= ORVO_READER_QUERY | (o.parts ? 0 : ORVO_READER_WHOLE_WORDS);
  if (o.all_words) flags |= ORVO_READER_ALL_WORDS;
  if (o.whole_words) flags |= ORVO_READER_WHOLE_WORDS;
  if (o.order == "relevance") flags |= ORVO_READER_RELEVANCE;
  if (o.group) flags |= ORVO_READER_GROUP;
  const size_t limit = o.limit > 0 ? (size_t)o.limit : ORVO_READER_SEARCH_LIMIT;
  const char *books = o.books.empty() ? nullptr : o.books.c_str();
  Joined j;
  // With imports, each is searched on its own: its page starts where the
  // hits before it leave off.
  auto run = [&](const char *list, const char *file) {
    const long offset = o.offset > j.total ? o.offset - j.total : 0;
    int rc = orvo_reader_search_page(o.query.c_str(), list, books, flags, (int)offset, (int)limit);
    if (rc < 0) {
      print_error_message(orvo_reader_last_error(), orvo_reader_last_error_code());
      return false;
    }
    join(j, limit, file);
    return true;
  };
  for (const std::string &file : o.imports) {
    if (import_files({file}) != EXIT_FOUND) return EXIT_BAD_INPUT;
    if (!run(nullptr, file.c_str())) return EXIT_BAD_INPUT;  // the import is the current version
  }
  if (!versions.empty()) {
    std::string list;
    for (const std::string &id : versions) list += (list.empty() ? "" : ",") + id;
    if (!run(list.c_str(), nullptr)) return EXIT_BAD_INPUT;
  }
  if (o.json) {
    if (print_json_doc_kept(j.doc) != 0) return EXIT_BAD_INPUT;
  } else {
    print_hits(j, o.english_names, o.by_book);
  }
  if (j.total == 0) suggest(o, versions, books, flags, "without --case");
  return j.total > 0 ? EXIT_FOUND : EXIT_NOT_FOUND;
}

int search(const SearchOptions &o) {
  std::vector<std::string> versions = o.versions;
  for (size_t p = 0; !o.version_list.empty() && p <= o.version_list.size();) {
    size_t comma = o.version_list.find(',', p);
    if (comma == std::string::npos) comma = o.version_list.size();
    std::string id = o.version_list.substr(p, comma - p);
    while (!id.empty() && id.front() == ' ') id.erase(id.begin());
    while (!id.empty() && id.back() == ' ') id.pop_back();
    if (!id.empty()) versions.push_back(id);
    p = comma + 1;
  }
  // With only imported files named, only they are searched.
  if (versions.empty() && o.imports.empty()) versions = builtin_ids();
  if (o.exact) {
    if (!o.books.empty() || o.all_words || o.whole_words || o.limit || o.offset || o.group ||
        o.parts || o.phrase || o.order != "canonical" || o.by_book) {
      std::fprintf(stderr,
                   "orvo-bible: --exact takes no --books, --phrase, --all-words, --whole-words, "
                   "--parts, --offset, --limit, --order, --group or --by-book\n");
      return EXIT_BAD_INPUT;
    }
    return core_search(o, versions);
  }
  return reader_search(o, versions);
}

}  // namespace

void add_search_command(CLI::App &app, int &status) {
  static SearchOptions o;
  auto *cmd = app.add_subcommand(
      "search", "Find the verses that hold a phrase or words, in any script and letter case");
  cmd->add_option("QUERY", o.query,
                  "What to look for: words, \"phrases\", OR, NOT or -word, (...), word*, a NEAR/n "
                  "b, /regex/")
      ->required();
  cmd->add_option("VERSION", o.versions, "Version ids to search, as --versions");
  cmd->add_option("--versions", o.version_list,
                  "Version ids separated by commas (default: every built-in version, unless "
                  "--import is given)");
  cmd->add_option("--books", o.books,
                  "Books to search: names, ranges (Matthew-John), ot, nt, apocrypha, separated "
                  "by commas");
  auto *exact = cmd->add_flag("--exact", o.exact,
                              "The library's plain search: ASCII letters in either case, "
                              "everything else as typed; excerpts");
  auto *fold = cmd->add_flag("--case", o.fold_case,
                             "Letter case ignored in every script, accents and other marks kept");
  auto *marks = cmd->add_flag("--marks", o.marks,
                              "Letter case, accents, vowel points and other marks ignored (the "
                              "default)");
  exact->excludes(fold)->excludes(marks);
  fold->excludes(marks);
  cmd->add_flag("--phrase", o.phrase,
                "The query is one phrase (or with --all-words its words), not the "
                "query language");
  cmd->add_flag("--all-words", o.all_words,
                "Every word of the query, anywhere in the verse (the query language always "
                "asks for every word)");
  cmd->add_flag("--whole-words", o.whole_words,
                "Whole words only (the query language's default; with --phrase, asked for)");
  cmd->add_flag("--parts", o.parts, "Words of the query language found inside words too");
  cmd->add_option("--offset", o.offset, "Skip the first N hits (or rows with --group)")
      ->check(CLI::Range(0, ORVO_READER_SEARCH_OFFSET_MAX));
  cmd->add_option("--order", o.order, "canonical (the default) or relevance")
      ->check(CLI::IsMember({"canonical", "relevance"}));
  cmd->add_flag("--group", o.group,
                "One row per verse: the hits of the same verse (in English numbering) in "
                "several versions together");
  cmd->add_flag("--by-book", o.by_book, "After the hits, the number of hits in each book");
  cmd->add_option("--limit", o.limit,
                  "Show at most N verses (default " + std::to_string(ORVO_READER_SEARCH_LIMIT) +
                      ", up to " + std::to_string(ORVO_READER_SEARCH_LIMIT_MAX) + ")")
      ->check(CLI::Range(1, ORVO_READER_SEARCH_LIMIT_MAX));
  cmd->add_flag("--text", o.whole_text, "With --exact: whole verses instead of excerpts");
  cmd->add_option("--import", o.imports, "Also search this text file (repeatable)")
      ->allow_extra_args(false);
  cmd->add_flag("--json", o.json, "Print the result as one JSON object");
  cmd->add_flag("--english-names", o.english_names,
                "Name each hit's verse in English, not in its version's language");
  cmd->callback([&status] { status = search(o); });
}

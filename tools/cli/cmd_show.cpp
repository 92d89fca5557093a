// orvo-bible show VERSIONS PASSAGE...: a passage in one or more versions,
// read through the reader library; one verse a line with its reference, or,
// for several versions, each verse followed by its text in each, labelled.
// Several versions are aligned by meaning (the passage read in the first
// version's numbering, each version's own reference shown where it differs)
// unless --own-numbering is given. Parts of the passage no version holds are
// named on standard error; an unknown book comes with the nearest names.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <yyjson.h>

#include "commands.h"
#include "orvo_bible.h"
#include "orvo_bible_reader.h"
#include "output.h"

namespace {

const char NOT_IN_VERSION[] = "(not in this version)";

// "Psalms 3:0" is a psalm title.
std::string row_label(const char *ref, yyjson_val *row) {
  std::string r = ref ? ref : "";
  if (yyjson_get_int(yyjson_obj_get(row, "verse")) == 0 && r.size() > 2 &&
      r.compare(r.size() - 2, 2, ":0") == 0)
    return r.substr(0, r.size() - 2) + " (title)";
  return r;
}

// Several references of one row in a version, joined, the book named again
// only where it changes: "Joshua 24:33, 24:34".
std::string joined_refs(yyjson_val *list) {
  std::string out, book_chapter;
  size_t i, n;
  yyjson_val *one;
  yyjson_arr_foreach(list, i, n, one) {
    const char *text = yyjson_get_str(one);
    std::string s = text ? text : "";
    if (i) out += ", ";
    size_t blank = s.rfind(' ');
    std::string book = blank == std::string::npos ? "" : s.substr(0, blank);
    out += i && book == book_chapter ? s.substr(blank + 1) : s;
    book_chapter = book;
  }
  return out;
}

// The version's own reference(s) of an aligned row, "" where they are the
// row's own: "[Psalms 22:1] ", "[Joshua 24:33, 24:34] ".
std::string own_refs(yyjson_val *refs, size_t k, const char *row_ref) {
  yyjson_val *r = yyjson_arr_get(refs, k);
  if (!r || yyjson_is_null(r)) return "";
  if (yyjson_is_str(r) && row_ref && std::strcmp(yyjson_get_str(r), row_ref) == 0) return "";
  std::string out = "[";
  out += yyjson_is_str(r) ? std::string(yyjson_get_str(r)) : joined_refs(r);
  out += "] ";
  return out;
}

// "Псалтирь 3:0" is a psalm title.
std::string title_label(std::string r) {
  if (r.size() > 2 && r.compare(r.size() - 2, 2, ":0") == 0)
    return r.substr(0, r.size() - 2) + " (title)";
  return r;
}

// A version's reference(s) as its readers name them, from the row's
// local_refs: one string, or several ("Иисус Навин 24:33, 24:34"); "" for none.
std::string local_label(yyjson_val *local, size_t k) {
  yyjson_val *r = yyjson_arr_get(local, k);
  if (yyjson_is_str(r)) return title_label(yyjson_get_str(r));
  return title_label(joined_refs(r));
}

// Prints the rows: one version, each verse after its reference; several,
// each row's English reference, then each version's text, labelled with the
// version's id and its own reference as its readers name it ("Jean 3:16",
// "Псалтирь 22:1"). With english_names every reference is English and a
// version's own one is shown in brackets where it differs from the row's.
void print_rows(yyjson_val *root, bool english_names) {
  yyjson_val *versions = yyjson_obj_get(root, "versions");
  size_t nv = yyjson_arr_size(versions);
  size_t width = 0;
  std::vector<std::string> labels;
  size_t i, n;
  yyjson_val *v;
  yyjson_arr_foreach(versions, i, n, v) {
    labels.push_back(yyjson_get_str(v));
    if (labels.back().size() > width) width = labels.back().size();
  }
  yyjson_arr_foreach(yyjson_obj_get(root, "verses"), i, n, v) {
    const char *ref = yyjson_get_str(yyjson_obj_get(v, "ref"));
    std::string label = row_label(ref, v);
    yyjson_val *texts = yyjson_obj_get(v, "texts");
    yyjson_val *refs = yyjson_obj_get(v, "refs");  // aligned readings only
    yyjson_val *local = english_names ? nullptr : yyjson_obj_get(v, "local_refs");
    if (nv == 1) {
      const char *t = yyjson_get_str(yyjson_arr_get_first(texts));
      std::string own = local ? local_label(local, 0) : "";
      if (!own.empty())
        std::printf("%s %s\n", own.c_str(), t && *t ? t : NOT_IN_VERSION);
      else
        std::printf("%s %s%s\n", label.c_str(), own_refs(refs, 0, ref).c_str(),
                    t && *t ? t : NOT_IN_VERSION);
      continue;
    }
    std::printf("%s\n", label.c_str());
    std::vector<std::string> own(nv);
    size_t own_width = 0;
    for (size_t k = 0; local && k < nv; k++) {
      own[k] = local_label(local, k);
      if (display_width(own[k].c_str()) > own_width) own_width = display_width(own[k].c_str());
    }
    size_t k, m;
    yyjson_val *t;
    yyjson_arr_foreach(texts, k, m, t) {
      const char *s = yyjson_get_str(t);
      std::printf("  %-*s  ", (int)width, labels[k].c_str());
      if (local) {
        pad(own[k].c_str(), own_width);
        std::printf("  %s\n", s && *s ? s : NOT_IN_VERSION);
      } else {
        std::printf("%s%s\n", own_refs(refs, k, ref).c_str(), s && *s ? s : NOT_IN_VERSION);
      }
    }
  }
}

// The first id of a version list: the numbering a passage is read in.
std::string first_version(const std::string &versions) {
  std::string id = versions.substr(0, versions.find(','));
  size_t a = id.find_first_not_of(" \t"), b = id.find_last_not_of(" \t");
  return a == std::string::npos ? "" : id.substr(a, b - a + 1);
}

// "; did you mean John, James?" for a passage whose book is unknown, or "".
std::string nearest_books(const std::string &versions, const std::string &passage) {
  if (orvo_reader_nearest_books(versions.c_str(), passage.c_str()) != 0) return "";
  const char *out = orvo_reader_json();
  yyjson_doc *doc = yyjson_read(out, std::strlen(out), 0);
  std::string names;
  size_t i, n;
  yyjson_val *b;
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(doc), "books"), i, n, b) {
    const char *name = yyjson_get_str(yyjson_obj_get(b, "name"));
    names += (names.empty() ? "" : ", ") + std::string(name ? name : "");
  }
  yyjson_doc_free(doc);
  return names.empty() ? "" : "; did you mean " + names + "?";
}

// The note on the parts of a found passage that no version named holds:
// "not in kjv: Romans 23", "in none of kjv, lsg: John 3:99; Jude 1:30".
void note_missing(yyjson_val *root) {
  yyjson_val *missing = yyjson_obj_get(root, "missing");
  if (!yyjson_arr_size(missing)) return;
  std::string parts, labels;
  size_t i, n;
  yyjson_val *v;
  yyjson_arr_foreach(missing, i, n, v) parts += (i ? "; " : "") + std::string(yyjson_get_str(v));
  yyjson_arr_foreach(yyjson_obj_get(root, "versions"), i, n, v)
      labels += (i ? ", " : "") + std::string(yyjson_get_str(v));
  bool several = yyjson_arr_size(yyjson_obj_get(root, "versions")) > 1;
  std::fprintf(stderr, "orvo-bible: %s %s: %s\n", several ? "in none of" : "not in", labels.c_str(),
               utf8_clean(parts).c_str());
}

int show(const std::string &versions, const std::vector<std::string> &args, bool json,
         bool own_numbering, bool english_names) {
  std::string passage = passage_from_args(args);
  bool several = versions.find(',') != std::string::npos;
  int rc = several && !own_numbering ? orvo_reader_aligned_in(versions.c_str(), passage.c_str(),
                                                              first_version(versions).c_str())
                                     : orvo_reader_passage(versions.c_str(), passage.c_str());
  if (rc < 0 && orvo_reader_last_error_code() == ORVO_READER_E_UNKNOWN_BOOK) {
    std::string message = orvo_reader_last_error();
    message += nearest_books(versions, passage);
    print_error_message(message.c_str(), ORVO_READER_E_UNKNOWN_BOOK);
    return EXIT_BAD_INPUT;
  }
  if (rc < 0) return reader_status(rc);
  const char *out = orvo_reader_json();
  yyjson_doc *doc = yyjson_read(out, std::strlen(out), 0);
  int status = EXIT_FOUND;
  if (json) {
    if (print_json_text(out, "orvo_reader_passage") != 0) status = EXIT_BAD_INPUT;
  } else if (rc == 0) {
    print_rows(yyjson_doc_get_root(doc), english_names);
  }
  if (rc == 0) note_missing(yyjson_doc_get_root(doc));
  yyjson_doc_free(doc);
  return status == EXIT_FOUND ? reader_status(rc) : status;
}

// Prints the chapter that a successful chapter-mode lookup found, one
// numbered verse a line. Each verse is fetched on its own so that a verse
// text that ends in a digit cannot be mistaken for the next number.
void print_chapter(const std::string &ref) {
  std::string head = ref.substr(0, 255);
  size_t blank = head.rfind(' ');
  if (blank == std::string::npos) return;
  std::string book = head.substr(0, blank);
  int chapter = (int)(uint32_t)(unsigned long)std::strtol(head.c_str() + blank + 1, nullptr, 10);
  for (int verse = 1;; verse++) {
    const char *text = bible_text(book.c_str(), chapter, verse);
    if (text != orvo_text_last()) break;  // past the chapter's last verse
    std::printf("%d %s\n", verse, text);
  }
}

}  // namespace

// The passage from the arguments: several are one list ("John 3:16"
// "Rom 5:8"), a line break separates items too (so the lines xref prints can
// be given as they are), and "-" reads the lines of standard input.
std::string passage_from_args(const std::vector<std::string> &args) {
  std::vector<std::string> items;
  auto add_lines = [&items](const std::string &text) {
    size_t at = 0;
    while (at <= text.size()) {
      size_t nl = text.find('\n', at);
      std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \t") != std::string::npos) items.push_back(line);
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
  };
  for (const std::string &a : args) {
    if (a == "-") {
      std::string all, line;
      while (std::getline(std::cin, line)) all += line + "\n";
      add_lines(all);
    } else {
      add_lines(a);
    }
  }
  std::string out;
  for (const std::string &item : items) {
    if (!out.empty()) out += "; ";
    out += item;
  }
  return out;
}

int print_reference(const std::string &ref) {
  int rc = bible_lookup(ref.c_str());
  if (rc != 0) return status_of(rc);
  if (std::memchr(ref.data(), ':', ref.size() < 255 ? ref.size() : 255))
    std::printf("%s\n", orvo_text_last());
  else
    print_chapter(ref);
  return EXIT_FOUND;
}

void add_show_command(CLI::App &app, int &status) {
  static std::string versions;
  static std::vector<std::string> passage;
  static bool show_json = false;
  static bool own_numbering = false;
  static bool english_names = false;

  auto *cmd = app.add_subcommand(
      "show",
      "Print a passage (\"John 3:16-18; Rom 5:8\", \"Gen 1:1,3\", \"Jude 5\") in one or "
      "more versions");
  cmd->add_option("VERSIONS", versions,
                  "Version ids separated by commas, e.g. kjv or kjv,lsg,luther")
      ->required();
  cmd->add_option(
         "PASSAGE", passage,
         "The passage; several arguments or lines are one list, \"-\" reads standard input")
      ->required();
  cmd->add_flag("--json", show_json, "Print the reader library's JSON as it is");
  cmd->add_flag("--english-names", english_names,
                "Name books in English, not in each version's own language");
  cmd->add_flag("--own-numbering", own_numbering,
                "Several versions side by side by verse number, each in its own numbering, "
                "instead of aligned by meaning");
  cmd->footer(
      "One verse a line with its reference; with several versions each verse is followed by its "
      "text in each version, labelled. Several versions are aligned by meaning: the passage is read "
      "in the numbering of the first version named and each version shows the verses that say the "
      "same, labelled with its own reference as its readers name it (kjv,synodal \"Ps 23:1\": "
      "synodal's Псалтирь 22:1 beside Psalms 23:1; synodal,kjv \"Пс 22:1\": the same verses, in "
      "synodal's numbering; with --english-names, [Psalms 22:1] where it differs); a psalm title is "
      "a row of its own. A verse a version does not have prints as \"" +
      std::string(NOT_IN_VERSION) +
      "\"; parts of the passage no version holds are named on standard error. Citations follow "
      "the convention of the book name's language: \"Joh 3,16\" is John 3:16 in German, "
      "\"Jean 3.16\" in French, \"約翰福音3章16節\" in Chinese.\n"
      "Exit status: 0 found, 1 nothing found, 2 bad input.");
  cmd->callback(
      [&status] { status = show(versions, passage, show_json, own_numbering, english_names); });
}

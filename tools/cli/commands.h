// Subcommands of the orvo-bible tool. Each file registers one family of
// subcommands on the CLI11 app; a subcommand's callback stores its exit
// status in the shared variable.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

// Exit statuses: 0 found, 1 not found, 2 bad input.
enum { EXIT_FOUND = 0, EXIT_NOT_FOUND = 1, EXIT_BAD_INPUT = 2 };

void add_versions_command(CLI::App &app, int &status);
void add_show_command(CLI::App &app, int &status);   // through the reader
void add_books_command(CLI::App &app, int &status);  // through the reader
void add_xref_command(CLI::App &app, int &status);
void add_words_command(CLI::App &app, int &status);    // through the reader
void add_strongs_command(CLI::App &app, int &status);  // through the reader
void add_search_command(CLI::App &app, int &status);
void add_import_command(CLI::App &app, int &status);
// `serve` runs the server program with the arguments that follow it
// (cmd_serve.cpp); the tool itself does not link the HTTP library.
void add_serve_command(CLI::App &app, int &status);

// Looks ref up in the current version and prints the verse, or the chapter
// one numbered verse a line. Returns the exit status; errors go to stderr.
int print_reference(const std::string &ref);

// The passage of show's and xref's arguments: several are one list ("John
// 3:16" "Rom 5:8"), a line break separates items too (so the lines xref
// prints can be given as they are), and "-" reads the lines of standard input.
std::string passage_from_args(const std::vector<std::string> &args);

// A library message for people: "function: reason" without the function
// (the tool's users call none), cleaned to valid UTF-8.
std::string plain_message(const char *message);

// Prints the library's last error on standard error.
void print_library_error();

// The exit status of a library result (0, 1 or -1); prints the library's
// error for a non-zero one.
int status_of(int library_result);

// Prints a reader message (orvo_reader_last_error() or another) on standard
// error; when its kind (orvo_reader_error_code) is an unknown version, also
// lists the built-in ids.
void print_error_message(const char *message, int code);

// The exit status of a kind of outcome: found, not found (a passage no
// version holds, a search that finds nothing) or bad input (the rest).
int exit_status_of_kind(int code);

// After bible_load(id) failed: names the id and the reason; for an unknown
// version, also lists the built-in ids.
void print_load_error(const std::string &id);

// The exit status of a reader result (0, 1 or -1), from the kind of what the
// call met; prints the reader's error (through print_error_message) for a
// non-zero one.
int reader_status(int reader_result);

// The ids of the built-in versions, in catalogue order.
std::vector<std::string> builtin_version_ids();

// Imports each file in order as a user version of this thread (cmd_import.cpp).
// EXIT_FOUND when all were imported; otherwise prints the file and the
// library's error and returns EXIT_BAD_INPUT at the first failure.
int import_files(const std::vector<std::string> &files);

// Columns a UTF-8 string takes on a terminal (cmd_books.cpp).
size_t display_width(const char *s);

// Prints s and blanks after it up to width columns (cmd_books.cpp).
void pad(const char *s, size_t width);

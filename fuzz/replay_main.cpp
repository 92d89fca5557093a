// A main for a fuzz target without libFuzzer: runs LLVMFuzzerTestOneInput
// once on the empty input (as libFuzzer does first), then once on every file
// named, each folder's files (and its subfolders') in name order. Built with
// any compiler, so that the corpora replay as ordinary tests, under the
// sanitizers and valgrind too.
//   <target>_replay FILE_OR_FOLDER...
// Exits 0 when every input ran, 1 when the target returned anything but 0 or
// -1 (libFuzzer's "keep out of the corpus"), 2 when a path cannot be read or
// the paths hold no file at all. A crash ends the program on the input named
// last on standard error.
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_target.h"

namespace {

namespace fs = std::filesystem;

// Every regular file under path (path itself when it is one), in name order.
bool collect(const fs::path &path, std::vector<fs::path> *files) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    files->push_back(path);
    return true;
  }
  if (!fs::is_directory(path, ec)) {
    fprintf(stderr, "replay: %s: not a file or folder\n", path.c_str());
    return false;
  }
  std::vector<fs::path> found;
  for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) found.push_back(it->path());
  if (ec) {
    fprintf(stderr, "replay: %s: %s\n", path.c_str(), ec.message().c_str());
    return false;
  }
  std::sort(found.begin(), found.end());
  files->insert(files->end(), found.begin(), found.end());
  return true;
}

// Runs one input from a buffer of exactly its size, so that a read past its
// end is a read past the allocation.
bool run(const std::string &bytes, const char *name) {
  fprintf(stderr, "replay: %s (%zu bytes)\n", name, bytes.size());
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), copy.get());
  const int r = LLVMFuzzerTestOneInput(copy.get(), bytes.size());
  if (r != 0 && r != -1) {
    fprintf(stderr, "replay: %s: the target returned %d\n", name, r);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> files;
  for (int i = 1; i < argc; i++)
    if (!collect(argv[i], &files)) return 2;
  if (files.empty()) {
    fprintf(stderr, "replay: no input files\n");
    return 2;
  }
  bool ok = run(std::string(), "(empty input)");
  for (const fs::path &f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      fprintf(stderr, "replay: %s: cannot open\n", f.c_str());
      return 2;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ok = run(bytes, f.c_str()) && ok;
  }
  fprintf(stderr, "replay: %zu inputs and the empty one, %s\n", files.size(),
          ok ? "all passed" : "FAILED");
  return ok ? 0 : 1;
}

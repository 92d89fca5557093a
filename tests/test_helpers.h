// Helpers shared by the test programs.
#pragma once

#include <string>

namespace test_helpers {

// The first `limit` bytes of s in double quotes, for a trace line. Built by
// appending: g++ 12 at -O3 warns (-Wrestrict, a false positive) inside
// operator+ on a literal and a temporary string.
inline std::string quoted(const std::string &s, size_t limit = 40) {
  std::string out;
  out.reserve(limit + 2);
  out += '"';
  out.append(s, 0, limit);
  out += '"';
  return out;
}

}  // namespace test_helpers

// The server's request decoding, routing and error bodies, and the OpenAPI
// description checked against the route table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <yyjson.h>

#include "assets.h"
#include "query.h"
#include "reply.h"
#include "request_head.h"
#include "routing.h"

namespace {

// A '%' must be followed by two hex digits, and anything else makes the decoder return false. In
// "%%41" the first '%' is followed by another '%', so the whole input fails, although "%41" alone
// would decode to 'A'.
TEST(ServeQuery, PercentDecoding) {
  struct Case {
    const char *in;
    // Decides only what '+' means: "John+3" keeps its plus when this is false, while %XX escapes
    // do not depend on it.
    bool plus_is_space;
    bool ok;
    // A std::string carries its own length, so the "%00" row can expect one NUL byte. A C string
    // there would read as empty.
    std::string out;
  } cases[] = {
      {"John+3%3A16", true, true, "John 3:16"},
      {"John+3", false, true, "John+3"},
      {"%ce%9b%CE%9F", true, true, "\xce\x9b\xce\x9f"},  // either case of hex digit
      {"%", true, false, ""},
      {"%4", true, false, ""},
      {"abc%4", true, false, ""},  // escape cut at the very end
      {"%G1", true, false, ""},
      {"%%41", true, false, ""},
      {"%00", true, true, std::string(1, '\0')},  // NUL decodes; the text check refuses it
      {"", true, true, ""},
  };
  for (const Case &c : cases) {
    std::string out;
    EXPECT_EQ(serve_percent_decode(c.in, c.plus_is_space, out), c.ok) << c.in;
    // After a failure the contents of out are left unchecked, so callers should not rely on them.
    if (c.ok) {
      EXPECT_EQ(out, c.out) << c.in;
    }
  }
}

// Bytes that are well-formed UTF-8 can still be refused: control characters fail too, line breaks
// included. The "a\x01" "b" row is split in two because a \x escape takes in every hex digit after
// it, and 'b' is one.
TEST(ServeQuery, TextMustBeValidUtf8WithoutControls) {
  struct Case {
    const char *text;
    bool ok;
  } cases[] = {
      {"\xce\x9b\xce\x9f\xce\x93\xce\x9f\xce\xa3", true},  // Greek ΛΟΓΟΣ
      {"\xd7\x91\xd6\xb0\xd6\xbc\xd7\xa8\xd6\xb5\xd7\x90\xd7\xa9\xd7\x81\xd6\xb4\xd7\x99\xd7\xaa",
       true},                                                               // pointed Hebrew
      {"\xd0\x92 \xd0\xbd\xd0\xb0\xd1\x87\xd0\xb0\xd0\xbb\xd0\xb5", true},  // Cyrillic
      {"\xe7\xa5\x9e\xe6\x84\x9b\xe4\xb8\x96\xe4\xba\xba", true},           // CJK
      {"Cor\xc3\xa9 \xc3\xa0 No\xc3\xabl", true},                           // accented Latin
      {"\xc3", false},                                                      // cut sequence
      {"\xc0\xaf", false},                                                  // overlong '/'
      {"\xed\xa0\x80", false},                                              // surrogate
      {"\xf4\x90\x80\x80", false},                                          // above U+10FFFF
      {"\xff", false},
      {"a\x01"
       "b",
       false},              // C0 control
      {"a\x7f", false},     // DEL
      {"\xc2\x85", false},  // C1 control (NEL)
      {"line\nbreak", false},
  };
  for (const Case &c : cases) EXPECT_EQ(serve_valid_text(c.text), c.ok) << c.text;
}

// The parser returns "" on success and otherwise a reason that names the parameter at fault.
TEST(ServeQuery, ParsesParametersAndNamesTheBadOne) {
  Query q;
  // The doubled '&' leaves an empty piece that adds no parameter, so the count is three: ref,
  // versions and flag. The comma stays inside the value of versions.
  ASSERT_EQ(serve_parse_query("ref=John+3%3A16&&versions=kjv,lsg&flag", q), "");
  ASSERT_EQ(q.params.size(), 3u);
  EXPECT_EQ(*serve_query_get(q, "ref"), "John 3:16");
  EXPECT_EQ(*serve_query_get(q, "versions"), "kjv,lsg");
  // A name without '=' is present with an empty value, which differs from an absent name, for
  // which the lookup gives nullptr.
  EXPECT_EQ(*serve_query_get(q, "flag"), "");
  EXPECT_EQ(serve_query_get(q, "missing"), nullptr);
  // A value may hold '=' itself.
  ASSERT_EQ(serve_parse_query("q=a=b", q), "");
  EXPECT_EQ(*serve_query_get(q, "q"), "a=b");

  // The reason tells at which step a value failed. "%ZZ" cannot be decoded, while "%C3" decodes to
  // a lone lead byte and fails the text check instead. A bad name is quoted as it was sent, still
  // encoded.
  struct Case {
    const char *qs;
    const char *reason;
  } bad[] = {
      {"ref=%ZZ", "bad percent-encoding in parameter 'ref'"},
      {"q=%C3", "parameter 'q' holds invalid UTF-8 or a control character"},
      {"q=%00", "parameter 'q' holds invalid UTF-8 or a control character"},
      {"q=%0A", "parameter 'q' holds invalid UTF-8 or a control character"},
      {"q=a&q=b", "parameter 'q' given twice"},
      {"%FF=1", "bad parameter name '%FF'"},
  };
  for (const Case &c : bad) EXPECT_EQ(serve_parse_query(c.qs, q), c.reason) << c.qs;
}

// Matching is exact and case-sensitive, and a trailing slash is not forgiven. The segment after
// /v1/books/ must be non-empty and the last one; it comes back byte for byte, as the Hebrew row
// shows.
TEST(ServeRouting, MatchesPathsAndSegments) {
  struct Case {
    const char *path;
    bool found;
    // Rows that expect no route hold Page only as a filler, since the loop moves on before
    // comparing it.
    RouteId id;
    const char *param;
  } cases[] = {
      {"/", true, RouteId::Page, ""},
      {"/v1/passage", true, RouteId::Passage, ""},
      {"/v1/books/kjv", true, RouteId::Books, "kjv"},
      {"/v1/books/\xd7\x90", true, RouteId::Books, "\xd7\x90"},
      {"/v1/books/", false, RouteId::Page, ""},
      {"/v1/books/kjv/extra", false, RouteId::Page, ""},
      {"/v1/passage/", false, RouteId::Page, ""},
      {"/v1/Passage", false, RouteId::Page, ""},
      {"", false, RouteId::Page, ""},
      {"//", false, RouteId::Page, ""},
  };
  for (const Case &c : cases) {
    // Declared inside the loop so that a segment captured for one path cannot make a later row
    // pass.
    std::string param;
    const Route *r = serve_match_route(c.path, param);
    ASSERT_EQ(r != nullptr, c.found) << c.path;
    if (!r) continue;
    EXPECT_EQ(r->id, c.id) << c.path;
    EXPECT_EQ(param, c.param) << c.path;
  }
}

// Every routed path is described with a GET, and every described path is routed.
TEST(ServeOpenApi, DescribesExactlyTheRoutes) {
  const EmbeddedAsset *a = serve_asset("openapi.json");
  ASSERT_NE(a, nullptr);
  // Flag 0 asks yyjson for strict JSON, so comments or trailing commas in the description fail
  // here. The document owns every value and string read below.
  yyjson_doc *doc = yyjson_read(reinterpret_cast<const char *>(a->data), a->size, 0);
  ASSERT_NE(doc, nullptr) << "openapi.json is not JSON";
  yyjson_val *root = yyjson_doc_get_root(doc);
  EXPECT_STREQ(yyjson_get_str(yyjson_obj_get(root, "openapi")), "3.1.0");
  yyjson_val *paths = yyjson_obj_get(root, "paths");
  ASSERT_TRUE(yyjson_is_obj(paths));

  // Sets of copied strings make the final comparison independent of order, and it fails in both
  // directions: a route without a description, or a description without a route.
  std::set<std::string> described, routed;
  size_t i, n;
  yyjson_val *key, *item;
  yyjson_obj_foreach(paths, i, n, key, item) {
    described.insert(yyjson_get_str(key));
    // The yyjson accessors accept a null value, so a path without "get" fails the two checks below
    // instead of crashing.
    yyjson_val *get = yyjson_obj_get(item, "get");
    EXPECT_TRUE(yyjson_is_obj(get)) << yyjson_get_str(key) << " has no get";
    EXPECT_TRUE(yyjson_is_obj(yyjson_obj_get(get, "responses"))) << yyjson_get_str(key);
    // A {name} in the path is declared as a path parameter.
    std::string p = yyjson_get_str(key);
    if (p.find('{') != std::string::npos) {
      // For "/a/{id}" the braces are at 3 and 6, so this takes 6 - 3 - 1 = 2 characters from index
      // 4: "id".
      std::string name = p.substr(p.find('{') + 1, p.find('}') - p.find('{') - 1);
      bool declared = false;
      size_t j, m;
      yyjson_val *param;
      yyjson_arr_foreach(yyjson_obj_get(get, "parameters"), j, m, param) {
        // yyjson_get_str gives null for a missing or non-string member, and a std::string must not
        // be built from or compared with null, hence the "" fallbacks below.
        const char *pname = yyjson_get_str(yyjson_obj_get(param, "name"));
        const char *in = yyjson_get_str(yyjson_obj_get(param, "in"));
        declared |= name == (pname ? pname : "") && std::string("path") == (in ? in : "");
      }
      EXPECT_TRUE(declared) << p << " does not declare its path parameter";
    }
  }
  size_t count;
  const Route *routes = serve_routes(&count);
  // The patterns must be spelled as in the description, braces and parameter name included,
  // because the sets compare plain text.
  for (size_t k = 0; k < count; ++k) routed.insert(routes[k].pattern);
  EXPECT_EQ(described, routed);
  yyjson_doc_free(doc);
}

// The body is parsed and read back, not compared as raw text, so any valid JSON escaping of the
// quotes and non-ASCII letters passes. Error replies must also be marked as not cacheable.
TEST(ServeReply, ErrorBodyIsJsonWithTheMessageAndStatus) {
  struct Case {
    int status;
    std::string message;
    std::string expected;  // the message as it reads back
  } cases[] = {
      {404, "unknown version 'xx'", "unknown version 'xx'"},
      {400, "livre inconnu \xc2\xab\xc3\x89p\xc3\xaetre\xc2\xbb",
       "livre inconnu \xc2\xab\xc3\x89p\xc3\xaetre\xc2\xbb"},
      {400,
       "\xd0\xbd\xd0\xb5\xd1\x82 \"\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82\" \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe9\x81\x93",
       "\xd0\xbd\xd0\xb5\xd1\x82 \"\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82\" \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe9\x81\x93"},
      // A message quoting input cut inside a character: the stray byte becomes U+FFFD.
      {400, "unknown book '\xce\x9b\xce'", "unknown book '\xce\x9b\xef\xbf\xbd'"},
  };
  for (const Case &c : cases) {
    Reply r = serve_error(c.status, c.message);
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.cacheable);
    yyjson_doc *doc = yyjson_read(r.body.data(), r.body.size(), 0);
    ASSERT_NE(doc, nullptr) << r.body;
    yyjson_val *root = yyjson_doc_get_root(doc);
    // Exactly two members, error and status; adding another to the error body means changing this
    // count.
    EXPECT_EQ(yyjson_obj_size(root), 2u);
    EXPECT_EQ(yyjson_get_str(yyjson_obj_get(root, "error")), c.expected);
    EXPECT_EQ(yyjson_get_int(yyjson_obj_get(root, "status")), c.status);
    yyjson_doc_free(doc);
  }
}

// The limit is inclusive: kMaxResponseBytes + 1 bytes give 400, and one byte fewer gives 200. The
// body is a run of 'a', so serve_json must not insist on valid JSON.
TEST(ServeReply, OversizedResultIsRefused) {
  std::string big(kMaxResponseBytes + 1, 'a');
  EXPECT_EQ(serve_json(big.c_str()).status, 400);
  big.pop_back();
  EXPECT_EQ(serve_json(big.c_str()).status, 200);
}

// Equal bytes must give equal tags, and a change in the last byte alone must show. The quotes
// belong to the tag, which is the form serve_if_none_match is given below.
TEST(ServeReply, EtagFollowsTheBody) {
  EXPECT_EQ(serve_etag("abc", 3), serve_etag("abc", 3));
  EXPECT_NE(serve_etag("abc", 3), serve_etag("abd", 3));
  EXPECT_EQ(serve_etag("", 0).size(), 18u);  // quotes around 16 hex digits
}

// The whole field has to be well formed. A tag followed by junk or an unclosed quote is no match,
// so the matcher cannot answer as soon as it meets the right tag. "*" counts only when it stands
// alone, and a W/ prefix is ignored in the comparison.
TEST(ServeRequestHead, IfNoneMatchListsAndWeakTags) {
  const std::string tag = "\"00112233aabbccdd\"";
  struct Case {
    std::string field;
    bool match;
  } cases[] = {
      {tag, true},
      {"W/" + tag, true},
      {"  " + tag + "\t", true},
      {"\"x\", " + tag, true},
      {"\"x\",," + tag + ",", true},  // empty list elements are allowed
      {"*", true},
      {" * ", true},
      {"", false},
      {",", false},
      {"\"x\"", false},
      {"\"\"", false},
      {"00112233aabbccdd", false},  // no quotes
      {"w/" + tag, false},          // the weak mark is upper case
      {tag + " \"x", false},        // an unclosed tag spoils the list
      {tag + " junk", false},
      {"\"x\" " + tag, false},           // tags are separated by commas
      {"\"00112233 aabbccdd\"", false},  // no space inside a tag
      {"*, " + tag, false},
  };
  for (const Case &c : cases) EXPECT_EQ(serve_if_none_match(c.field, tag), c.match) << c.field;
}

}  // namespace

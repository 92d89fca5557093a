// The built-in catalogue and its JSON listing.
#include <gtest/gtest.h>

#include <string>
#include <strings.h>
#include <thread>

#include "catalogue.h"
#include "context.h"
#include "heap.h"
#include "test_helpers.h"

namespace {
// The text stops inside the second row, just after its id, so the comparison also pins the field
// order and the comma between rows.
const char kPrefix[] =
    "[{\"id\":\"kjv\",\"name\":\"King James Version (1611)\",\"lang\":\"eng\",\"verses\":36452,"
    "\"books\":80},{\"id\":\"asv\",";
const char kSuffix[] =
    "{\"id\":\"eo_esperanto\",\"name\":\"Esperanto Bible\",\"lang\":\"epo\",\"verses\":31102,"
    "\"books\":66}]";
}  // namespace

// Ids are compared without regard to case, so two that differ only in case count as duplicates.
TEST(Catalogue, HasThirtyNineRowsWithUniqueIds) {
  ASSERT_EQ(ORVO_BIBLE_VERSION_COUNT, 39);
  for (int i = 0; i < ORVO_BIBLE_VERSION_COUNT; i++) {
    const VersionInfo &r = ORVO_BIBLE_VERSIONS[i];
    ASSERT_NE(r.id, nullptr);
    ASSERT_NE(r.name, nullptr);
    ASSERT_NE(r.lang, nullptr);
    EXPECT_EQ(strlen(r.lang), 3u) << r.id;
    EXPECT_NE(r.blob, nullptr) << r.id;
    EXPECT_GE(r.blob_size, 34u) << r.id;
    for (int j = 0; j < i; j++) EXPECT_NE(strcasecmp(r.id, ORVO_BIBLE_VERSIONS[j].id), 0);
  }
  // These two ids differ just by the language prefix, so their positions are pinned to keep one
  // row from replacing the other.
  EXPECT_STREQ(ORVO_BIBLE_VERSIONS[12].id, "schlachter");
  EXPECT_STREQ(ORVO_BIBLE_VERSIONS[28].id, "de_schlachter");
}

TEST(Catalogue, ListingIsByteExact) {
  std::string json = bible_versions_json();
  EXPECT_EQ(json.size(), 3354u);
  EXPECT_EQ(json.compare(0, sizeof kPrefix - 1, kPrefix), 0) << json.substr(0, 120);
  // Without this guard a listing shorter than the suffix would make the unsigned subtraction below
  // wrap, and substr would throw instead of failing the check.
  ASSERT_GE(json.size(), sizeof kSuffix - 1);
  EXPECT_EQ(json.substr(json.size() - (sizeof kSuffix - 1)), kSuffix);
  EXPECT_NE(json.find("\"name\":\"NA28/UBS4 Greek NT\""), std::string::npos);
  EXPECT_NE(json.find("\"name\":\"Webster's Bible (1833)\""), std::string::npos);
  EXPECT_EQ(json.find_first_of("\n\t\\"), std::string::npos);  // minified, nothing escaped
}

// The equal addresses mean that a caller who wants to keep the listing must copy it before the
// next successful lookup.
TEST(Catalogue, ListingGoesToTheJsonBufferSharedWithCrossrefs) {
  test_helpers::on_fresh_thread([] {
    const char *p = bible_versions_json();
    EXPECT_EQ(p, orvo_crossrefs_json());
    EXPECT_EQ(strlen(orvo_crossrefs_json()), 3354u);
    EXPECT_STREQ(bible_last_error(), "");
  });
}

// A failed listing returns an empty string stored elsewhere, so the shared buffer keeps its
// earlier content and no error text is set.
TEST(Catalogue, ListingFailsSoftlyWhenAllocationFails) {
  test_helpers::on_fresh_thread([] {
    strcpy(ORVO_JSON_BUF, "before");
    orvo_alloc_fail_after(0);  // the document itself cannot be created
    const char *p = bible_versions_json();
    orvo_alloc_fail_after(-1);
    EXPECT_STREQ(p, "");
    EXPECT_NE(p, ORVO_JSON_BUF);
    EXPECT_STREQ(ORVO_JSON_BUF, "before");
    EXPECT_STREQ(bible_last_error(), "");
  });
}

/* The catalogue of built-in versions. */
#ifndef ORVO_CATALOGUE_H
#define ORVO_CATALOGUE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One row of the built-in catalogue. */
typedef struct VersionInfo {
  const char *id;
  const char *name;
  const char *lang;
  int32_t verses;
  int32_t books;
  const unsigned char *blob; /* the version's container */
  uint64_t blob_size;
  uint64_t payload_size; /* its inflated size, recorded when it was packed */
  uint32_t crc32;        /* libdeflate_crc32 of the whole container */
} VersionInfo;

extern const VersionInfo ORVO_BIBLE_VERSIONS[];
extern const int ORVO_BIBLE_VERSION_COUNT;

/* The row whose id equals id without regard to ASCII case, or null. */
const VersionInfo *orvo_catalogue_find(const char *id);

#ifdef __cplusplus
}
#endif

#endif /* ORVO_CATALOGUE_H */

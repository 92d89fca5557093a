/*
 * The version container, shared by the decoder and the packing tool.
 *
 * A container is a 16-byte IV followed by the AES-128-CTR encipherment
 * (under the container key, counter from the IV) of a raw DEFLATE stream.
 * The stream inflates to the payload, all numbers little-endian:
 *
 *   "BI01"  B:u16  V:u32  C:u32                       header, 14 bytes
 *   B x (book number:u16, chapters:u16)               books in slot order
 *   C x (first verse:u32, verse count:u32)            chapters in order
 *   T:u32                                             text length
 *   V x (offset:u32)                                  verse offsets into the text
 *   T bytes                                           verse texts, each NUL-terminated
 */
#ifndef ORVO_CONTAINER_H
#define ORVO_CONTAINER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORVO_CONTAINER_MAGIC "BI01"

enum {
  ORVO_CONTAINER_IV_SIZE = 16,
  /* The smallest container: the IV and the shortest DEFLATE stream of a
   * payload of 18 bytes (a header and a text length). */
  ORVO_CONTAINER_MIN_SIZE = 34,
  ORVO_PAYLOAD_MAGIC_SIZE = 4,
  ORVO_PAYLOAD_HEADER_SIZE = 14, /* magic, B, V, C */
  ORVO_PAYLOAD_MIN_SIZE = 18,    /* the header and T */
  ORVO_PAYLOAD_BOOK_SIZE = 4,
  ORVO_PAYLOAD_CHAPTER_SIZE = 8,
  /* Limits of one version. */
  ORVO_CONTAINER_MAX_BOOKS = 82,
  ORVO_CONTAINER_MAX_CHAPTERS = 200000,
  ORVO_CONTAINER_MAX_VERSES = 200000
};

/* The container key, from the ORVO_BIBLE_AES_KEY build setting (key.cpp). */
extern const uint8_t ORVO_BIBLE_AES_KEY[16];

static inline uint16_t orvo_read_le16(const unsigned char *p) {
  return (uint16_t)(p[0] | (p[1] << 8));
}

static inline uint32_t orvo_read_le32(const unsigned char *p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static inline void orvo_write_le16(unsigned char *p, uint16_t v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
}

static inline void orvo_write_le32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (unsigned char)(v >> (8 * i));
}

#ifdef __cplusplus
}
#endif

#endif /* ORVO_CONTAINER_H */

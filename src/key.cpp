// The container key, from the ORVO_BIBLE_AES_KEY build setting through a
// header generated in the build tree (never on a command line).
#include "container.h"
#include "orvo_bible_key.h"

extern "C" const uint8_t ORVO_BIBLE_AES_KEY[16] = ORVO_BIBLE_AES_KEY_INIT;

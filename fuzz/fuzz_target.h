// The entry every fuzz target defines, called by libFuzzer or by the replay
// driver (replay_main.cpp) with one input of `size` bytes at `data`.
#ifndef ORVO_FUZZ_TARGET_H
#define ORVO_FUZZ_TARGET_H

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

#endif

// The result and error accessors of the public interface.
#include "reader_context.h"
#include "once.h"
#include "orvo_bible_reader.h"

// Thin C entry points over the reader context's stored result, error and memory budget.
extern "C" const char *orvo_reader_json(void) { return reader_result(); }

extern "C" const char *orvo_reader_last_error(void) { return reader_error(); }

extern "C" int orvo_reader_last_error_code(void) { return reader_code(); }

extern "C" void orvo_reader_set_memory_budget(unsigned long long bytes) {
  // Where size_t is 32 bits, a larger budget becomes SIZE_MAX instead of losing its high bits.
  reader_budget_set(bytes > (unsigned long long)SIZE_MAX ? SIZE_MAX : (size_t)bytes);
}

extern "C" unsigned long long orvo_reader_memory_used(void) { return reader_budget_used(); }

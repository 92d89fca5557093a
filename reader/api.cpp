// The result and error accessors of the public interface.
#include "reader_context.h"
#include "orvo_bible_reader.h"

extern "C" const char *orvo_reader_json(void) { return reader_result(); }

extern "C" const char *orvo_reader_last_error(void) { return reader_error(); }

extern "C" int orvo_reader_last_error_code(void) { return reader_code(); }

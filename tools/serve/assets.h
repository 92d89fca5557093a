// Files embedded into the server at build time: the reading page (index.html,
// style.css, app.js) and the OpenAPI description (openapi.json).
#pragma once

#include <cstddef>
#include <string_view>

struct EmbeddedAsset {
  const char *name;           // base name, e.g. "app.js"
  const unsigned char *data;  // the file's bytes, followed by a NUL
  size_t size;                // without the NUL
};

// The generated table, ended by an entry whose name is NULL.
extern const EmbeddedAsset serve_embedded_assets[];

// Returns the embedded file with this base name, or NULL.
const EmbeddedAsset *serve_asset(std::string_view name);

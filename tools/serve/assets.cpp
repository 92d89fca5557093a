/*
 * Finds an embedded file by comparing its exact name along the table.
 */
#include "assets.h"

const EmbeddedAsset *serve_asset(std::string_view name) {
  for (const EmbeddedAsset *a = serve_embedded_assets; a->name; ++a)
    if (name == a->name) return a;
  return nullptr;
}

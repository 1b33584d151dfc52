#pragma once
// "Catalog.ListLegacy" and "Catalog.ReadLegacyHelp": the legacy report list
// (legacy_catalog.h) of the "appmap" folder beside the host, read once per
// process on first use, under one process-wide lock held for each call. A
// read that fails (no help file) keeps nothing: the next call reads again.
namespace kuv {

void StartCatalogMethods();

}  // namespace kuv

#pragma once
// The standard link ids: links whose commands keep naming the standard
// data-edit form. One id per line of "appmap/standard_html" beside the
// loading program.
#include <set>
#include <string>

#include "plugins/stdplugin/ansi_text_less.h"

namespace kuv {

using TStandardLinks = std::set<std::string, TAnsiTextLess>;

// Empty when the file is missing or cannot be read.
TStandardLinks ReadStandardLinks(const std::string& path);
// The loading program's list, read on first use.
const TStandardLinks& StandardLinks();

}  // namespace kuv

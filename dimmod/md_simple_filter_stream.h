#pragma once
// The byte form of a simple filter list, as reports and their callers send
// it. Layout: md_simple_filter_stream.cpp.
#include <string>
#include <string_view>

namespace kuv::MDModel {

class TMDSimpleFilterList;

std::string SimpleFiltersToBytes(const TMDSimpleFilterList& filters);
// Reads the bytes into the list; a truncated or oversized form raises and
// leaves the list as it was.
void SimpleFiltersFromBytes(TMDSimpleFilterList& filters, std::string_view bytes);

}  // namespace kuv::MDModel

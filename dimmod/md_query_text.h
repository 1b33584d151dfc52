#pragma once
// A select query written back as query text, for the server to compile
// again: its members as their callers wrote them (the compiler's own
// hidden members left out, each alias kept) and its distinct flag. The
// conditions travel as their own text (ConditionListText).
#include <string>

namespace kuv::MDModel {

class TMDQueryDef;

std::string SelectTextOf(const TMDQueryDef& query);

}  // namespace kuv::MDModel

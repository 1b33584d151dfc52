#pragma once
// A select query written back as query text, for the server to compile
// again: its members as their callers wrote them (the compiler's own
// hidden members left out, each alias kept) and its distinct flag. The
// conditions travel as their own text (ConditionListText), and so do the
// special levels a page registers ("_break", "_line").
#include <string>
#include <string_view>

namespace kuv::MDModel {

class TMDQueryDef;

std::string SelectTextOf(const TMDQueryDef& query);

// The registered special levels, a line each: the level's name, then each
// of its expressions after a tab.
std::string SpecialLevelsText(const TMDQueryDef& query);
// Registers the levels of such a text with the query. Only "_break" and
// "_line" may be given: another name raises "Nível especial inválido: "
// and the name; an expression holding a tab or a line end cannot be sent.
void AddSpecialLevels(TMDQueryDef& query, std::string_view text);

}  // namespace kuv::MDModel

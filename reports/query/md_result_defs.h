#pragma once
// The result definitions a query view asks the server for: one per member
// of the query (its name, alias, caption, display format, aggregate code,
// attribute path, type, role and flags), and, for members with a running
// function (rank, dense rank, running sum, dense running sum), a column
// computed over the result by its ranking expression from the member's
// "_aux_" column. Expressions over measures need no column of the view's
// own: the compiled query answers them.
#include <memory>
#include <string>

namespace kuv {
class TKUVCustomSymbolDefs;
class TKUVSymbolDefs;
}  // namespace kuv

namespace kuv::MDModel {

class TMDProcessor;
class TMDQueryMember;

// Definition flag bits the views set beside visible (bit 0).
constexpr uint16_t kDefHidden = 0x0004;
constexpr uint16_t kDefOrdered = 0x0100;
constexpr uint16_t kDefLevelKey = 0x0400;

// "object.attribute" of the member's attribute; empty for an expression.
std::string AttributePath(const TMDQueryMember& member);
// The member whose source text or attribute path is name (ASCII case).
TMDQueryMember* FindQueryMember(const TMDProcessor& query, const std::string& name);

// The declared definitions followed by the members' (nested queries give
// record definitions); with calcFields also the ranking columns. inPage:
// the query is one of a page's, whose merges partition the running sums.
std::unique_ptr<TKUVSymbolDefs> BuildResultDefs(TMDProcessor& query, const TKUVCustomSymbolDefs& declared,
                                                bool calcFields, bool inPage);
// Each running member's value (its argument) as a hidden member of the
// query, unless the query has it: the server answers it as a column.
void AddRunningValueMembers(TMDProcessor& query);
// "RANK(v,[breaks])" over the column v of the member's value ("_aux_m"
// without one), "DRANK(...)", "RSUM(_aux_m,[partition],[breaks])",
// "DRSUM(...)", or the member's expression for an expression function.
// Raises "Erro: Função Rank() faz referência de quebra a atributo não
// existente:" (RSum(), DRSum() likewise) and the name for an unknown break.
std::string RankingExpression(const TMDProcessor& query, const TMDQueryMember& member, bool inPage);

}  // namespace kuv::MDModel

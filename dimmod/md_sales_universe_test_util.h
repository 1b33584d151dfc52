#pragma once
// The sales universe of the compiler's tests: dimensions Cliente and
// Produto, the fact Venda with both, each read from one table named like
// the object in upper case; and a processor bound to it.
#include <string>
#include <vector>

#include "dimmod/md_attribute.h"
#include "dimmod/md_model_test_util.h"
#include "dimmod/md_processor.h"
#include "dimmod/md_relation.h"
#include "dimmod/md_relations_list.h"

namespace kuv::MDModel {

// An attribute of a one-table object and the column it reads.
struct TSalesColumn {
  std::string Attribute;
  std::string Column;
  uint8_t Type;
  int32_t Size;
};

// The tables and columns are those of the host's sample sales database.
class TSalesUniverse : public TTestUniverse {
 public:
  TSalesUniverse() {
    Cliente = &AddTableObject("Cliente", mtDim, "CLIENTE",
                              {{"Codigo", "CLIENTE", 3, 0}, {"Nome", "NOME", 1, 60}, {"Cidade", "CIDADE", 1, 40},
                               {"UF", "UF", 1, 2}},
                              "Codigo");
    Produto = &AddTableObject("Produto", mtDim, "PRODUTO",
                              {{"Codigo", "PRODUTO", 3, 0}, {"Nome", "NOME", 1, 60}, {"Categoria", "CATEGORIA", 1, 30},
                               {"Preco", "PRECO", 8, 0}},
                              "Codigo");
    Venda = &AddTableObject("Venda", mtFact, "VENDA",
                            {{"Id", "VENDA", 3, 0}, {"Data", "DATA", 9, 0}, {"Cliente", "CLIENTE", 3, 0},
                             {"Produto", "PRODUTO", 3, 0}, {"Quantidade", "QUANTIDADE", 3, 0},
                             {"Valor", "VALOR", 6, 0}, {"Situacao", "SITUACAO", 1, 20}},
                            "Id");
    Relate("Venda$Venda.Cliente", "Cliente$Cliente.Codigo", "N-1");
    Relate("Venda$Venda.Produto", "Produto$Produto.Codigo", "N-1");
  }

  TMDO& AddTableObject(const std::string& name, TMDOType type, const std::string& table,
                       const std::vector<TSalesColumn>& columns, const std::string& key,
                       const std::string& alias = "") {
    for (const TSalesColumn& column : columns) Columns[table].push_back({column.Column, column.Type, column.Size});
    TMDO& object = AddObject(alias.empty() ? name : alias, name, type);
    object.Loaded = true;
    TTablesSchema& schema = object.Tables->AddTable();
    schema.TableName = table;
    schema.Key = object.Key + "%" + table;
    for (const TSalesColumn& column : columns) {
      TMDOAttribute& attribute = object.Attributes->AddAttribute("main", column.Attribute, true);
      attribute.SetFieldName(column.Column);
      attribute.TableName = table;
      attribute.TableKey = schema.Key;
      attribute.Caption = column.Attribute;
    }
    object.MainLevel->KeyAttribute = "main." + key;
    return object;
  }

  TMDORelation& Relate(const std::string& left, const std::string& right, const std::string& cardinality) {
    TMDORelation& relation = Relations->AddRelation();
    relation.LeftEnd().Name = left;
    relation.RightEnd().Name = right;
    relation.Cardinality = cardinality;
    RegisterRelation(relation);
    return relation;
  }

  TMDO* Cliente;
  TMDO* Produto;
  TMDO* Venda;
};

// A member of the query with its expression set.
inline TMDQueryMember& AddMember(TMDProcessor& query, const std::string& text, bool fact) {
  TMDQueryMember& member = fact ? static_cast<TMDQueryMember&>(query.AddFactMember()) : query.AddDimMember();
  member.SetExpression(text);
  return member;
}

}  // namespace kuv::MDModel

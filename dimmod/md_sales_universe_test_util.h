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

class TSalesUniverse : public TTestUniverse {
 public:
  TSalesUniverse() {
    Cliente = &AddTableObject("Cliente", mtDim, "CLIENTE", {{"Codigo", 3, 0}, {"Nome", 1, 60}, {"UF", 1, 2}}, "Codigo");
    Produto = &AddTableObject("Produto", mtDim, "PRODUTO", {{"Codigo", 3, 0}, {"Descricao", 1, 60}}, "Codigo");
    Venda = &AddTableObject(
        "Venda", mtFact, "VENDA",
        {{"Id", 3, 0}, {"Cliente", 3, 0}, {"Produto", 3, 0}, {"Situacao", 1, 1}, {"Valor", 6, 0}, {"Data", 11, 0}},
        "Id");
    Relate("Venda$Venda.Cliente", "Cliente$Cliente.Codigo", "N-1");
    Relate("Venda$Venda.Produto", "Produto$Produto.Codigo", "N-1");
  }

  // An object of one table whose attributes are its columns (attribute
  // name, column name in upper case).
  TMDO& AddTableObject(const std::string& name, TMDOType type, const std::string& table,
                       const std::vector<TTestColumn>& columns, const std::string& key) {
    std::vector<TTestColumn> upper;
    for (const TTestColumn& column : columns) upper.push_back({Upper(column.Name), column.Type, column.Size});
    Columns[table] = upper;
    TMDO& object = AddObject(name, name, type);
    object.Loaded = true;
    TTablesSchema& schema = object.Tables->AddTable();
    schema.TableName = table;
    schema.Key = object.Key + "%" + table;
    for (const TTestColumn& column : columns) {
      TMDOAttribute& attribute = object.Attributes->AddAttribute("main", column.Name, true);
      attribute.SetFieldName(Upper(column.Name));
      attribute.TableName = table;
      attribute.TableKey = schema.Key;
      attribute.Caption = column.Name;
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

  static std::string Upper(std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
  }

  TMDO* Cliente;
  TMDO* Produto;
  TMDO* Venda;
};

}  // namespace kuv::MDModel

/*
 * Builds a small parent recordset whose ITENS column carries nested rows as saved text, and opens
 * a method view over it behind a data source. The constructor relies on the item definition source
 * being installed first, because both the saved text and the nested column name their type only as
 * teste.Item. Items() takes the way back, from the parent's field text to readable strings, so a
 * test can compare what was really written.
 */
#pragma once
// Tests only: orders held in memory (PEDIDO N, ITENS R of teste.Item:
// PRODUTO A 10, QUANTIDADE N, both shown), whose item type resolves while
// TOrdersInMemory lives. Order 1 has two items (Prego 10, Porca 5), order 2
// one (Parafuso 7), order 3 none.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/methodviews/method_view.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/symbol_defs.h"
#include "platform/data/data_source.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv::test {

// The saved text of teste.Item rows.
inline std::string SavedItems(const std::vector<std::pair<std::string, int>>& rows) {
  // Values are appended by position, so each pair must follow the symbol order of the item
  // definition: PRODUTO, then QUANTIDADE.
  TkuvRecordset rs;
  rs.SetDefinitionName("teste.Item");
  for (const auto& [produto, quantidade] : rows)
    rs.AppendValues(std::vector<Variant>{Variant(produto), Variant(quantidade)});
  return rs.GetAsString();
}

class TOrderItemInterfaces : public TKUVInterfaceDefsSource {
 public:
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    // The name is compared without regard to case; another name raises instead of yielding an
    // empty definition.
    if (!AnsiSameText(fullName, "teste.Item")) throw Exception("Interface " + std::string(fullName) + " not found");
    TKUVSymbolDefs defs(mode);
    defs.SetDefName("teste.Item");
    TKUVSymbolDef& product = defs.AddSymbol("PRODUTO");
    product.SetDataType('A');
    product.SetSize(10);
    product.SetCaption("Produto");
    TKUVSymbolDef& quantity = defs.AddSymbol("QUANTIDADE");
    quantity.SetDataType('N');
    quantity.SetSize(10);
    quantity.SetCaption("Quantidade");
    product.Flags = quantity.Flags = 0x01;  // visible
    defs.SetCustom(false);
    // The definitions are local to this call, so the callback has to take what it needs before it
    // returns.
    copy(defs, kCurrentFormatVersion);
  }
};

struct TOrdersInMemory {
  TOrderItemInterfaces Interfaces;
  // Members initialise in declaration order, so Interfaces exists before its address is installed,
  // and the old source is kept for the destructor.
  TKUVInterfaceDefsSource* Previous = SetInterfaceDefsSource(&Interfaces);
  TkuvMethodView Orders;
  TDataSource Source;

  TOrdersInMemory() {
    auto rs = Table({{"PEDIDO", 'N'}, {"ITENS", 'R'}},
                    {{Variant(1), Variant(SavedItems({{"Prego", 10}, {"Porca", 5}}))},
                     {Variant(2), Variant(SavedItems({{"Parafuso", 7}}))},
                     {Variant(3), Variant::Null()}});
    rs->FieldDef(1).SetTypeName("teste.Item");
    rs->FieldDef(1).SetCaption("Itens");
    for (int32_t i = 0; i < 2; ++i) rs->FieldDef(i).Flags = 0x01;  // visible
    Orders.SetClientRecordset(rs.release());
    Orders.Open();
    Source.SetDataSet(&Orders);
  }
  ~TOrdersInMemory() {
    // The body runs before the members are destroyed: the view closes while the item type still
    // resolves, and the source is put back before Interfaces dies.
    Orders.Close();
    SetInterfaceDefsSource(Previous);
  }
  // The current order's saved items, "PRODUTO:QUANTIDADE" each.
  std::vector<std::string> Items() {
    // Reads the text stored in the order, not the rows of a nested view, so item edits not yet
    // written back do not appear here.
    TkuvRecordset rs;
    rs.SetDefinitionName("teste.Item");
    rs.SetAsString(Orders.FieldByName("ITENS").AsString());
    std::vector<std::string> products = Column(rs, "PRODUTO"), quantities = Column(rs, "QUANTIDADE");
    for (size_t i = 0; i < products.size(); ++i) products[i] += ":" + quantities[i];
    return products;
  }
};

}  // namespace kuv::test

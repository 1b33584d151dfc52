#pragma once
// Tests only: a check list in a form, bound to a field of an edited method
// view held in memory (TXT A 100, NUM N, CODES R integerarray, TEXTS R
// stringarray). The record types and the simple list come from a test
// source of interfaces; a list of customers (CLIENTE N, NOME A, SIGLA A)
// held in memory serves as a transaction's rows.
#include <memory>
#include <string>
#include <vector>

#include "client/checklists/db_flat_check_list_box.h"
#include "client/methodviews/method_view.h"
#include "platform/data/data_source.h"
#include "platform/graphics/recording_dc.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv::test {

class TCheckListInterfaces : public TKUVInterfaceDefsSource {
 public:
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    struct TRecordType {
      const char* Name;
      std::vector<std::pair<const char*, char>> Fields;
    };
    static const TRecordType kRecordTypes[] = {
        {TDBFlatCheckListBox::kSimpleListType, {{"KEY", 'A'}, {"VALUE", 'A'}}},
        {"kuvsystem.internaltypes.integerarray", {{"ITEM", 'N'}}},
        {"kuvsystem.internaltypes.stringarray", {{"VALUE", 'A'}}},
    };
    for (const TRecordType& record : kRecordTypes) {
      if (!AnsiSameText(fullName, record.Name)) continue;
      TKUVSymbolDefs defs(mode);
      defs.SetDefName(record.Name);
      for (const auto& [name, type] : record.Fields) {
        defs.AddSymbol(name).SetDataType(type);
        if (type == 'A') defs.SymbolByName(name).SetSize(60);
      }
      defs.SetCustom(false);
      copy(defs, kCurrentFormatVersion);
      return;
    }
    throw Exception("Interface " + std::string(fullName) + " not found");
  }
};

class TCheckListInterfacesScope {
 public:
  TCheckListInterfacesScope() : previous_(SetInterfaceDefsSource(&source_)) {}
  ~TCheckListInterfacesScope() { SetInterfaceDefsSource(previous_); }
  TCheckListInterfacesScope(const TCheckListInterfacesScope&) = delete;
  TCheckListInterfacesScope& operator=(const TCheckListInterfacesScope&) = delete;

 private:
  TCheckListInterfaces source_;
  TKUVInterfaceDefsSource* previous_;
};

// Customers 1 Ana (AN), 2 Bia (BI), 3 Caio (CA).
inline std::unique_ptr<TkuvRecordset> Customers() {
  return Table({{"CLIENTE", 'N', 10}, {"NOME", 'A', 20}, {"SIGLA", 'A', 5}},
               {{Variant(1), Variant("Ana"), Variant("AN")},
                {Variant(2), Variant("Bia"), Variant("BI")},
                {Variant(3), Variant("Caio"), Variant("CA")}});
}

// The edited view with its one record, and the customers.
struct TCheckListData {
  TCheckListInterfacesScope interfaces;
  TkuvMethodView edited;
  TDataSource source;
  TkuvMethodView customers;

  TCheckListData() {
    auto rs = Table({{"TXT", 'A', 100}, {"NUM", 'N', 10}, {"CODES", 'R', 0}, {"TEXTS", 'R', 0}},
                    {{Variant::Null(), Variant(1), Variant::Null(), Variant::Null()}});
    rs->FieldDef(2).SetTypeName("kuvsystem.internaltypes.integerarray");
    rs->FieldDef(3).SetTypeName("kuvsystem.internaltypes.stringarray");
    edited.SetClientRecordset(rs.release());
    edited.Open();
    source.SetDataSet(&edited);
    customers.SetClientRecordset(Customers().release());
    customers.Open();
  }
};

struct TCheckListForm : TCheckListData {
  TWinControl form;
  TDBFlatCheckListBox box;

  TCheckListForm() {
    form.SetBounds(0, 0, 400, 300);
    box.SetMeasureContext(std::make_unique<TRecordingDC>());
    box.SetParent(&form);
    box.SetBounds(0, 0, 200, 150);
    form.HandleNeeded();
  }
  // The box over an inline list, bound to field.
  void InlineList(const std::string& field, const std::string& list = "list:'A','Alfa','B','Beta','C','Gama'") {
    box.LookupTrans = list;
    box.SetDataSource(&source);
    box.SetDataField(field);
    box.BindList();
  }
  // The box over the customers, bound to field.
  void CustomerList(const std::string& field) {
    box.KeyField = "CLIENTE";
    box.DisplayField = "NOME";
    box.DisplayCode = "SIGLA";
    box.SetListView(&customers);
    box.SetDataSource(&source);
    box.SetDataField(field);
    box.BindList();
    box.LoadSelection();
  }
  void Select(const std::vector<int32_t>& recNos) {
    for (int32_t recNo : recNos) {
      box.ListView()->SetRecNo(recNo);
      box.ToggleCurrentRow();
    }
  }
  // The keys of a record field's saved recordset.
  std::vector<std::string> RecordKeys(const std::string& field, const std::string& type) {
    TkuvRecordset rows;
    rows.SetDefinitionName(type);
    rows.SetAsString(edited.FieldByName(field).AsString());
    std::vector<std::string> keys;
    for (rows.First(); !rows.Eof(); rows.Next()) keys.push_back(rows.GetValueByIndex(0).ToString());
    return keys;
  }
};

}  // namespace kuv::test

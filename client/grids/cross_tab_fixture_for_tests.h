#pragma once
// Tests and benchmarks only: a record editor over the nested record GRADE
// of one order held in memory. The record type "teste.Grade" has the fields
// given, each with its cross-table role and lookup text; "teste.Pedido"
// (PEDIDO N, GRADE R, OUTRA R) holds it and a second record of type
// "teste.Outra" with fields of its own, and the simple list's type
// (KEY, VALUE) is known as well; every other interface name is unknown.
#include <memory>
#include <string>
#include <vector>

#include "client/grids/record_editor.h"
#include "client/methodviews/method_view.h"
#include "client/methodviews/record_view.h"
#include "platform/data/data_source.h"
#include "platform/text/ansi_case.h"
#include "server/common/defs/interface_defs_source.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv::test {

struct TGradeField {
  const char* Name;
  char Type;
  uint16_t Size;
  uint8_t Role;
  const char* Lookup = "";
};

class TGradeInterfaces : public TKUVInterfaceDefsSource {
 public:
  explicit TGradeInterfaces(std::vector<TGradeField> fields, std::vector<TGradeField> other = {})
      : fields_(std::move(fields)), other_(std::move(other)) {}
  void WithInterfaceDefs(std::string_view fullName, uint8_t mode, bool, const TCopyDefs& copy) override {
    TKUVSymbolDefs defs(mode);
    auto add = [&](const TGradeField& f) {
      TKUVSymbolDef& def = defs.AddSymbol(f.Name);
      def.SetDataType(f.Type);
      def.SetSize(f.Size);
      def.CubeRole = f.Role;
      def.LookupSource = f.Lookup;
      def.LookupKey = "KEY";
      def.LookupDisplay = "VALUE";
      def.Flags = 0x01;  // visible
      def.Order = static_cast<uint16_t>(defs.Count());
      return &def;
    };
    if (AnsiSameText(fullName, "teste.Grade") || AnsiSameText(fullName, "teste.Outra")) {
      defs.SetDefName(std::string(fullName));
      for (const TGradeField& f : AnsiSameText(fullName, "teste.Grade") ? fields_ : other_) add(f);
    } else if (AnsiSameText(fullName, "teste.Pedido")) {
      defs.SetDefName("teste.Pedido");
      add({"PEDIDO", 'N', 10, 0});
      add({"GRADE", 'R', 0, 0})->SetTypeName("teste.Grade");
      add({"OUTRA", 'R', 0, 0})->SetTypeName("teste.Outra");
    } else if (AnsiSameText(fullName, "kuvsystem.internaltypes.simple_list")) {
      defs.SetDefName("kuvsystem.internaltypes.simple_list");
      add({"KEY", 'A', 60, 0});
      add({"VALUE", 'A', 60, 0});
    } else {
      throw Exception("Interface " + std::string(fullName) + " not found");
    }
    defs.SetCustom(false);
    copy(defs, kCurrentFormatVersion);
  }

 private:
  std::vector<TGradeField> fields_, other_;
};

// The editor over the order's grade rows, laid out in a form of 1200 x 600.
struct TGradeEditor {
  TGradeInterfaces Interfaces;
  TKUVInterfaceDefsSource* Previous;
  TkuvMethodView Orders;
  TDataSource Source;
  TWinControl Form;
  TRecordEditor Editor;
  TGradeEditor(std::vector<TGradeField> fields, const std::vector<std::vector<Variant>>& rows,
               std::vector<TGradeField> otherFields = {}, const std::vector<std::vector<Variant>>& otherRows = {})
      : Interfaces(std::move(fields), std::move(otherFields)), Previous(SetInterfaceDefsSource(&Interfaces)) {
    auto nested = [](const char* type, const std::vector<std::vector<Variant>>& values) {
      if (values.empty()) return Variant::Null();
      TkuvRecordset records;
      records.SetDefinitionName(type);
      for (const std::vector<Variant>& row : values) records.AppendValues(row);
      return Variant(records.GetAsString());
    };
    auto rs = Table({{"PEDIDO", 'N'}, {"GRADE", 'R'}, {"OUTRA", 'R'}},
                    {{Variant(1), nested("teste.Grade", rows), nested("teste.Outra", otherRows)}});
    rs->FieldDef(1).SetTypeName("teste.Grade");
    rs->FieldDef(2).SetTypeName("teste.Outra");
    Orders.SetClientRecordset(rs.release());
    Orders.Open();
    Source.SetDataSet(&Orders);
    Form.SetBounds(0, 0, 1200, 600);
    Editor.SetParent(&Form);
    Editor.SetDataSource(&Source);
    Editor.SetFieldName("GRADE");
  }
  ~TGradeEditor() { SetInterfaceDefsSource(Previous); }
  TGradeEditor(const TGradeEditor&) = delete;
  TGradeEditor& operator=(const TGradeEditor&) = delete;
};

}  // namespace kuv::test

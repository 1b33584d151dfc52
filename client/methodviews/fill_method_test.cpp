#include "client/methodviews/fill_method.h"

#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

std::vector<std::string> Rows(TDataSet& view) {
  std::vector<std::string> rows;
  for (view.First(); !view.Eof(); view.Next())
    rows.push_back(view.FieldByName("CLIENTE").AsString() + ":" + view.FieldByName("NOME").AsString());
  return rows;
}

TEST(FillMethod, CopiesFieldsByNameAndSkipsRepeatedDuplicateKeys) {
  TkuvMethodView source;
  source.SetClientRecordset(test::Table({{"NOME", 'A', 10}, {"CLIENTE", 'N', 10}, {"UF", 'A', 2}},
                                        {{Variant("Ana"), Variant(1), Variant("SP")},
                                         {Variant("Bia"), Variant(2), Variant("RJ")},
                                         {Variant("Ana de novo"), Variant(1), Variant("SP")},
                                         {Variant("Caio"), Variant(3), Variant("MG")}})
                                .release());
  source.Open();
  auto targetRows = test::Table({{"CLIENTE", 'N', 10}, {"NOME", 'A', 20}}, {{Variant(3), Variant("antes")}});
  targetRows->FieldDef(0).Flags = 0x41;  // visible, duplicate key
  targetRows->FieldDef(1).Flags = 0x01;
  TkuvMethodView target;
  target.SetClientRecordset(targetRows.release());
  target.Open();

  EXPECT_EQ(TFillMethod::Fill(source, target, false), 2);
  EXPECT_EQ(Rows(target), (std::vector<std::string>{"3:antes", "1:Ana", "2:Bia"}));
  EXPECT_EQ(TFillMethod::Fill(source, target, true), 3);  // emptied first: only the repeat of 1 goes
  EXPECT_EQ(Rows(target), (std::vector<std::string>{"1:Ana", "2:Bia", "3:Caio"}));
}

}  // namespace
}  // namespace kuv

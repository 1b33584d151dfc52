// The renderer's record views over a dynamic master, whose rows carry their
// nested records saved with definitions of their own.
#include "reports/rendering/md_record_view.h"

#include <gtest/gtest.h>

#include "client/methodviews/method_view.h"
#include "server/common/recordops/recordops_test_util.h"

namespace kuv::Reports {
namespace {

// A row's points, saved with their definitions: the month and a value field of that name.
Variant Points(const char* value, const std::vector<std::vector<Variant>>& points) {
  return Variant(test::Table({{"MES", 'N'}, {value, 'N'}}, points)->SaveToString());
}

// Rows 1, 2 and 4 save their points by one set of definitions, row 3 by
// another: each row's points are read by its own, after a row whose
// definitions the view read already too.
TEST(MDRecordView, EachRowReadsItsRecordsByItsOwnDefinitions) {
  const std::vector<std::vector<Variant>> rows = {
      {Variant(1), Points("VALOR", {{Variant(1), Variant(10)}})},
      {Variant(2), Points("VALOR", {{Variant(1), Variant(20)}, {Variant(2), Variant(30)}})},
      {Variant(3), Points("TOTAL", {{Variant(5), Variant(40)}})},
      {Variant(4), Points("VALOR", {{Variant(6), Variant(50)}})}};
  const struct {
    const char* Value;
    test::Texts Points;
  } expected[] = {{"VALOR", {"1 10"}}, {"VALOR", {"1 20", "2 30"}}, {"TOTAL", {"5 40"}}, {"VALOR", {"6 50"}}};
  TkuvMethodView master;
  master.SetDynamic(true);
  master.SetClientRecordset(test::Table({{"CLIENTE", 'N'}, {"PONTOS", 'R'}}, rows).release());
  master.Open();
  TDataSource source;
  source.SetDataSet(&master);
  TMDRecordView view;
  view.SetDataSource(&source);
  view.SetFieldName("PONTOS");
  view.Open();
  for (const auto& row : expected) {
    ASSERT_FALSE(master.Eof());
    TkuvRecordset& points = *view.GetResultRecordset();
    EXPECT_EQ(points.FieldIndex(row.Value == std::string("VALOR") ? "TOTAL" : "VALOR"), -1) << row.Value;
    EXPECT_EQ(test::Rows(points, {"MES", row.Value}), row.Points) << row.Value;
    master.Next();
  }
}

}  // namespace
}  // namespace kuv::Reports

// The key of an attribute's table, whether the attribute names the table by
// name (objects built in code) or by key (object files name it "obj$obj%T").
#include "dimmod/md_references.h"

#include <gtest/gtest.h>

#include "dimmod/md_attribute.h"
#include "dimmod/md_model_test_util.h"

namespace kuv::MDModel {
namespace {

TEST(AttributeTableKeyTest, TableNamedByNameOrByKey) {
  TTestUniverse universe;
  TMDO& venda = universe.AddObject("venda", "venda", mtFact, {"valor", "data"});
  TMDOAttribute& byName = venda.Attributes->Item(0);
  byName.TableName = "VENDA";
  TMDOAttribute& byKey = venda.Attributes->Item(1);
  byKey.TableName = venda.Key + "%VENDA";
  EXPECT_EQ(AttributeTableKey(byName), venda.Key + "%VENDA");
  EXPECT_EQ(AttributeTableKey(byKey), venda.Key + "%VENDA");
  byKey.TableKey = "other$other%T";
  EXPECT_EQ(AttributeTableKey(byKey), "other$other%T");
}

}  // namespace
}  // namespace kuv::MDModel

// The serialization table lists: one entry per name whatever its case,
// items in name order, never missing.
#include "dimmod/md_serialize_tables.h"

#include <gtest/gtest.h>

namespace kuv::MDModel {
namespace {

TEST(SerializeTablesTest, OneEntryPerNameInNameOrder) {
  TSerializeTblsList list;
  TSerializeTbls& venda = list.Table("Venda");
  venda.Key = "VENDA";
  list.Table("cliente");
  EXPECT_EQ(&list.Table("VENDA"), &venda);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"cliente", "Venda"}));
  EXPECT_EQ(list.Items(1).Key, "VENDA");

  TSerializeField& valor = venda.Field("VALOR");
  valor.Value = ":VALOR";
  venda.Field("data");
  venda.Field("Cliente");
  EXPECT_EQ(&venda.Field("valor"), &valor);
  ASSERT_EQ(venda.FieldCount(), 3);
  EXPECT_EQ(venda.Fields(0).Name, "Cliente");
  EXPECT_EQ(venda.Fields(1).Name, "data");
  EXPECT_EQ(venda.Fields(2).Value, ":VALOR");
}

}  // namespace
}  // namespace kuv::MDModel

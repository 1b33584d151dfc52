#include "client/methodinput/row_key.h"

#include <gtest/gtest.h>

#include <vector>

#include "server/common/defs/symbol_defs.h"
#include "server/common/recordset/recordset.h"

namespace kuv {
namespace {

struct TKeyField {
  const char* Name;
  char Type;
  uint16_t Size;
};

// One row of the fields with the values.
std::unique_ptr<TkuvRecordset> OneRow(std::initializer_list<TKeyField> fields, std::vector<Variant> values) {
  auto defs = std::make_unique<TKUVSymbolDefs>();
  for (const TKeyField& field : fields) {
    TKUVSymbolDef& def = defs->AddSymbol(field.Name);
    def.SetDataType(field.Type);
    def.SetSize(field.Size);
  }
  auto rows = std::make_unique<TkuvRecordset>();
  rows->SetFieldDefs(std::move(defs));
  rows->AppendValues(values);
  rows->First();
  return rows;
}

TEST(RowKeyTest, IsTheUnsignedRegisterOverTheSizedNonNullFields) {
  // "abc" is stored with its NUL: the register of "abc\0", no final complement.
  EXPECT_EQ(RowKey(*OneRow({{"NOME", 'A', 10}}, {Variant("abc")})), "1487050671");
  // A null field and a field without a size add nothing.
  EXPECT_EQ(RowKey(*OneRow({{"NOME", 'A', 10}, {"VAZIO", 'A', 10}, {"OBS", 'A', 0}},
                           {Variant("abc"), Variant::Null(), Variant("texto longo")})),
            "1487050671");
  // Nothing to feed: the register's start, unsigned.
  EXPECT_EQ(RowKey(*OneRow({{"VAZIO", 'A', 10}}, {Variant::Null()})), "4294967295");
}

TEST(RowKeyTest, RowsWithTheSameSizedBytesShareAKey) {
  auto rows = OneRow({{"NOME", 'A', 10}, {"OBS", 'A', 0}}, {Variant("abc"), Variant("um")});
  rows->AppendValues(std::vector<Variant>{Variant("abc"), Variant("dois")});
  rows->AppendValues(std::vector<Variant>{Variant("abd"), Variant("um")});
  std::vector<std::string> keys;
  for (rows->First(); !rows->Eof(); rows->Next()) keys.push_back(RowKey(*rows));
  EXPECT_EQ(keys[0], keys[1]);
  EXPECT_NE(keys[0], keys[2]);
}

}  // namespace
}  // namespace kuv

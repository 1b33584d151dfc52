// Damaged recordset streams: valid streams are truncated, bit-flipped and
// given forged lengths, then loaded, opened in place and read through. Each
// must raise the system's errors or load other values: never crash, read out
// of bounds (the sanitizers watch) or take a large block of memory (the
// program is linked with the allocation ceiling of the fuzz loops).
#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "platform/values/date_time.h"
#include "server/common/recordset/recordset.h"
#include "server/common/recordset/recordset_data.h"
#include "server/common/recordset/recordset_test_util.h"

namespace kuv {
namespace {

using test::MakeRecordset;

constexpr int kMutationsPerStream = 700;
constexpr int32_t kRowsRead = 40;
constexpr int kNestedDepth = 3;

std::unique_ptr<TkuvRecordset> Sample() {
  auto child = MakeRecordset({{"CODE", 'N'}, {"LABEL", 'A', 8}});
  for (int i = 0; i < 3; ++i) child->AppendValues(std::vector<Variant>{i, "label"});
  auto recordset = MakeRecordset({{"ID", 'N'}, {"PRICE", 'N', 12, 2}, {"WHEN", 'H'}, {"DAY", 'D'}, {"AT", 'T'},
                                  {"OK", 'B'}, {"CASH", 'M'}, {"NAME", 'A', 12}, {"NOTE", 'A'}, {"DOC", 'I'},
                                  {"ITEMS", 'R'}});
  recordset->Tags().SetTag("DATASOURCE", "QUILLOMAR");
  for (int i = 0; i < 4; ++i) {
    Variant items = i == 2 ? Variant() : Variant(IntfPtr<IkuvData>(new TkuvRecordsetData(*child)));
    recordset->AppendValues(std::vector<Variant>{i, 1.5 * i, Variant::FromDate(40000.25 + i), Variant::FromDate(40000.0),
                                                 Variant::FromDate(0.75), i % 2 == 0, 2.5, "name", std::string(300, 'n'),
                                                 std::string("\0\1\2", 3), items});
  }
  return recordset;
}

// Reads every value it can; the errors of damaged data are expected.
void ReadThrough(TkuvRecordset& recordset, int depth) {
  try {
    recordset.DataChecksum();
    for (int32_t row = 0; row < std::min(recordset.RecordCount(), kRowsRead); ++row) {
      recordset.GoTo(row);
      for (int32_t i = 0; i < recordset.FieldCount(); ++i) {
        try {
          recordset.GetValueByIndex(i).ToString();
          if (depth < kNestedDepth && recordset.FieldDef(i).DataType() == 'R') {
            ReadThrough(*recordset.GetNestedRecordset(recordset.FieldDef(i).Name()), depth + 1);
          }
        } catch (const Exception&) {
        }
      }
    }
    TMemoryStream saved;
    recordset.SaveToStream(saved, 0x11);
  } catch (const Exception&) {
  }
}

void EditThrough(TkuvRecordset& recordset) {
  try {
    recordset.First();
    recordset.SetValueByIndex(0, 99);
    recordset.Update();
    recordset.Last();
    recordset.Delete();
  } catch (const Exception&) {
  }
}

TEST(RecordsetFuzz, DamagedStreamsRaiseOrLoadOtherValues) {
  std::unique_ptr<TkuvRecordset> sample = Sample();
  struct TBase {
    std::string Bytes;
    bool SchemaInCode;
  };
  // The last base is hostile already: a record and its field claim 2 GB.
  const TBase bases[] = {{test::Saved(*sample, 0x11), false}, {test::Saved(*sample, 0x05), false},
                         {test::Saved(*sample, 0x00), true}, {test::Saved(*sample, 0x40), true},
                         {test::OversizedRecordStream(), false}};
  std::mt19937 random(20240229);
  int loaded = 0;
  int refused = 0;
  for (const TBase& base : bases) {
    for (int n = 0; n < kMutationsPerStream; ++n) {
      std::string damaged = n == 0 ? base.Bytes : test::MutateBytes(base.Bytes, random);
      auto recordset = base.SchemaInCode ? Sample() : std::make_unique<TkuvRecordset>();
      try {
        test::Load(*recordset, damaged, !base.SchemaInCode);
        ++loaded;
        ReadThrough(*recordset, 0);
        EditThrough(*recordset);
      } catch (const Exception&) {
        ++refused;
        EXPECT_EQ(recordset->RecordCount(), 0) << "a refused stream leaves the recordset cleared";
      }
      TMemoryStream source(damaged);
      try {
        std::unique_ptr<TkuvRecordset> opened = TkuvRecordset::CreateFromStream(source);
        ReadThrough(*opened, 0);
      } catch (const Exception&) {
      }
    }
  }
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace kuv

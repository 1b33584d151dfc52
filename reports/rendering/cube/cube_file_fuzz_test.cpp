// Damaged cube data files and hostile fact expressions: each reads or
// raises kuv::Exception, never crashes, reads out of bounds or
// over-allocates. The damage is done to the inflated payload (then
// compressed again), where the counts and lengths lie, and to the
// compressed bytes.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/byte_mutations_for_tests.h"
#include "platform/core/exception.h"
#include "reports/rendering/cube/cube_data_file.h"
#include "reports/rendering/cube/cube_fact_expression.h"
#include "reports/rendering/cube/kuv_cube_control.h"
#include "reports/rendering/cube/kuv_recordset_x.h"
#include "server/common/recordops/recordops_test_util.h"
#include "server/common/streams/zlib_chunk.h"

namespace kuv::Reports {
namespace {

std::string ValidFile() {
  auto sales = test::Table({{"UF", 'A', 13}, {"V", 'N', 8, 2}}, {{"00000000001SP", 1.5}, {"00000000002RJ", 2.0}});
  IntfPtr<TkuvRecordsetX> rowset(NewCOMObject<TkuvRecordsetX>(sales.get()));
  TkuvCubeControl control;
  control.AddDimension("UF", "UF", 1, kPlaceRows).Options = kDimOptionMapped;
  control.AddField("V", "V");
  control.AddFact("_V", "V", kAggregateSum);
  control.AddCalculatedFact("V2", "if(($level>=$level@UF),_V,abort(1))");
  control.FactView("V2").Rule = {"non_leaf", "V2", 1, 1, -1};
  control.AddCellStyle("non_leaf").BackgroundColor = 0xF0F0F0;
  control.LoadFromRecordset(*rowset);
  return control.SaveToBytes();
}

void Read(const std::string& bytes) {
  try {
    ReadCubeData(bytes);
  } catch (const Exception&) {
  }
}

TEST(CubeFileFuzz, DamagedFilesReadOrRaise) {
  const std::string file = ValidFile();
  const std::string payload = ZlibDecompress(file, 0, 1 << 20);
  ASSERT_EQ(ReadCubeData(file).Rows->RecordCount(), 2) << "the undamaged file must read whole";
  std::mt19937 random(80);
  for (int i = 0; i < 2000; ++i) {
    Read(ZlibCompress(test::MutateBytes(payload, random)));
    Read(test::MutateBytes(file, random));
  }
}

TEST(CubeFileFuzz, HostileExpressionsAreAcceptedOrRefused) {
  const std::string seeds[] = {"if(($level>=$level@UF) && ($level>=$level@MES),CUBE_X,0)",
                               "if(IsLeaf(),_VALOR,abort(1))", "RANKDOWN(VALOR)", "(A) / (B) * 100 - -C + 2.5",
                               "if(A == 0, 'zero', B)"};
  std::mt19937 random(81);
  for (int i = 0; i < 4000; ++i) {
    try {
      CheckFactExpression(test::MutateBytes(seeds[i % std::size(seeds)], random));
    } catch (const Exception&) {
    }
  }
}

}  // namespace
}  // namespace kuv::Reports

#include "server/common/recordops/index_streams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/exception.h"
#include "server/common/recordops/recordops_test_util.h"
#include "server/common/recordops/recordset_sort.h"

namespace kuv {
namespace {

std::unique_ptr<TkuvRecordset> Numbered(int32_t count) {
  std::unique_ptr<TkuvRecordset> recordset = test::MakeRecordset({{"N", 'N', 8}});
  std::vector<Variant> row(1);
  for (int32_t i = 0; i < count; ++i) {
    row[0] = i;
    recordset->AppendValues(row);
  }
  return recordset;
}

std::string StoredEntries(TkuvRecordset& recordset, int64_t position, int64_t n) {
  std::string bytes(static_cast<size_t>(n * TIndexEntryReader::kEntryBytes), '\0');
  recordset.Index().SetPosition(position * TIndexEntryReader::kEntryBytes);
  recordset.Index().ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

// Entries are read where the index window holds them or copied, whatever
// holds the index: a small file read in blocks, a mapped file, or memory
// (the index a sort leaves). Spans within a block and across blocks give the stored
// bytes, and stay valid while the recordset reads its own entries elsewhere.
TEST(IndexEntryReader, GivesTheStoredEntriesWhereverTheIndexLies) {
  constexpr int64_t kBlock = TIndexEntryReader::kBlockEntries;
  struct TCase {
    const char* Name;
    int32_t Records;
    bool Sorted;
    bool Mapped;
  } cases[] = {{"blocks of a small file", 3 * kBlock, false, false},
               {"a mapped file", 20 * kBlock, false, true},
               {"memory", 3 * kBlock, true, false}};
  for (const TCase& c : cases) {
    std::unique_ptr<TkuvRecordset> recordset = Numbered(c.Records);
    if (c.Sorted) Sort(*recordset, {"N DESC"}, false);
    // The recordset reads its own entries through the window when a record is shown.
    auto show = [&](int64_t position) {
      recordset->GoTo(static_cast<int32_t>(position));
      return recordset->GetValueByIndex(0).ToInt();
    };
    // Written to its file and shown once: a large index is mapped from then on.
    recordset->Index().Flush();
    show(0);
    struct TSpan {
      int64_t Position;
      int64_t Count;
    } spans[] = {{0, 1}, {5, 64}, {kBlock - 2, 4}, {kBlock + 8, kBlock}, {c.Records - 3, 3}};
    TIndexEntryReader entries(*recordset);
    for (const TSpan& span : spans) {
      const uint8_t* read = entries.Entries(span.Position, span.Count);
      std::string expected = StoredEntries(*recordset, span.Position, span.Count);
      show(c.Records - 1 - span.Position);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(read), expected.size()), expected)
          << c.Name << ", " << span.Position << " + " << span.Count;
    }
    EXPECT_EQ(recordset->IndexWindow().Mapped(), c.Mapped) << c.Name;
    EXPECT_EQ(dynamic_cast<TMemoryStream*>(&recordset->Index().Inner()) != nullptr, c.Sorted) << c.Name;
  }
}

TEST(IndexEntryReader, RaisesForEntriesPastTheIndex) {
  std::unique_ptr<TkuvRecordset> recordset = Numbered(10);
  TIndexEntryReader entries(*recordset);
  EXPECT_NO_THROW(entries.Entries(8, 2));
  EXPECT_THROW(entries.Entries(9, 2), Exception);
}

}  // namespace
}  // namespace kuv

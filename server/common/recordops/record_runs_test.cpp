#include "server/common/recordops/record_runs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "server/common/recordops/recordops_test_util.h"

namespace kuv {
namespace {

// A recordset whose data lies in a file large enough to be mapped, its
// last records still in the buffered stream's hands (not yet in the file).
std::unique_ptr<TkuvRecordset> Mapped() {
  std::unique_ptr<TkuvRecordset> recordset = test::MakeRecordset({{"N", 'N', 8}, {"D", 'N', 8, 2}});
  std::vector<Variant> row(2);
  auto append = [&](int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
      row = {i, i / 4.0};
      recordset->AppendValues(row);
    }
  };
  append(0, 150000);
  recordset->Data().Flush();
  recordset->GoTo(0);  // shown once: the window maps the file
  recordset->GetValueByIndex(0);
  append(150000, 150100);
  return recordset;
}

std::string Stored(TkuvRecordset& recordset, int64_t from, int64_t n) {
  std::string bytes(static_cast<size_t>(n), '\0');
  recordset.Data().SetPosition(from);
  recordset.Data().ReadBuffer(bytes.data(), n);
  return bytes;
}

// Whether the pass keeps to the map or reads the data into its own buffer
// (once pages answer slowly), every span gives the stored bytes: spans
// across the buffer's end, the unwritten tail, a span taken again further
// back, and nothing past the end.
TEST(RecordRuns, GivesTheStoredBytesFromTheMapOrRead) {
  for (auto slowPage : {std::chrono::nanoseconds(0), std::chrono::nanoseconds(std::chrono::hours(1))}) {
    std::unique_ptr<TkuvRecordset> recordset = Mapped();
    const int64_t size = recordset->Data().GetSize();
    ASSERT_TRUE(recordset->DataWindow().Mapped());
    struct TSpan {
      int64_t From;
      int64_t Count;
    } spans[] = {{0, 10},      {100, 4000},        {(256 << 10) - 7, 20}, {(256 << 10) + 13, 300 << 10},
                 {2 << 20, 1}, {size - 2000, 2000}, {5000, 64},          {size - 1, 1}};
    // Copied as they come (each is valid until the next), compared once
    // all are taken: reading the stored bytes writes the tail to the file.
    TRecordRuns runs(*recordset, slowPage);
    std::vector<std::string> taken;
    for (const TSpan& span : spans) {
      const uint8_t* bytes = runs.At(span.From, span.Count);
      ASSERT_NE(bytes, nullptr) << span.From;
      taken.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<size_t>(span.Count));
    }
    EXPECT_EQ(runs.At(size - 10, 11), nullptr) << slowPage.count();
    for (size_t i = 0; i < taken.size(); ++i) {
      EXPECT_EQ(taken[i], Stored(*recordset, spans[i].From, spans[i].Count))
          << slowPage.count() << " ns: " << spans[i].From << " + " << spans[i].Count;
    }
  }
}

}  // namespace
}  // namespace kuv

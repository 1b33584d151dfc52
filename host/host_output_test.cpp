#include "host/host_output.h"

#include <gtest/gtest.h>

#include "host/answer_rows.h"
#include "host/script/script_rows.h"
#include "platform/core/stream.h"
#include "server/common/recordset/recordset.h"

using namespace kuv;

namespace {

std::vector<std::string> Column(const THostOutput& out, size_t at) {
  std::vector<std::string> texts;
  for (const THostValues& row : out.Rows()) texts.push_back(row.size() > at ? row[at].second.ToString() : "-");
  return texts;
}

// Rows written after the field was named keep the order given by the sort;
// a row without the field sorts first, equal values keep their order.
TEST(HostOutput, RowsWrittenSortsTheAnswerByTheFieldItNames) {
  IntfPtr<THostOutput> out(new THostOutput);
  for (auto [caption, name] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Produto", "p"}, {"Cliente", "c1"}, {nullptr, "x"}, {"Cliente", "c2"}, {"Banco", "b"}}) {
    out->NewRow();
    out->SetValue("NAME", Variant(name));
    if (caption) out->SetValue("CAPTION", Variant(caption));
  }
  out->RowsWritten("caption");
  EXPECT_EQ(Column(*out, 0), (std::vector<std::string>{"x", "b", "c1", "c2", "p"}));
  // Numbers sort as numbers, not as their texts.
  IntfPtr<THostOutput> numbers(new THostOutput);
  for (int n : {10, 9, 100}) {
    numbers->NewRow();
    numbers->SetValue("N", Variant(n));
  }
  numbers->RowsWritten("N");
  EXPECT_EQ(Column(*numbers, 0), (std::vector<std::string>{"9", "10", "100"}));
}

// The answer's rows become one rowset: a value of megabytes with NULs (a
// report's pages) comes back whole beside the fields written after it, a
// field missing from a row is null there, and a row left empty is dropped.
// Taken, the rows are the same and the output keeps none of the values.
TEST(HostOutput, ResultRowsCarryEveryValueWholeAndDropEmptyRows) {
  std::string pages(size_t{3} << 20, 'p');
  pages[7] = '\0';
  pages.back() = 'q';
  for (bool take : {false, true}) {
    IntfPtr<THostOutput> out(new THostOutput);
    out->NewRow();
    out->NewRow();
    out->SetValue("DATA", Variant(pages));
    out->SetValue("FORMAT", Variant("gmprint"));
    out->SetValue("PAGES", Variant(3));
    out->NewRow();
    out->SetValue("FORMAT", Variant("pdf"));
    out->SetValue("PAGES", Variant(12));
    TScriptRows answer = RowsOfData((take ? out->TakeResultRows() : out->ResultRows()).get());
    TkuvRecordset& rows = answer->Recordset();
    ASSERT_EQ(rows.RecordCount(), 2) << take;
    rows.First();
    EXPECT_TRUE(rows.GetValue("DATA").ToString() == pages) << "the pages came back changed";
    EXPECT_EQ(rows.GetValue("FORMAT").ToString(), "gmprint");
    EXPECT_EQ(rows.GetValue("PAGES").ToInt(), 3);
    rows.Next();
    EXPECT_TRUE(rows.IsNull(rows.FieldIndex("DATA")));
    EXPECT_EQ(rows.GetValue("FORMAT").ToString(), "pdf");
    EXPECT_EQ(rows.GetValue("PAGES").ToInt(), 12);
    EXPECT_EQ(Column(*out, 0), (take ? std::vector<std::string>{"", ""} : std::vector<std::string>{pages, "pdf"}));
  }
}

}  // namespace

namespace {

IntfPtr<THostOutput> OutputOf(const std::vector<THostValues>& rows) {
  IntfPtr<THostOutput> out(new THostOutput);
  for (const THostValues& row : rows) {
    out->NewRow();
    for (const auto& [name, value] : row) out->SetValue(name, value);
  }
  return out;
}

std::string Saved(TkuvRecordset& rows, uint8_t flags) {
  TMemoryStream saved;
  rows.SaveToStream(saved, flags);
  return saved.ToString();
}

}  // namespace

// A served call's rows are written into its thread's spare recordset when the
// last answer had the same fields: saved, they are byte for byte the rows the
// output gives of its own, in one call after another.
TEST(HostOutput, AnswerRowsInASpareSaveAsTheOutputsOwnRows) {
  const std::vector<THostValues> rows1{{{"NOW", Variant(45000.5)}}};
  const std::vector<THostValues> rows2{{{"NOW", Variant(45001.25)}}};
  const std::vector<THostValues> twoRows{{{"NOW", Variant(1.5)}}, {{"NOW", Variant(2.5)}, {"NOTE", Variant("b")}}};
  const std::vector<THostValues> text{{{"NOW", Variant("texto")}}};
  const std::vector<std::vector<THostValues>> calls{rows1, rows2, twoRows, twoRows, text, rows1, {}};
  constexpr uint8_t kAnswerFlags = TkuvRecordset::kFlagDefinitions | TkuvRecordset::kFlagNoLayoutEffect;
  TkuvRecordset* previous = nullptr;
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    IntfPtr<THostOutput> out = OutputOf(calls[i]);
    TAnswerRows answer(*out);
    IntfPtr<IkuvData> own = out->ResultRows();
    if (!own) {
      EXPECT_EQ(answer.Recordset(), nullptr);
      continue;
    }
    ASSERT_NE(answer.Recordset(), nullptr);
    TkuvRecordset& ownRows = RowsOfData(own.get())->Recordset();
    EXPECT_EQ(Saved(*answer.Recordset(), kAnswerFlags), Saved(ownRows, kAnswerFlags));
    EXPECT_EQ(answer.Recordset()->SaveToString(), ownRows.SaveToString());
    // The second of two calls with the same fields takes the first's recordset.
    if (i == 1 || i == 3) {
      EXPECT_EQ(answer.Recordset(), previous);
    }
    previous = answer.Recordset();
  }
}

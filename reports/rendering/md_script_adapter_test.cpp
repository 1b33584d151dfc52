/*
 * Covers three separate pieces: where the script adapter takes a condition's result from, how the
 * HTML canvas turns its drawing canvas's measures into pixels at 96 to the inch, and which data
 * sets have a view path. The adapter tests share one record whose columns contradict the condition
 * texts, so each outcome shows which source was used. The canvas tests compare the bridge with the
 * canvas beneath it, and one also with a screen canvas.
 */
#include "reports/rendering/md_script_adapter.h"

#include <gtest/gtest.h>

#include "client/ui/reference_picture_for_tests.h"
#include "platform/graphics/cairo_dc.h"
#include "reports/query/md_page_sub_dataset.h"
#include "reports/rendering/md_html_renderer_canvas.h"
#include "reports/rendering/md_record_view.h"
#include "reports/rendering/md_render_fixture_for_tests.h"

namespace kuv::Reports {
namespace {

// A namespace-level constant is initialised before the tests run, so the fonts are fixed before
// anything is measured.
const bool kAdapterFontsPinned = test::PinTestFonts();

class ScriptAdapter : public ::testing::Test {
 protected:
  // One record: the item's value 5, the query's column for the condition
  // (0), and per cross value the results 1, 0 and 1.
  ScriptAdapter()
      : view_(Testing::MakeView(Testing::MakeRecordset(
            {{"VALOR", 'N', 10, 0}, {"COND1", 'N', 1, 0}, {"array_COND2", 'A', 40, 0}},
            {{Variant(5), Variant(0), Variant(R"("1","0","1")")}}))),
        adapter_(CreateScriptAdapter(parser_, *view_)) {}

  bool Decide(const std::string& condition, const std::string& resultField, const char* valueField = "VALOR") {
    Variant result;
    adapter_->EvaluateCondition(condition, valueField, result, resultField);
    // Results arrive as a number from a column or as text from a list; converting to a number lets
    // one test serve both.
    return result.ToDouble() != 0;
  }

  // The adapter keeps references to the parser and the view, so both are declared before it: they
  // exist when it is built and are destroyed after it.
  TExprParser parser_;
  std::unique_ptr<TkuvMethodView> view_;
  IntfPtr<IScriptAdapter> adapter_;
};

TEST_F(ScriptAdapter, PrefersTheQueryColumnOverTheConditionText) {
  EXPECT_FALSE(Decide("value > 1", "COND1")) << "the column says 0 though the text holds";
  EXPECT_TRUE(Decide("value > 1", "")) << "no column: evaluated with the item's value";
  // No column is called NAO_HA, so the text decides, and 5 > 9 is false.
  EXPECT_FALSE(Decide("value > 9", "NAO_HA"));
}

TEST_F(ScriptAdapter, CrossValuesReadTheirResultByPosition) {
  // Positions count from zero: index 2 reads the last "1" although 5 > 9 is false, and index 1
  // reads "0" although 5 > 1 holds.
  adapter_->SetArrayIndex(2);
  EXPECT_TRUE(Decide("value > 9", "COND2"));
  adapter_->SetArrayIndex(1);
  EXPECT_FALSE(Decide("value > 1", "COND2"));
  adapter_->SetArrayIndex(-1);
  // Only array_COND2 exists, not a plain COND2, so the condition's text is what gets evaluated.
  EXPECT_TRUE(Decide("value > 1", "COND2")) << "outside cross values the per-value field is not read";
}

TEST_F(ScriptAdapter, ErrorsPropagate) {
  EXPECT_THROW(Decide("value > 1", "", "NAO_HA"), Exception) << "a missing value field";
  try {
    Decide("value >", "");
    FAIL();
  } catch (const Exception& e) {
    // rfind from position 0 can match only at the start, which makes this a prefix test; the rest
    // of the message is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Esperado", 0), 0u) << e.what();
  }
  Variant value;
  // Set on the parser behind the adapter's back. If it survived, "value + 1" would give 4 and not
  // raise.
  parser_.SetVariable("value", Variant(3));
  EXPECT_THROW(adapter_->Evaluate("value + 1", value), Exception) << "the variables are cleared first";
  adapter_->Evaluate("2 + 3", value);
  EXPECT_EQ(value.ToString(), "5");
}

TEST(HTMLRendererCanvas, MeasuresInScreenPixelsWidthFirst) {
  TGmPageList list;
  list.NewPage();
  THTMLRendererCanvas bridge(list.Canvas());
  TCanvasFont font = list.Canvas().Font;
  font.Points = 20;
  bridge.SetFont(font);
  EXPECT_EQ(list.Canvas().Font.Points, 20);
  bridge.GetFont().Bold = true;
  EXPECT_TRUE(list.Canvas().Font.Bold) << "the canvas font itself";
  TPoint size;
  bridge.TextExtent("Largura", size);
  // The canvas reports height in X and width in Y; the bridge swaps them, hence the crossed
  // comparisons below.
  TGmValueSize& extent = list.Canvas().TextExtent("Largura");
  // At least, not equal: the bridge may take the wider width that the screen's rounded advances
  // give.
  EXPECT_GE(size.X, std::lround(double(extent.Y.AsInches()) * 96));
  EXPECT_EQ(size.Y, std::lround(double(extent.X.AsInches()) * 96));
  EXPECT_GT(size.X, 2 * size.Y);
  TTextMetric metrics;
  bridge.GetTextMetrics(metrics);
  EXPECT_GT(metrics.tmHeight, metrics.tmAscent);
  EXPECT_NEAR(metrics.tmHeight, size.Y, 3);
  EXPECT_EQ(list.Canvas().Font.PixelsPerInch, font.PixelsPerInch) << "the canvas font is left as it was";
  bridge.TextOut(96, 48, "Ol\xE1");
  auto& text = dynamic_cast<TGmTextObject&>(*list.Canvas().LastObject);
  EXPECT_EQ(text.Text(), "Ol\xE1");
  // At 96 pixels to the inch, 96 across is 1.0 inch and 48 down is 0.5.
  EXPECT_NEAR(double(text.Bounds().Left), 1.0, 1e-9);
  EXPECT_NEAR(double(text.Bounds().Top), 0.5, 1e-9);
}

// At 8 points the screen rounds this face's advances up to whole pixels:
// a line laid out by the face's exact widths runs past its box where it is
// drawn, so a text is as wide as the wider of the two.
TEST(HTMLRendererCanvas, ATextIsAsWideAsTheScreenDrawsIt) {
  TGmPageList list;
  list.NewPage();
  THTMLRendererCanvas bridge(list.Canvas());
  TCanvasFont font = list.Canvas().Font;
  font.Name = "DejaVu Sans";
  font.Points = 8;
  bridge.SetFont(font);
  // The hex escape ends at the g, which is no hex digit; a letter from a to f there would be read
  // as part of it.
  const std::string text = "um texto longo para medir o corpo de uma linha inteira da p\xE1gina";
  TPoint size;
  bridge.TextExtent(text, size);
  // One pixel is enough, as this canvas only measures and nothing is drawn on it.
  TCairoDC screenDC(1, 1);
  TCanvas screen(&screenDC);
  screen.Font = font;
  // Set after the font is copied, since the copy brings the other canvas's resolution with it.
  screen.Font.PixelsPerInch = 96;
  const int32_t drawn = screen.TextWidth(text);
  const int32_t exact = int32_t(std::lround(double(list.Canvas().TextExtent(text).Y.AsInches()) * 96));
  // If the two widths were equal, the last check could not tell which one the bridge had chosen.
  ASSERT_GT(drawn, exact) << "the face's advances, rounded, widen the line";
  EXPECT_EQ(size.X, drawn);
}

TEST(RecordView, ViewPathNamesRecordViewsOnly) {
  TMDRecordView view;
  view.PathName = "ROOTXSUBRS_1";
  EXPECT_EQ(GetViewPath(view), "ROOTXSUBRS_1");
  EXPECT_EQ(view.DataSource.DataSet(), &view);
  // This kind answers with its Name, where a record view answers with its PathName.
  TMDPageSubDataSet sub;
  sub.Name = "ROOTXSUBRS_2";
  EXPECT_EQ(GetViewPath(sub), "ROOTXSUBRS_2") << "a page sub-data set's own path";
  TkuvMethodView other;
  EXPECT_EQ(GetViewPath(other), "");
  view.RecordViews.push_back(std::make_unique<TMDRecordView>());
  // The nested view is owned by the view whose data source it uses, so at the end of the scope the
  // two are destroyed while still linked.
  view.RecordViews.back()->SetDataSource(&view.DataSource);
}

}  // namespace
}  // namespace kuv::Reports

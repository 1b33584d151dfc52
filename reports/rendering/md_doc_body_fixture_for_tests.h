#pragma once
// Tests only: a document renderer over a report loaded from its XML, with
// its page dataset answered from a few sales and an empty first page that
// draws in pixels from the margins (BodyBottom 1000); and readers of the
// page's texts and their places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "reports/items/md_flow_layout.h"
#include "reports/items/report_items_fixture_for_tests.h"
#include "reports/model/md_pages_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/query/md_page_dataset_fixture_for_tests.h"
#include "reports/query/md_sample_universe_for_tests.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/pages/gm_text_objects.h"

namespace kuv::Reports::Testing {

class TDocBodyFixture : public ::testing::Test, private TProgramBesideHost {
 protected:
  TDocBodyFixture() {
    StartReportUnits();
    document.SetUniverse(&universe);
  }
  // The report's page dataset answered (from the sales unless told), its
  // record views open.
  void Load(const std::string& definition,
            TMDPageDataSet::TQueryRunner runner = [](TMDPageSubDataSet& sub) { AnswerQuery(sub); }) {
    TMemoryStream stream(definition);
    document.LoadFromStream(stream);
    Start();
    TMDPageDataSet& dataSet = renderer->PageDataSet();
    dataSet.SetPage(&document.MasterPage());
    dataSet.Runner = std::move(runner);
    dataSet.Open();
    ASSERT_EQ(dataSet.ErrorText, "");
    renderer->OpenRecordViews();
  }
  // A renderer with an empty first page, drawing in pixels from the margins.
  void Start() {
    renderer = std::make_unique<TMDDocRenderer>(&document);
    renderer->Preview = std::make_unique<TMDPreviewEx>();
    TMDPreviewEx& preview = *renderer->Preview;
    preview.Clear();
    preview.Header().SetHeight(gmInches, 1);
    preview.Canvas().DefaultMeasurement = gmPixels;
    preview.Canvas().CoordsRelativeTo = gmFromUserMargins;
    preview.DrillMap().BeginWrite();
    renderer->BodyBottom = 1000;
  }
  TGmPage& Page() { return renderer->Preview->CurrentPageObject(); }
  // The texts of the current page's text objects, in drawing order.
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < Page().ObjectCount(); ++i)
      if (auto* text = dynamic_cast<TGmBaseTextObject*>(&Page().Object(i)); text && !text->Text().empty())
        texts.push_back(text->Text());
    return texts;
  }
  TGmBaseTextObject& TextObject(const std::string& text) {
    for (int32_t i = 0; i < Page().ObjectCount(); ++i)
      if (auto* object = dynamic_cast<TGmBaseTextObject*>(&Page().Object(i)); object && object->Text() == text)
        return *object;
    throw Exception("no text " + text);
  }
  // Pixels from the user margins, where the body's coordinates start.
  int32_t TopOf(const std::string& text) {
    return Pixels(TextObject(text).Bounds().Top - renderer->Preview->Margins().Top.AsInches());
  }
  int32_t LeftOf(const std::string& text, bool right = false) {
    const TGmExtRect& bounds = TextObject(text).Bounds();
    return Pixels((right ? bounds.Right : bounds.Left) - renderer->Preview->Margins().Left.AsInches());
  }
  static int32_t Pixels(Extended inches) { return int32_t(std::lround(double(inches) * 96)); }
  // A flow of the master page with one item per field, each on a row of
  // its own: a 60-pixel caption and a value up to 300.
  TMDFlowLayout& Flow(std::initializer_list<const char*> fields) {
    IntfPtr<IMDPageItem> item = document.MasterPage().AddItemOfType("base.flow");
    kept.push_back(item);
    auto& flow = *dynamic_cast<TMDFlowLayout*>(item->GetObject());
    for (const char* field : fields) {
      TMDLayoutItem& data = *flow.Items().AddNewLayoutItem();
      data.SetCaption(field);
      data.ResultFieldName = field;
    }
    PlaceRows(flow);
    return flow;
  }
  void PlaceRows(TMDColumnFlowLayout& flow) {
    for (int32_t i = 0; i < flow.Items().Count(); ++i) {
      TMDColumnFlowLayoutItem& data = *flow.FlowItems().FlowItem(i);
      const int32_t position[4] = {0, i * 20, 300, 20};
      std::copy(position, position + 4, data.Position);
      data.LabelSize[0] = 60;
    }
  }

  MDModel::TSampleUniverse universe;
  TMDPagesLayout document;
  std::unique_ptr<TMDDocRenderer> renderer;
  std::vector<IntfPtr<IMDPageItem>> kept;
};

}  // namespace kuv::Reports::Testing

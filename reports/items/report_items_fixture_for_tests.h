#pragma once
// What the report items' tests share: the model's and the items' factories
// registered once, and a master page on a shown form measured with the
// recording canvas's fixed metrics.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/controls/form.h"
#include "platform/graphics/recording_dc.h"
#include "reports/items/report_items_start.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/model/md_measure_dc.h"
#include "reports/model/md_test_items.h"
#include "reports/model/model_start.h"

namespace kuv::Reports::Testing {

inline void StartReportUnits() {
  static std::once_flag once;
  std::call_once(once, [] {
    StartDocumentModel();
    StartReportItems();
  });
}

class ReportItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartReportUnits();
    form.SetBounds(0, 0, 1200, 900);
    page = form.Own(std::make_unique<TMDMasterPageLayout>());
    page->SetParent(&form);
    form.Show();
  }
  // A new item of the page; the test holds its reference.
  template <class T>
  T& NewItem(const std::string& typeName) {
    const IntfPtr<IMDPageItem>& item = kept.emplace_back(page->AddItemOfType(typeName));
    return *dynamic_cast<T*>(item->GetObject());
  }

  TRecordingDC measure;
  TMeasureDCOverride measuring{measure};
  TForm form;
  TMDMasterPageLayout* page = nullptr;
  std::vector<IntfPtr<IMDPageItem>> kept;
};

}  // namespace kuv::Reports::Testing

#pragma once
// TMDPreview: the page preview extended for reports: it keeps the
// navigation tree, the drill map and the report's data beside the pages,
// and writes all of it as the native page stream container
// (md_page_container.h), whose format name is "gmprint".
#include <memory>
#include <vector>

#include "client/methodviews/method_view.h"
#include "platform/data/data_source.h"
#include "reports/rendering/md_drill_map.h"
#include "reports/rendering/md_navigation_tree.h"
#include "reports/rendering/md_text_width_bound.h"
#include "reports/rendering/pages/gm_preview.h"
#include "server/common/streams/buffered_temp_stream.h"

namespace kuv::Reports {

class TMDPreview : public TGmPreview {
 public:
  static constexpr int32_t kPendingBufferSize = 8192;

  TMDPreview();
  ~TMDPreview() override;

  TMDDrillMap& DrillMap() const { return *drillMap_; }
  TMDNavigationTree& NavigationTree() const { return *navigationTree_; }
  TDataSource& DataSource() const { return *dataSource_; }
  // Objects that live as long as the pages.
  std::vector<std::unique_ptr<TComponent>> ExtraObjects;
  // The widths of the characters of the cells' fonts, measured once a run.
  TTextWidthBound TextWidths;

  // The data is lent: the caller keeps it, and the preview forgets it when
  // it is freed. A data set that GetData made from pending bytes is freed.
  void SetData(TDataSet* data);
  // Without data, pending bytes become a method view's recordset (owned
  // by the preview) and the pending stream is dropped.
  TDataSet* GetData();
  // A recordset stream waiting to become the data.
  TStream& PendingData();
  // Empties the extra objects, the pages and the resources, adding no page.
  void ClearPages();
  void SaveToStream(TStream& stream);
  // Reads a container: tree, drill map and pages; its recordset waits as
  // pending data.
  void LoadFromStream(TStream& stream);

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TMDPreview");
    TGmPreview::AddClassNames(names);
  }

 private:
  TkuvRecordset* DataRecordset();

  TMDDrillMap* drillMap_;
  TMDNavigationTree* navigationTree_;
  // Its data set is the data.
  std::unique_ptr<TDataSource> dataSource_;
  std::unique_ptr<TkuvMethodView> loadedData_;
  std::unique_ptr<TkuvBufferedTempStream> pending_;
};

}  // namespace kuv::Reports

/*
 * Keeps a report's data either as a data set on the data source or as unread recordset bytes.
 * Loading a container stores just the bytes; the next GetData turns them into a method view.
 * Saving asks GetData for the recordset, so it can trigger that parse too.
 */
#include "reports/rendering/md_preview.h"

#include "reports/rendering/md_page_container.h"
#include "server/common/recordset/recordset.h"

namespace kuv::Reports {

TMDPreview::TMDPreview()
    : drillMap_(Own(std::make_unique<TMDDrillMap>())),
      navigationTree_(Own(std::make_unique<TMDNavigationTree>())),
      dataSource_(std::make_unique<TDataSource>()) {
  Shadow.SetColor(clGray);
}

TMDPreview::~TMDPreview() = default;

void TMDPreview::SetData(TDataSet* data) {
  // Setting the current data set again must stop here: if it is the view in loadedData_, the reset
  // below would free it while the source still pointed at it.
  if (data == dataSource_->DataSet()) return;
  dataSource_->SetDataSet(data);
  loadedData_.reset();
}

TDataSet* TMDPreview::GetData() {
  TDataSet* data = dataSource_->DataSet();
  if (data || !pending_ || pending_->GetSize() == 0) return data;
  auto recordset = std::make_unique<TkuvRecordset>();
  pending_->SetPosition(0);
  recordset->LoadFromStream(*pending_, true, TkuvRecordset::TStreamOrigin::Outside);
  auto view = std::make_unique<TkuvMethodView>();
  view->SetClientRecordset(recordset.release());
  view->Reopen();
  pending_.reset();
  // SetData resets loadedData_, so the new view is stored there only afterwards; stored earlier,
  // it would be freed by this call.
  SetData(view.get());
  loadedData_ = std::move(view);
  return loadedData_.get();
}

TStream& TMDPreview::PendingData() {
  if (!pending_) pending_ = std::make_unique<TkuvBufferedTempStream>(kPendingBufferSize);
  return *pending_;
}

void TMDPreview::ClearPages() {
  ExtraObjects.clear();
  Clear(true);
}

TkuvRecordset* TMDPreview::DataRecordset() {
  auto* view = dynamic_cast<TkuvCustomMethodView*>(GetData());
  return view ? view->GetRecordset() : nullptr;
}

void TMDPreview::SaveToStream(TStream& stream) {
  WritePageContainer(stream, NavigationTree(), DrillMap(), Pages(), DataRecordset());
}

void TMDPreview::LoadFromStream(TStream& stream) {
  SetData(nullptr);
  pending_.reset();
  ReadPageContainer(stream, NavigationTree(), DrillMap(), Pages(), PendingData());
}

}  // namespace kuv::Reports

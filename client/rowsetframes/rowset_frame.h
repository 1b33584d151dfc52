#pragma once
// TRowsetFrame: a method frame nested in another, editing the rows of one
// record field (a field of type R) of the parent's data set through a record
// view. A dock on the left moves between the rows, appends and deletes them
// and shows the position ("n/count", "(ins)" for an appended row, empty
// without rows). With a fill transaction the frame loads its rows from that
// transaction on MF_LOADLIST. Leaving the frame writes the rows back into the
// parent's record field.
//
// TSingleRowsetFrame shows its dock only while there is more than one row.
#include <memory>
#include <string>

#include "client/methodframe/method_frame.h"
#include "client/rowsetframes/rowset_dock.h"

namespace kuv {

class TDataSource;
class TkuvRecordView;

// "n/count" with rows and a current record number above 0, "(ins)" with rows
// but no record number, empty otherwise.
std::string RowsetPositionText(int32_t rows, int32_t recNo);

class TRowsetFrame : public TCustomMethodFrame {
 public:
  static constexpr int kMinContentHeight = 90;

  TRowsetFrame();
  ~TRowsetFrame() override;

  // The parent's data source and the record field: with both the record view
  // opens and becomes the frame's method view.
  void SetDataSource(TDataSource* source);
  void SetRecordField(const std::string& name);
  TkuvRecordView& RecordView() const { return *record_view_; }

  // The transaction whose rows MF_LOADLIST puts in place of the frame's.
  std::string FillTransaction;
  bool AlwaysShow() const { return always_show_; }
  TRowsetDock& Dock() const { return *dock_; }
  const std::string& PositionText() const;
  // Prior, Next, Append and Delete on the record view, by tag 0 to 3.
  void ButtonClick(int tag);
  // Only a record view with rows goes into edit: the frame appends no row of its own.
  void Edit() override;
  // Pending row changes are posted and written into the parent's record field.
  void CommitRows() override;

  int ContentHeight() const override;
  int AvailableWidth() const override;
  TRect AdjustPageRect(TRect rect) const override;

 protected:
  explicit TRowsetFrame(bool alwaysShow);
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TRowsetFrame");
    TCustomMethodFrame::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;
  void BoundsChanged() override;
  void DoExit() override;
  std::unique_ptr<TFrameClient> CreatePage() override;

 private:
  class TRecordSourceLink;

  void BindRecordView();
  // The position text and the dock's visibility, after a change of rows.
  void RowsChanged();
  void PlaceDock();
  void LoadFillRows();

  bool always_show_;
  std::unique_ptr<TkuvRecordView> record_view_;
  std::unique_ptr<TDataSource> record_source_;
  std::unique_ptr<TRecordSourceLink> record_link_;
  TRowsetDock* dock_ = nullptr;
};

class TSingleRowsetFrame : public TRowsetFrame {
 public:
  TSingleRowsetFrame();

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TSingleRowsetFrame");
    TRowsetFrame::AddClassNames(names);
  }
};

}  // namespace kuv

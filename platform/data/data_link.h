#pragma once
// TDataLink: a client of a data source (a control, a grid, a detail
// dataset). It hears the dataset's data events through its source: the
// standard ones become the virtual steps below, and every event, custom
// codes included, reaches OnDataEvent. BufferCount is how many rows the
// client shows; the dataset keeps at least as many buffers.
//
// TFieldDataLink: the link of a control bound to one field.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/data/data_set.h"

namespace kuv {

class TDataSource;

// Asked of a data-aware control: it answers its data link (as the result), or 0.
constexpr uint32_t CM_GETDATALINK = 0xB03A;

class TDataLink {
 public:
  using TDataEventHook = std::function<void(TDataLink& link, TDataEvent event, intptr_t info)>;

  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return data_source_; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  bool Active() const { return active_; }
  bool Editing() const { return editing_; }
  int32_t BufferCount() const { return buffer_count_; }
  void SetBufferCount(int32_t value);
  // The client's row of the dataset's active buffer (0 .. BufferCount - 1).
  int32_t ActiveRecord() const;
  // Makes the client's row the dataset's active buffer (grids draw each row so).
  void SetActiveRecord(int32_t value);
  int32_t FirstRecord() const { return first_record_; }
  // Every event the link hears, after its own step.
  TDataEventHook OnDataEvent;

  // Puts the dataset in edit mode (through the source); answers whether it is editing.
  bool Edit();
  // The client's pending value goes into the record.
  void UpdateRecord();

  void DataEvent(TDataEvent event, intptr_t info);

 protected:
  virtual void ActiveChanged() {}
  virtual void EditingChanged() {}
  virtual void RecordChanged(TField*) {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int32_t) { DataSetChanged(); }
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void UpdateData() {}
  virtual void CheckBrowseMode() {}
  virtual void FocusControl(TField*) {}

 private:
  friend class TDataSource;
  friend class TDataSet;
  void SetActive(bool value);
  void SetEditing(bool value);
  void UpdateRange();

  TDataSource* data_source_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool updating_ = false;
  int32_t buffer_count_ = 1;
  int32_t first_record_ = 0;
};

class TFieldDataLink : public TDataLink {
 public:
  using TNotifyEvent = std::function<void(TFieldDataLink& link)>;

  const std::string& FieldName() const { return field_name_; }
  void SetFieldName(std::string name);
  // The bound field while the dataset is active and has it.
  TField* Field() const { return field_; }
  // The control is changing the value: the dataset goes to edit mode.
  bool Edit();
  // The control's value changed: marks the link modified.
  void Modified() { modified_ = true; }
  bool IsModified() const { return modified_; }
  bool CanModify() const;
  void Reset();

  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  TNotifyEvent OnActiveChange;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void RecordChanged(TField* field) override;
  void LayoutChanged() override;
  void UpdateData() override;

 private:
  void UpdateField();

  std::string field_name_;
  TField* field_ = nullptr;
  bool modified_ = false;
};

}  // namespace kuv

#pragma once
// TkuvRecordView: a method view over one nested record of its master data
// set (the data set of DataSource): a result field of type R (FieldName),
// or an R parameter of the master's parameter recordset (ParamName). It
// loads the nested recordset from the master's current row, lets grids and
// forms edit it, and writes it back into the master (WriteBack), putting the
// master into edit as soon as the record view changes (MarkDirty). Every
// method view serves its R fields shown as nested data sets through one.
// FirstOnReload is on and FollowMasterActive off: the view reloads on the
// master's events instead of following its active state.
#include <memory>
#include <optional>
#include <string>

#include "client/methodviews/custom_method_view.h"
#include "platform/core/class_check.h"

namespace kuv {

class TkuvRecordView : public TkuvCustomMethodView {
 public:
  using TDataSetNotifyEvent = TDataSet::TDataSetNotifyEvent;

  // With a nested data-set field as owner, the view shows that field of its
  // data set; any other field raises "Can´t create a TkuvRecordView for a
  // <class> field".
  explicit TkuvRecordView(TField* owner = nullptr);
  ~TkuvRecordView() override;

  const std::string& FieldName() const { return field_name_; }
  const std::string& ParamName() const { return param_name_; }
  void SetFieldName(const std::string& name);
  void SetParamName(const std::string& name);
  bool Dirty() const { return dirty_; }

  TDataSetNotifyEvent BeforePostRecordset, AfterLoadRecordset;

  void Bind();
  void LoadFromMaster();
  void WriteBack();
  void MarkDirty(bool flag);
  // Appends an empty row offered to type into: it marks nothing and leaves
  // the master as it was until it is posted.
  void AppendOffered();

  void SetDataSource(TDataSource* source) override;
  TkuvRecordset* GetResultRecordset() override;
  bool GetTypedRecordsets() override;
  bool GetDynamic() override;
  std::unique_ptr<TkuvCustomMethodView> CreateLookupView(const std::string& transaction, std::string& keyField,
                                                         std::string& displayCode, std::string& displayField,
                                                         std::string& dataField) override;
  void MasterRecordChanged(TMVDataLink& link, TField* field) override;
  void MasterActivated(TMVDataLink& link) override;
  void RefreshView() override;
  void PostToMaster() override;
  void Execute() override;

 protected:
  // Whether a load from the master takes the definitions the master's
  // current record holds (bytes: the nested recordset as saved there) in
  // place of those the view holds (schema): with a dynamic master, each
  // record's own.
  virtual bool TakesDefinitions(TMemoryStream& bytes, const TKUVSymbolDefs* schema);
  // After a load from the master's current record went through, with the
  // definitions it left the view (schema).
  virtual void LoadedFromMaster(const TKUVSymbolDefs*) {}
  void InternalOpen() override;
  void InternalEdit() override;
  void InternalInsert() override;
  void InternalPost() override;
  void InternalDelete() override;
  void SetFieldData(TField& field, const void* source) override;

 private:
  TDataSet* Master() { return MasterLink().DataSet(); }
  // The master as a method view, else nullptr.
  TkuvCustomMethodView* MasterView();
  TkuvRecordset* MasterParams();
  TkuvRecordset* MasterResult();
  // Reads the master's field of the current row into loaded_; false when
  // it has no such field or the field is empty.
  bool ReadMasterField();
  // The type name rows' definitions give the field of that name, nullopt
  // for none.
  const std::optional<std::string>& FieldTypeName(TkuvRecordset& rows, const std::string& name);
  void WriteParameter(TkuvRecordset& params);
  void WriteField();
  void PutMasterInEdit();

  std::unique_ptr<TkuvRecordset> own_;
  // The nested recordset's bytes as the master's current row holds them.
  TMemoryStream loaded_;
  std::unique_ptr<TDataSource> nested_source_;
  TField* owner_field_ = nullptr;
  std::string field_name_;
  std::string param_name_;
  bool writing_back_ = false;
  bool dirty_ = false;
  bool posting_ = false;
  bool binding_ = false;
  bool marking_ = false;  // set while the view puts its master into edit
  bool offering_ = false;  // set while AppendOffered appends
  // A view following its master's rows asks for it as a method view
  // several times a row.
  TClassCheck<TkuvCustomMethodView> master_view_;
  // What FieldTypeName last found, for the definitions of that stamp (0:
  // none): a view following its master's rows binds several times a row,
  // and the answer holds until those definitions change.
  uint64_t bound_stamp_ = 0;
  std::optional<std::string> bound_type_;
};

}  // namespace kuv

#pragma once
// Data items: one expression of the multidimensional language placed in an
// area of a report item, with what the report makes of it (caption,
// display format, totals, order, expression type, visibility, KPI). An
// item is always reference counted and lives while a list or a caller
// holds it; it needs the list that created it (its owner), which lets its
// items go when it is destroyed.
//
// Attributes of an "item" element, in the order written:
//   expression                text
//   showtotals, totaltype, order   decimal; missing 0; other text raises
//   notes                     text
//   caption                   own caption, else the checked one; read through SetCaption
//   exprtype                  0 dimension, 1 fact (an automatic item writes what it
//                             resolves to); missing or empty reads automatic
//   displayformat             own display format
//   classname                 chooses the item class when a list is read
//   group                     the group's name ("" for none); read through GetOrCreateGroup
//   visible, autoquery        written only when false, as "0"
//   editable                  never written; read when present
//   kpiname                   always; read through SetKPIName
//   expressiontarget, expressionsource   only without a KPI name
#include <cstdint>
#include <memory>
#include <string>

#include "dimmod/md_expr_info.h"
#include "dimmod/md_object.h"
#include "reports/model/md_kpi_data_item.h"
#include "reports/model/md_serializable.h"
#include "reports/model/persistent_interfaced_object.h"

namespace kuv::Reports {

using MDModel::TExprInfo;
using MDModel::TMDOType;
using MDModel::mtDim;
using MDModel::mtFact;
using MDModel::mtUnknown;

enum TMDTotalType : uint8_t { ttAvg, ttSum, ttMin, ttMax };
enum TMDShowTotalType : uint8_t { sttAuto, sttShow, sttHide };
enum TMDOrderType : uint8_t { otAuto, otAscending, otDescending };

// Field-type codes of TExprInfo.DataType that the data items look at.
inline constexpr int32_t ftString = 1;
inline constexpr int32_t ftInteger = 3;
inline constexpr int32_t ftBoolean = 5;
inline constexpr int32_t ftFloat = 6;
inline constexpr int32_t ftCurrency = 7;
inline constexpr int32_t ftBCD = 8;
inline constexpr int32_t ftDate = 9;
inline constexpr int32_t ftTime = 10;
inline constexpr int32_t ftDateTime = 11;
inline constexpr int32_t ftBlob = 15;
inline constexpr int32_t ftMemo = 16;
inline constexpr int32_t ftFMTBcd = 37;

struct IMDDataItem : virtual IInterface {
  static constexpr TGUID IID{0x8931F7E4, 0x8078, 0x4B29, {0x98, 0x6E, 0x0F, 0xF7, 0x1A, 0x59, 0xBD, 0x07}};
  virtual std::string GetCaption() = 0;
  virtual TMDOType GetExprType() = 0;
  virtual std::string GetDisplayFormat() = 0;
  virtual std::string GetExpression() = 0;
  virtual std::string GetNotes() = 0;
  virtual TMDOrderType GetOrder() = 0;
  virtual TMDShowTotalType GetShowTotals() = 0;
  virtual TMDTotalType GetTotalType() = 0;
  virtual TExprInfo GetExprInfo() = 0;
  virtual std::string GetResultFieldName() = 0;
  virtual void SetExprType(TMDOType value) = 0;
  virtual void SetExprInfo(const TExprInfo& info) = 0;
  virtual void SetExpression(const std::string& value) = 0;
  virtual void SetOrder(TMDOrderType value) = 0;
  virtual void SetShowTotals(TMDShowTotalType value) = 0;
  virtual void SetTotalType(TMDTotalType value) = 0;
  virtual void SetCaption(const std::string& value) = 0;
  virtual void SetNotes(const std::string& value) = 0;
  virtual void SetDisplayFormat(const std::string& value) = 0;
  virtual void SetResultFieldName(const std::string& value) = 0;
};

class TMDDataItemList;
class TMDGroupDataItem;

class TMDCustomDataItem : public TRefCountedPersistentInterfacedObject, public IMDSerializable, public IMDDataItem {
 public:
  // Attaches a group list to the owner when it has none.
  explicit TMDCustomDataItem(TMDDataItemList& owner);
  ~TMDCustomDataItem() override;
  KUV_MD_QUERY(TMDCustomDataItem, IMDDataItem, IMDSerializable)
  std::string ClassName() const override { return "TMDCustomDataItem"; }

  // The own caption, else the checked one.
  std::string GetCaption() override;
  // The stored type; an automatic item answers mtDim for an attribute
  // (checked kind 1) and mtFact otherwise.
  TMDOType GetExprType() override;
  std::string GetDisplayFormat() final { return displayFormat_; }
  std::string GetExpression() override { return expression_; }
  std::string GetNotes() override { return notes_; }
  TMDOrderType GetOrder() override { return order_; }
  TMDShowTotalType GetShowTotals() override { return showTotals_; }
  TMDTotalType GetTotalType() override { return totalType_; }
  TExprInfo GetExprInfo() final { return exprInfo_; }
  // The same two without a copy, for callers that read them for every record.
  const TExprInfo& ExprInfo() const { return exprInfo_; }
  const std::string& DisplayFormat() const { return displayFormat_; }
  std::string GetResultFieldName() override { return ResultFieldName; }
  // The setters store and call Changed; SetResultFieldName only stores.
  void SetExprType(TMDOType value) override;
  // An own caption equal to the new checked one is cleared.
  void SetExprInfo(const TExprInfo& info) override;
  void SetExpression(const std::string& value) override;
  void SetOrder(TMDOrderType value) override;
  void SetShowTotals(TMDShowTotalType value) override;
  void SetTotalType(TMDTotalType value) override;
  // A caption equal (exactly) to the checked one clears the own caption.
  void SetCaption(const std::string& value) override;
  void SetNotes(const std::string& value) override;
  void SetDisplayFormat(const std::string& value) override;
  void SetResultFieldName(const std::string& value) override { ResultFieldName = value; }

  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;
  virtual void Changed() {}
  // The text written as "classname"; empty here.
  virtual std::string ItemClassName() const { return {}; }

  // The own display format, else the checked one.
  std::string GetEffectiveDisplayFormat() const;
  // Leaves the current group's members and joins the new group's.
  void SetGroup(TMDGroupDataItem* group);
  TMDGroupDataItem* Group() const { return group_; }
  // ResultFieldName, ExprInfo, Expression, ShowTotals, TotalType and Order.
  void CopyFrom(IMDDataItem& source);
  int IndexInList() const;
  // The list that created the item; nullptr once that list is gone.
  TMDDataItemList* Owner() const { return owner_; }
  void OwnerGone();
  TMDKPIDataItem& KPI() const { return *kpi_; }

  bool Visible = true;
  bool AutoQuery = true;
  bool Editable = false;
  std::string ResultFieldName;
  std::string DataSetPath;

 protected:
  // ResultFieldName, DataSetPath, ExprInfo, Expression, ShowTotals,
  // TotalType and Order onto another data item.
  void AssignTo(TPersistent& destination) override;
  // Stores a value and calls Changed.
  template <class T>
  void Store(T& field, const T& value) {
    field = value;
    Changed();
  }

 private:
  TMDGroupDataItem* group_ = nullptr;
  std::string expression_;
  TMDTotalType totalType_ = ttAvg;
  TMDShowTotalType showTotals_ = sttAuto;
  TMDOrderType order_ = otAuto;
  TExprInfo exprInfo_;
  TMDOType exprType_ = mtUnknown;
  std::string displayFormat_;
  std::string caption_;
  std::string notes_;
  TMDDataItemList* owner_;
  std::unique_ptr<TMDKPIDataItem> kpi_;
};

class TMDDataItem : public TMDCustomDataItem {
 public:
  using TMDCustomDataItem::TMDCustomDataItem;
  std::string ClassName() const override { return "TMDDataItem"; }
};

}  // namespace kuv::Reports

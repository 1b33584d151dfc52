#pragma once
// Data item lists: the items of one area of a report item. A list holds
// one counted reference per item (an item dies when the last list and
// caller let go) and may divide its items into groups; its Universe, set
// by its owner, checks expressions and binds KPIs. Adding or removing an
// item calls Changed; changes wait while an update is open.
//
// Written as one "item" child per item; reading clears the list and makes
// an item per child element by its "classname", which then reads itself.
#include <functional>
#include <memory>
#include <string>

#include "reports/model/interfaced_object_list.h"
#include "reports/model/md_data_item.h"
#include "reports/model/md_group_data_item.h"

namespace kuv::MDModel {
class TMDUniverse;
}

namespace kuv::Reports {

struct IMDDataItemList : virtual IInterface {
  static constexpr TGUID IID{0x55193F0E, 0x4A48, 0x4ADE, {0xAA, 0x4C, 0x8E, 0x1B, 0x51, 0x32, 0x40, 0x0C}};
  virtual IntfPtr<IMDDataItem> GetItem(int32_t index) = 0;
  virtual int32_t GetCount() = 0;
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& name) = 0;
};

class TMDDataItemList : public TInterfacedObjectList, public IMDDataItemList, public IMDSerializable {
 public:
  // A list that neither owns its items nor is itself counted.
  TMDDataItemList() : TMDDataItemList(false, false) {}
  // A list that is itself counted is handed out as IMDDataItemList and
  // dies with its last reference.
  TMDDataItemList(bool ownsObjects, bool refCounted) : TInterfacedObjectList(ownsObjects, refCounted) {}
  // Frees the group list first (the groups let their members go), then
  // drops the items; items that outlive the list forget it.
  ~TMDDataItemList() override;
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TMDDataItemList, IMDDataItemList, IMDSerializable>(this, iid, obj);
  }
  std::string ClassName() const override { return "TMDDataItemList"; }

  IntfPtr<IMDDataItem> GetItem(int32_t index) override { return GetItemIntf(index); }
  int32_t GetCount() override { return Count(); }
  std::string GetName() override { return Name; }
  void SetName(const std::string& name) override { Name = name; }

  TMDCustomDataItem* Item(int index) const { return static_cast<TMDCustomDataItem*>(Items(index)); }
  IntfPtr<IMDDataItem> GetItemIntf(int index) const { return IntfPtr<IMDDataItem>(Item(index)); }
  TMDCustomDataItem* AddNew() { return AddNewOfClass({}); }
  TMDCustomDataItem* AddNewOfClass(const std::string& className);
  TMDCustomDataItem* InsertNew(int index) { return InsertNewOfClass(index, {}); }
  TMDCustomDataItem* InsertNewOfClass(int index, const std::string& className);
  // The first item of that expression, ignoring ASCII case; -1 when none.
  int IndexOfExpression(const std::string& expression) const;
  void RemoveByExpression(const std::string& expression);

  void BeginUpdate() { ++updateCount_; }
  // The last open update calls Changed when a change waited.
  void EndUpdate();
  // Fire OnItemChanged and OnChange, or note the change while an update is open.
  void ItemChanged(TMDCustomDataItem& item);
  void Changed();

  // The group list, made when the first item is created.
  TMDGroupDataItemList* GetGroups() const { return groups_.get(); }
  void SetGroups(std::unique_ptr<TMDGroupDataItemList> groups);
  TMDGroupDataItemList& EnsureGroups();

  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

  std::function<void(TMDCustomDataItem& item)> OnItemChanged;
  std::function<void(TMDDataItemList& list)> OnChange;
  std::string Name;
  MDModel::TMDUniverse* Universe = nullptr;  // not owned

 protected:
  // An item of the list's class (the name may choose it).
  virtual TMDCustomDataItem* CreateItem(const std::string& className);
  virtual std::unique_ptr<TMDGroupDataItemList> NewGroupList() const;
  void Notify(TPersistent* item, TListNotification action) override;

 private:
  void FreeGroups();

  std::unique_ptr<TMDGroupDataItemList> groups_;
  int updateCount_ = 0;
  bool pending_ = false;
};

class TMDLayoutItem;

// The items of a flow: layout items, with layout groups.
class TMDLayoutList : public TMDDataItemList {
 public:
  using TMDDataItemList::TMDDataItemList;
  std::string ClassName() const override { return "TMDLayoutList"; }
  TMDLayoutItem* LayoutItem(int index) const;
  TMDLayoutItem* AddNewLayoutItem();
  // The Editable flag of the first item producing that field (ASCII case);
  // true when none does.
  bool IsFieldEditable(const std::string& fieldName) const;

 protected:
  TMDCustomDataItem* CreateItem(const std::string& className) override;
  std::unique_ptr<TMDGroupDataItemList> NewGroupList() const override;
};

// Checks each item's expression against the universe and stores the
// result in the item (an entry that is itself a list is walked); nothing
// without either.
void CheckDataItemExpressions(IMDDataItemList* list, MDModel::TMDUniverse* universe);
// The same for one object: a data item or a data item list.
void CheckDataItemExpression(IInterface* object, MDModel::TMDUniverse* universe);

}  // namespace kuv::Reports

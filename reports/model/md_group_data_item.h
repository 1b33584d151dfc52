#pragma once
// Groups of data items: a named group holds counted references to its
// members; the group list holds counted references to its groups. The
// layout variants add the group's box on its flow.
//
// A group list is written as one "group" element per group with the
// attributes "name" and "caption"; reading clears the list and makes one
// group per child element.
#include <memory>
#include <string>

#include "reports/model/interfaced_object_list.h"
#include "reports/model/md_rect.h"
#include "reports/model/md_serializable.h"
#include "reports/model/persistent_interfaced_object.h"

namespace kuv::Reports {

class TMDDataItemList;
class TMDGroupDataItemList;

struct IMDGroupDataItem : virtual IInterface {
  static constexpr TGUID IID{0x5AE0A05C, 0x35E8, 0x4737, {0x90, 0xB8, 0x3D, 0x34, 0x72, 0x8C, 0x68, 0xAB}};
  virtual std::string GetCaption() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
};

struct IMDGroupDataItemList : virtual IInterface {
  static constexpr TGUID IID{0xE47DBA1B, 0x5CD1, 0x44AE, {0xA0, 0x83, 0x06, 0xC5, 0xE3, 0xD5, 0xAA, 0x93}};
  virtual IntfPtr<IMDGroupDataItem> GetItem(int32_t index) = 0;
  virtual int32_t GetCount() = 0;
};

class TMDGroupDataItem : public TRefCountedPersistentInterfacedObject, public IMDSerializable, public IMDGroupDataItem {
 public:
  explicit TMDGroupDataItem(TMDGroupDataItemList* owner);
  // Takes every member out of the group, then frees the member list.
  ~TMDGroupDataItem() override;
  KUV_MD_QUERY(TMDGroupDataItem, IMDGroupDataItem, IMDSerializable)
  std::string ClassName() const override { return "TMDGroupDataItem"; }

  std::string GetCaption() override { return Caption; }
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

  TMDDataItemList& DataItems() const { return *dataItems_; }
  TMDGroupDataItemList* Owner() const { return owner_; }
  void SetOwner(TMDGroupDataItemList* owner) { owner_ = owner; }

  std::string Name;
  std::string Caption;

 private:
  TMDGroupDataItemList* owner_;
  std::unique_ptr<TMDDataItemList> dataItems_;
};

// A group's box on its flow, in pixels; its caption band is the top 25.
class TMDLayoutGroupItem : public TMDGroupDataItem {
 public:
  using TMDGroupDataItem::TMDGroupDataItem;
  std::string ClassName() const override { return "TMDLayoutGroupItem"; }
  TRect GetHeaderRect() const { return {Left, Top, Left + Width, Top + 25}; }
  TRect GetBounds() const { return {Left, Top, Left + Width, Top + Height}; }

  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

class TMDGroupDataItemList : public TInterfacedObjectList, public IMDGroupDataItemList, public IMDSerializable {
 public:
  TMDGroupDataItemList() : TInterfacedObjectList(false, false) {}
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    return QueryFor<TMDGroupDataItemList, IMDGroupDataItemList, IMDSerializable>(this, iid, obj);
  }
  std::string ClassName() const override { return "TMDGroupDataItemList"; }

  IntfPtr<IMDGroupDataItem> GetItem(int32_t index) override { return IntfPtr<IMDGroupDataItem>(Group(index)); }
  int32_t GetCount() override { return Count(); }
  TMDGroupDataItem* Group(int index) const { return static_cast<TMDGroupDataItem*>(Items(index)); }
  // Creates a group of the list's class and appends it.
  TMDGroupDataItem* AddNew();
  // The first group of that name, ignoring ASCII case; -1 when none.
  int IndexOfName(const std::string& name) const;
  // The group of that name; when none, an empty name makes a new unnamed
  // group at the end and any other name gives nullptr.
  TMDGroupDataItem* GetOrCreateGroup(const std::string& name);
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

 protected:
  virtual TMDGroupDataItem* CreateItem() { return new TMDGroupDataItem(this); }
  void Notify(TPersistent* item, TListNotification action) override;
};

class TMDGroupLayoutList : public TMDGroupDataItemList {
 public:
  std::string ClassName() const override { return "TMDGroupLayoutList"; }
  // The first group whose box holds the point, or nullptr.
  TMDLayoutGroupItem* GroupAt(int32_t x, int32_t y) const;

 protected:
  TMDGroupDataItem* CreateItem() override { return new TMDLayoutGroupItem(this); }
};

}  // namespace kuv::Reports

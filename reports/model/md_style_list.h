#pragma once
// Style lists. TMDStyleList is a work list of styles that it does not own,
// built for one stacking and merged into a work style. The conditional
// style list holds a layout item's conditional styles, in evaluation
// order, and owns them.
#include <string>

#include "reports/model/interfaced_object_list.h"
#include "reports/model/md_conditional_style.h"

namespace kuv::Reports {

struct IMDStyleList : virtual IInterface {
  static constexpr TGUID IID{0x30DABAE3, 0xD439, 0x4DB6, {0x93, 0x77, 0x3A, 0x82, 0xFC, 0x8D, 0x4B, 0x45}};
  virtual IntfPtr<IMDBasicStyle> GetStyle(int32_t index) = 0;
  virtual int32_t GetCount() = 0;
};

class TMDStyleList : public TInterfacedObjectList, public IMDStyleList {
 public:
  TMDStyleList() : TMDStyleList(false) {}
  // A work list handed out as IMDStyleList, freed with its last reference.
  static TMDStyleList* NewCounted() { return new TMDStyleList(false, true); }
  int32_t QueryInterface(const TGUID& iid, void** obj) override { return QueryFor<TMDStyleList, IMDStyleList>(this, iid, obj); }
  std::string ClassName() const override { return "TMDStyleList"; }

  IntfPtr<IMDBasicStyle> GetStyle(int32_t index) override;
  int32_t GetCount() override { return Count(); }
  TMDBasicStyle* Style(int index) const { return static_cast<TMDBasicStyle*>(Items(index)); }
  void AddFrom(const TInterfacedObjectList& list);

 protected:
  explicit TMDStyleList(bool ownsObjects, bool refCounted = false) : TInterfacedObjectList(ownsObjects, refCounted) {}
};

// Merges styles into a target in the order given, the target reset first.
// A cell's styles all outlive its merge, so the per-cell merges of a run
// use no list: a list's add and drop each cost an interface cast.
class TMDStyleMerger {
 public:
  explicit TMDStyleMerger(TMDBasicStyle& target) : target_(target) { target_.Reset(); }
  void Add(TMDBasicStyle* style) {
    if (style) target_.MergeStyle(*style);
  }

 private:
  TMDBasicStyle& target_;
};

class TMDConditionalStyleList : public TMDStyleList {
 public:
  TMDConditionalStyleList() : TMDStyleList(true) {}
  std::string ClassName() const override { return "TMDConditionalStyleList"; }

  // The first entry of that name, ignoring ASCII case; -1 when none.
  int IndexOfName(const std::string& name) const;
  // Empty when the entry has no condition.
  std::string GetCondition(int index) const;
  void SetCondition(int index, const std::string& condition);
  TMDConditionalStyleAdapter* GetAdapter(int index) const;
  IntfPtr<IMDConditionalStyle> GetStyleIntf(int index) const;
};

}  // namespace kuv::Reports

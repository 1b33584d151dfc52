#pragma once
// TAccessItem: the item object a list owns and re-points at one of its
// records for every item request; it owns one IString for its texts.
#include "server/common/security/access_list.h"

namespace kuv {

class TAccessItem : public TInterfacedObject, public IAccessItem {
 public:
  TAccessItem() : text_(new TString) {}
  KUV_INTERFACED(TAccessItem, IAccessItem)

  // rec must stay in place until the next PointAt.
  void PointAt(const TAccessRec& rec) { rec_ = &rec; }

  void Caption(IString** out) override { Give(rec_->Caption, out); }
  void Key(IString** out) override { Give(rec_->Key, out); }
  void Action(IString** out) override { Give(rec_->Action, out); }
  uint8_t Kind() override { return rec_->Kind; }
  uint8_t Marked() override { return rec_->Marked; }
  uint32_t Number() override { return rec_->Number; }
  void Category(IString** out) override { Give(rec_->Category, out); }
  uint8_t Granted() override { return rec_->Granted; }
  void ParentKey(IString** out) override { Give(rec_->ParentKey, out); }
  void KeyPrefix(IString** out) override { Give(rec_->KeyPrefix, out); }
  void Note(IString** out) override { Give(rec_->Note, out); }
  void Text1(IString** out) override { Give(rec_->Text1, out); }
  void Text2(IString** out) override { Give(rec_->Text2, out); }
  void Condition(IString** out) override { Give(rec_->Condition, out); }
  void Text3(IString** out) override { Give(rec_->Text3, out); }
  void Option(IString** out) override { Give(rec_->Option, out); }
  uint8_t KeyKind() override { return rec_->KeyKind; }
  uint8_t Level() override { return rec_->Level; }
  void Pointer(IString** out) override { Give(rec_->Pointer, out); }

 private:
  void Give(const std::string& text, IString** out);

  const TAccessRec* rec_ = nullptr;
  IntfPtr<TString> text_;
};

}  // namespace kuv

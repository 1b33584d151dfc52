// A sample security-list provider module ("vendas.spv"): its fill builds the
// access list of the sales forms, which it then answers for.
#include "server/common/security/plain_access_list.h"
#include "server/common/security/provider_pool.h"

namespace kuv {
namespace {

// Builds one access entry; the key kind is derived from the action text, so it can't be set apart
// from it. Fields without a parameter, such as Option and Kind, keep their defaults unless Fill
// sets them afterwards.
TAccessRec SampleItem(uint16_t number, const char* caption, const char* key, const char* action, uint8_t granted) {
  TAccessRec rec;
  rec.Number = number;
  rec.Caption = caption;
  rec.Key = key;
  rec.Action = action;
  rec.Granted = granted;
  rec.KeyKind = KeyKind(action);
  return rec;
}

// Holds no entries until Fill runs; the item lookups and filters go through Filled, which runs it
// on first use, and are then answered by the inner list.
class TSampleProvider : public TInterfacedObject, public ISecurityListProvider {
 public:
  KUV_INTERFACED(TSampleProvider, ISecurityListProvider, IAccessList, INamedAccessList)

  void Fill() override {
    std::vector<TAccessRec> items{SampleItem(1, "Vendas", "V", "#vendas", 1),
                                  SampleItem(2, "Clientes", "C", "clientes.form", 0),
                                  SampleItem(3, "Estoque", "E", "", 1)};
    // Index 1 is "Clientes", the second entry; this must come before the vector is moved into the
    // list.
    items[1].Option = "crm";
    TAccessRec separator = SampleItem(4, "-", "", "", 0);
    separator.Kind = 1;
    items.push_back(separator);
    // A repeated Fill replaces the list with a new one of the same four entries.
    list_ = IntfPtr<IAccessList>(new TAccessList(std::move(items)));
  }
  // Counting does not trigger the fill: the answer is 0 before it and 4 after.
  int32_t Count() override { return list_ ? list_->Count() : 0; }
  void Item(int32_t index, IAccessItem** out) override { Filled().Item(index, out); }
  void ItemByKey(const char* key, IAccessItem** out) override { Filled().ItemByKey(key, out); }
  int32_t Checksum() override { return 0; }
  void FilterByCategory(const char* values, IAccessList** out) override { Filled().FilterByCategory(values, out); }
  void FilterByKind(uint8_t kind, IAccessList** out) override { Filled().FilterByKind(kind, out); }
  void FilterByKeyPrefix(const char* text, IAccessList** out) override { Filled().FilterByKeyPrefix(text, out); }
  void FilterByText1(const char* text, IAccessList** out) override { Filled().FilterByText1(text, out); }
  void FilterByText2(const char* text, IAccessList** out) override { Filled().FilterByText2(text, out); }
  // Detach passes the string's reference to the caller, who has to release it.
  void Name(IString** out) override { *out = IntfPtr<IString>(new TString("vendas")).Detach(); }

 private:
  IAccessList& Filled() {
    if (!list_) Fill();
    return *list_;
  }
  IntfPtr<IAccessList> list_;
};

}  // namespace
}  // namespace kuv

// Module entry point: clears the result first, so an unknown class id returns false with a null
// object. The local pointer drops its reference on return, so the object lives on through the one
// QueryInterface hands out.
extern "C" __attribute__((visibility("default"))) bool DLLCreateObject(kuv::IInterface*, kuv::TGUID classId,
                                                                       kuv::TGUID iid, void** obj) {
  *obj = nullptr;
  if (classId != kuv::CLSID_SecurityListProvider) return false;
  kuv::IntfPtr<kuv::ISecurityListProvider> provider(new kuv::TSampleProvider);
  provider->QueryInterface(iid, obj);
  return true;
}

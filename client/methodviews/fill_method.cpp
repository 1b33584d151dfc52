#include "client/methodviews/fill_method.h"

#include <functional>
#include <set>

namespace kuv {

namespace {

// The target's fields flagged as duplicate keys.
std::vector<TField*> DuplicateKeyFields(TkuvCustomMethodView& target) {
  std::vector<TField*> keys;
  for (int32_t i = 0; i < target.FieldCount(); ++i) {
    TField& field = target.Fields(i);
    int32_t def = field.FieldNo() - 1;
    if (def >= 0 && def < target.ResultFieldCount() && (target.ResultSymbolDef(def).Flags & kDefExclusive))
      keys.push_back(&field);
  }
  return keys;
}

// The values of the key fields in the current row, as one text.
std::string KeyText(const std::vector<TField*>& keys, const std::function<Variant(TField&)>& value) {
  std::string text;
  for (TField* key : keys) {
    Variant v = value(*key);
    text += (v.IsNull() || v.IsEmpty() ? std::string("\x01") : v.ToString()) + '\0';
  }
  return text;
}

}  // namespace

int32_t TFillMethod::Fill(TkuvCustomMethodView& source, TkuvCustomMethodView& target, bool clear) {
  if (clear) {
    while (!target.IsEmpty()) {
      target.First();
      target.Delete();
    }
  }
  const std::vector<TField*> keys = DuplicateKeyFields(target);
  std::set<std::string> seen;
  auto own = [](TField& field) { return field.AsVariant(); };
  auto incoming = [&source](TField& field) {
    TField* from = source.FindField(field.FieldName());
    return from ? from->AsVariant() : Variant::Null();
  };
  if (!keys.empty())
    for (target.First(); !target.Eof(); target.Next()) seen.insert(KeyText(keys, own));
  int32_t added = 0;
  for (source.First(); !source.Eof(); source.Next()) {
    if (!keys.empty() && !seen.insert(KeyText(keys, incoming)).second) continue;
    target.Append();
    for (int32_t i = 0; i < target.FieldCount(); ++i) {
      TField& field = target.Fields(i);
      if (field.FieldKind() != TFieldKind::fkData || field.ReadOnly) continue;
      if (TField* from = source.FindField(field.FieldName())) field.SetAsVariant(from->AsVariant());
    }
    target.Post();
    ++added;
  }
  return added;
}

}  // namespace kuv

// The data grid's looked-up values. A blob field whose definition names a
// record type shows the picture that the type's transaction answers for the
// row's link parameters; a field whose definition names a lookup
// transaction shows the name it answers for the field's value. The shared
// lookup resolver finds both on its worker; the image manager decodes the
// pictures; the grid keeps the decoded pictures of the rows that show, and
// turns a progress picture while any is pending.
#include <algorithm>
#include <map>

#include "client/grids/db_grid_ex.h"
#include "client/grids/grid_image_cache.h"
#include "client/grids/progress_picture.h"
#include "client/methodviews/async_lookup_resolver.h"
#include "client/methodviews/custom_method_view.h"
#include "client/ui/image_manager.h"
#include "platform/controls/message_queue.h"
#include "platform/data/shown_field_text.h"
#include "platform/values/stored_value.h"
#include "server/common/defs/symbol_defs.h"
#include "server/common/objects/object_runtime.h"

namespace kuv {

namespace {

constexpr int32_t kImageInset = 5;
constexpr int32_t kProgressWrap = 100;

TKUVSymbolDef* ResultDef(TkuvCustomMethodView* view, TField& field) {
  if (!view || field.FieldKind() != TFieldKind::fkData || field.FieldNo() < 1 ||
      field.FieldNo() > view->ResultFieldCount())
    return nullptr;
  return &view->ResultSymbolDef(field.FieldNo() - 1);
}

}  // namespace

std::string TDBGridEx::LookupTransaction(TField& field) {
  auto* view = dynamic_cast<TkuvCustomMethodView*>(&field.DataSet());
  TKUVSymbolDef* def = ResultDef(view, field);
  if (!def) return {};
  return def->LookupSource.rfind("list:", 0) == 0 ? std::string() : def->LookupSource;
}

std::string TDBGridEx::LookupText(TField& field) {
  const std::string transaction = LookupTransaction(field);
  if (transaction.empty()) return ShownFieldText(field, field.DisplayFormat);
  const std::vector<Variant> key{field.AsVariant()};
  Variant value;
  if (!resolver_.TryGetValue(transaction, key, value)) {
    resolver_.RequestValue(transaction, key);
    namesPending_ = true;
    return ShownFieldText(field, field.DisplayFormat);
  }
  const std::string text = ValueText(value);     // the display field's stored bytes
  return text.substr(0, text.find('\0'));  // a text's end with its terminator
}

bool TDBGridEx::IsImageField(TField& field) {
  TKUVSymbolDef* def = ResultDef(View(), field);
  return field.IsBlob() && def && !def->TypeName().empty();
}

bool TDBGridEx::GetImageKey(TField& field, std::string& typeName, std::vector<Variant>& values) {
  TKUVSymbolDef* def = ResultDef(View(), field);
  if (!def) return false;
  typeName = def->TypeName();
  auto known = recordTypes_.find(typeName);
  if (known == recordTypes_.end()) {
    std::unique_ptr<TKUVSymbolDefs> defs;
    try {
      defs = TKUVSymbolDefs::CreateForInterface(typeName, kParameterKind, true);
    } catch (Exception&) {  // an unknown type gives no key, as one without definitions
    }
    known = recordTypes_.emplace(typeName, std::move(defs)).first;
  }
  const TKUVSymbolDefs* defs = known->second.get();
  if (!defs || defs->Count() == 0) return false;
  values.assign(static_cast<size_t>(defs->Count()), Variant());
  for (int i = 0; i < defs->Count(); ++i) {
    const TKUVSymbolDef& param = defs->GetItem(i);
    if (!(param.Flags & kSymbolKey)) continue;
    TField* source = field.DataSet().FindField(param.Name());
    values[static_cast<size_t>(i)] = source ? source->AsVariant() : Variant::Null();
  }
  return true;
}

IImageManager* TDBGridEx::GetImageManager() {
  if (!imageManager_) imageManager_ = CreateCOMObjectAs<IImageManager>(kImageManagerModule, kImageManagerClassId);
  return imageManager_.get();
}

size_t TDBGridEx::CachedImageCount() const { return imageCache_->Count(); }

// Not ready yet, or no key: the turning progress picture, centred.
void TDBGridEx::DrawImage(TField& field) {
  const TRect& r = paint_.Rect;
  std::string typeName;
  std::vector<Variant> values;
  Variant value;
  if (!GetImageKey(field, typeName, values) || !resolver_.TryGetValue(typeName, values, value)) {
    if (!typeName.empty() && !values.empty()) resolver_.RequestValue(typeName, values);
    DrawProgressPicture(*buffer_, r.Left + (r.Width() - kProgressPictureSize) / 2,
                        r.Top + (r.Height() - kProgressPictureSize) / 2, progressCounter_ % 4 + 1);
    imagesPending_ = true;
    return;
  }
  IImageManager* manager = value.IsNull() || value.IsEmpty() ? nullptr : GetImageManager();
  if (!manager) return;
  const std::string key = TAsyncLookupResolver::Key(typeName, values);
  IntfPtr<IImage> image;
  if (!imageCache_->Find(key, image)) {
    if (IntfPtr<IStream> stream = value.Query<IStream>(); stream && stream->GetSize() > 0) {
      stream->Seek(0, SeekOrigin::Begin);
      ++imageLoads_;
      try {
        manager->LoadFromStream(stream.get(), image);
      } catch (Exception&) {  // no picture: cached as missing
        image.reset();
      }
    }
    const size_t visibleRows = static_cast<size_t>(std::max(VisibleRowCount(), 1));
    imageCache_->Add(key, image, 2 * visibleRows - 1);
  }
  if (image)
    image->DrawFitted(buffer_, r.Left + kImageInset, r.Top + kImageInset, r.Width() - 2 * kImageInset,
                      r.Height() - 2 * kImageInset);
}

bool TDBGridEx::VisibleImageColumns() {
  bool any = false;
  const auto& columns = VisibleColumns();
  for (size_t i = 0; i < columns.size(); ++i) {
    TField* field = columns[i]->Field();
    if (!field || !IsImageField(*field)) continue;
    any = true;
    if (HandleAllocated()) InvalidateCol(DataToRawColumn(static_cast<int32_t>(i)));
  }
  return any;
}

void TDBGridEx::ImageProgressTick() {
  if (++progressCounter_ > kProgressWrap) progressCounter_ = 0;
  VisibleImageColumns();
  if (resolver_.IsPending("")) return;
  progressRunning_ = false;
  if (!HandleAllocated()) return;
  KillTimer(Handle(), kProgressTimer);
  if (namesPending_) Invalidate();  // the names have come: the repaint finds them
}

}  // namespace kuv

/*
 * Keeps the pictures of a page list: each picture added is copied in unless the list can share an
 * entry, and the list is written and read as records. AddGraphic looks first for the picture
 * itself, then for a metafile with the same saved bytes, and copies only when neither is found.
 * Two maps, hash to entry and entry to hash, serve the metafile search. AddGraphic fills both and
 * Removing drops an entry from both, so they must change together.
 */
#include "reports/rendering/pages/gm_graphic_list.h"

#include <string>
#include <string_view>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture_kinds.h"
#include "platform/text/ansi_case.h"
#include "server/common/streams/kuv_stream.h"

namespace kuv {

namespace {

// The class that keeps a picture of each kind; empty for an unknown kind.
std::string_view ClassOfKind(uint8_t kind) {
  switch (kind) {
    case TGmGraphicList::gkJpeg: return "TJpegImage";
    case TGmGraphicList::gkMetafile: return "TMetafile";
    case TGmGraphicList::gkOther: return "TBitmap";
    default: return {};
  }
}

bool IsClass(const TGraphic& graphic, std::string_view name) { return AnsiSameText(graphic.ClassName(), name); }

// The bytes a metafile saves and their hash, which it keeps: a picture
// added again and the entries it is compared with are not written out nor
// hashed each time.
std::string_view SavedBytes(TGraphic& metafile) { return static_cast<TMetafile&>(metafile).SavedBytes(); }
size_t SavedBytesHash(TGraphic& metafile) { return static_cast<TMetafile&>(metafile).SavedBytesHash(); }

}  // namespace

// gkOther means only that the class is neither JPEG nor metafile: an icon gets it as well as a
// bitmap. Callers that need a bitmap test the class name themselves.
uint8_t TGmGraphicList::KindOf(const TGraphic& graphic) {
  if (IsClass(graphic, "TJpegImage")) return gkJpeg;
  if (IsClass(graphic, "TMetafile")) return gkMetafile;
  return gkOther;
}

TGraphic* TGmGraphicList::AddGraphic(TGraphic& graphic) {
  // Matches by address, so only a picture taken from this list is found. With the flag off, a
  // bitmap entry added again becomes a second copy.
  if (CompareGraphics) {
    int32_t index = IndexOf(&graphic);
    if (index >= 0) {
      AddReference(index);
      return &graphic;
    }
  }
  const uint8_t kind = KindOf(graphic);
  if (kind == gkOther && !IsClass(graphic, "TBitmap")) return nullptr;
  // A metafile is known by the bytes it saves.
  const bool metafile = kind == gkMetafile && !graphic.Empty() && dynamic_cast<TMetafile*>(&graphic);
  // An empty metafile skips the search and the maps and is copied as a bitmap would be.
  const std::string_view bytes = metafile ? SavedBytes(graphic) : std::string_view();
  const size_t hash = metafile ? SavedBytesHash(graphic) : 0;
  if (TGraphic* equal = metafile ? EqualMetafile(bytes, hash) : nullptr) {
    AddReference(PositionOf(equal));
    return equal;
  }
  std::unique_ptr<TGraphic> copy = CreateGraphic(graphic.ClassName());
  copy->Assign(graphic);
  if (auto* bitmap = dynamic_cast<TBitmap*>(copy.get())) bitmap->Dormant();
  // The list takes over the copy; the raw pointer stays behind as value in one map and key in the
  // other.
  TGraphic* added = Append(std::move(copy), 1);
  if (metafile) {
    metafiles_.emplace(hash, added);
    metafileHashes_.emplace(added, hash);
  }
  return added;
}

// The hash only narrows the search. Different pictures can share a hash, so the bytes decide.
TGraphic* TGmGraphicList::EqualMetafile(std::string_view bytes, size_t hash) const {
  auto [first, last] = metafiles_.equal_range(hash);
  for (auto it = first; it != last; ++it)
    if (SavedBytes(*it->second) == bytes) return it->second;
  return nullptr;
}

void TGmGraphicList::Removing(const TGraphic& graphic) {
  auto known = metafileHashes_.find(&graphic);
  if (known == metafileHashes_.end()) return;
  // Entries with other bytes may sit under the same hash, so the one to erase is picked by
  // address. The hash is read through known, which is why that record goes last.
  auto [first, last] = metafiles_.equal_range(known->second);
  for (auto it = first; it != last; ++it)
    if (it->second == &graphic) {
      metafiles_.erase(it);
      break;
    }
  metafileHashes_.erase(known);
}

void TGmGraphicList::SaveToStream(TStream& stream) {
  TkuvStream out(stream);
  out.WriteInteger(Count());
  for (int32_t i = 0; i < Count(); ++i) {
    TGraphic& graphic = *Get(i);
    TMemoryStream bytes;
    // An empty picture is written with size 0 and still counts, so the pictures after it keep
    // their index.
    if (!graphic.Empty()) graphic.SaveToStream(bytes);
    uint8_t kind = KindOf(graphic);
    out.WriteBuffer(&kind, 1);
    out.WriteDataString(bytes.ToString());
  }
}

void TGmGraphicList::LoadFromStream(TStream& stream) {
  TkuvStream in(stream);
  // A record holds at least its kind and size.
  int32_t count = ReadRecordCount(stream, 5, "picture");
  for (int32_t i = 0; i < count; ++i) {
    uint8_t kind = 0;
    in.ReadBuffer(&kind, 1);
    int32_t size = in.ReadInteger();
    // Checked before the bytes are read: a size of 100 with 40 bytes left raises here.
    if (size < 0 || size > in.GetSize() - in.Position())
      throw Exception("Invalid picture size: " + std::to_string(size));
    std::string_view className = ClassOfKind(kind);
    if (className.empty()) {
      in.Seek(size, SeekOrigin::Current);
      continue;
    }
    // With size 0 the new picture stays empty but is still appended, which keeps its place in the
    // list.
    std::unique_ptr<TGraphic> graphic = CreateGraphic(className);
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic.get()); bitmap && size > 0) {
      bitmap->LoadDormant(in.ReadExact(size));  // decoded when drawn
    } else if (size > 0) {
      TMemoryStream bytes(in.ReadExact(size));
      graphic->LoadFromStream(bytes);
    }
    Append(std::move(graphic), 1);
  }
}

}  // namespace kuv

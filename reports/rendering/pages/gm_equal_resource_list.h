#pragma once
// The lists of brushes, fonts and pens: equal resources are kept once,
// found through a hash of their fields. A list record is a 32-bit count,
// then one tag bag per resource in list order; reference counts are not
// written. Loading reads each record into a work resource and adds it by
// AddOrFind; the brush and font lists are emptied first, the pen list appends.
#include <string>
#include <unordered_map>

#include "reports/rendering/pages/gm_brush.h"
#include "reports/rendering/pages/gm_font.h"
#include "reports/rendering/pages/gm_pen.h"
#include "reports/rendering/pages/gm_resource_list.h"
#include "server/common/streams/kuv_stream.h"

namespace kuv {

template <class T>
class TGmEqualResourceList : public TGmResourceList<T> {
 public:
  explicit TGmEqualResourceList(bool loadAppends) : loadAppends_(loadAppends) {}

  T* Get(int32_t index) const { return this->Item(index); }
  // The index of the first equal resource, -1 when none.
  int32_t IndexOf(const T& resource) const {
    const T* equal = FindEqual(resource);
    return equal ? this->PositionOf(equal) : -1;
  }
  // The equal resource with one more reference, or a new copy of the given
  // one (which stays the caller's) with one.
  T* AddOrFind(const T& resource) {
    // Objects drawn one after another mostly take the same pen, brush and
    // font: the last one found is tried before hashing. It stays the first
    // equal one, as no equal resource is ever added after it.
    if (last_ && *last_ == resource) {
      this->AddReference(lastIndex_);
      return last_;
    }
    T* equal = FindEqual(resource);
    if (!equal) {
      auto copy = std::make_unique<T>();
      copy->Assign(resource);
      byHash_.emplace(copy->Hash(), copy.get());
      equal = this->Append(std::move(copy), 0);
    }
    last_ = equal;
    lastIndex_ = this->PositionOf(equal);
    this->AddReference(lastIndex_);
    return equal;
  }
  void Release(const T* resource) { this->ReleaseItem(resource); }
  void Clear() override {
    TGmResourceList<T>::Clear();
    byHash_.clear();
    last_ = nullptr;
  }
  void SaveToStream(TStream& stream) override {
    TkuvStream out(stream);
    out.WriteInteger(this->Count());
    for (int32_t i = 0; i < this->Count(); ++i) {
      TGmValueList list;
      this->Item(i)->SaveToValueList(list);
      list.SaveToStream(stream);
    }
  }
  void LoadFromStream(TStream& stream) override {
    if (!loadAppends_) Clear();
    // A record holds at least its entry count.
    int32_t count = ReadRecordCount(stream, 4, "resource");
    for (int32_t i = 0; i < count; ++i) {
      TGmValueList list;
      list.LoadFromStream(stream);
      T work;
      work.LoadFromValueList(list);
      AddOrFind(work);
    }
  }

 protected:
  void Removing(const T& resource) override {
    // Positions after it move, so the remembered index may be wrong.
    last_ = nullptr;
    auto [first, last] = byHash_.equal_range(resource.Hash());
    for (auto it = first; it != last; ++it)
      if (it->second == &resource) return void(byHash_.erase(it));
  }

 private:
  T* FindEqual(const T& resource) const {
    auto [first, last] = byHash_.equal_range(resource.Hash());
    T* found = nullptr;
    // The first equal one in list order.
    for (auto it = first; it != last; ++it)
      if (*it->second == resource && (!found || this->PositionOf(it->second) < this->PositionOf(found)))
        found = it->second;
    return found;
  }

  bool loadAppends_;
  std::unordered_multimap<size_t, T*> byHash_;
  // The resource AddOrFind answered last and its position.
  T* last_ = nullptr;
  int32_t lastIndex_ = 0;
};

class TGmBrushList : public TGmEqualResourceList<TGmBrush> {
 public:
  TGmBrushList() : TGmEqualResourceList(false) {}
};

class TGmFontList : public TGmEqualResourceList<TGmFont> {
 public:
  TGmFontList() : TGmEqualResourceList(false) {}
};

class TGmPenList : public TGmEqualResourceList<TGmPen> {
 public:
  TGmPenList() : TGmEqualResourceList(true) {}
};

}  // namespace kuv

#pragma once
// TMDLayoutItem: a data item with presentation: a value style and a
// caption style, conditional styles, alignment, word wrap, and the box and
// label size that the flow layouts compute. Its changes reach its list
// (ItemChanged).
//
// After the data item's attributes it writes:
//   alignment, wordwrap      decimal; unreadable text reads 0
//   pos                      left, top, width, height
//   pos-label                width, height
//   styles                   children "data" and "caption" with text-style attributes
//   conditionalstyles        one "conditionalstyle" per entry: condition, name,
//                            then the text-style attributes
// Reading takes each child only when present.
#include <cstdint>
#include <memory>

#include "platform/values/variant.h"
#include "reports/model/md_data_item.h"
#include "reports/model/md_style_list.h"
#include "reports/model/md_text_style.h"

namespace kuv::Reports {

enum TTextAlignment : uint8_t { taAuto, taLeft, taCenter, taRight };

struct IMDTextFormat : virtual IInterface {
  static constexpr TGUID IID{0x6601B8F4, 0xC926, 0x4516, {0xAE, 0x5C, 0x4E, 0x86, 0x2C, 0xDB, 0xBB, 0x96}};
  virtual TTextAlignment GetAlignment() = 0;
  virtual bool GetWordWrap() = 0;
  virtual void SetWordWrap(bool value) = 0;
  virtual void SetAlignment(TTextAlignment value) = 0;
};

class TMDLayoutItem : public TMDDataItem, public IMDTextFormat {
 public:
  explicit TMDLayoutItem(TMDDataItemList& owner);
  ~TMDLayoutItem() override;
  KUV_MD_QUERY(TMDLayoutItem, IMDDataItem, IMDSerializable, IMDTextFormat)
  std::string ClassName() const override { return "TMDLayoutItem"; }

  TTextAlignment GetAlignment() override { return alignment_; }
  bool GetWordWrap() override { return wordwrap_; }
  // Both store and call Changed.
  void SetWordWrap(bool value) override { Store(wordwrap_, value); }
  void SetAlignment(TTextAlignment value) override { Store(alignment_, value); }

  // Tells the owner list (ItemChanged).
  void Changed() override;
  // The data item's copy, then from a layout item the box, label size,
  // value style, sample value, notes, display format and word wrap.
  void Assign(TPersistent& source) override;
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;

  TMDTextStyle& Style() const { return *style_; }
  TMDTextStyle& CaptionStyle() const { return *captionStyle_; }
  TMDTextStyle& AuxStyle() const { return *auxStyle_; }
  TMDConditionalStyleList& ConditionalStyles() const { return *conditionalStyles_; }
  // Copy the given style into the item's (Assign) and call Changed.
  void SetStyle(TMDTextStyle& style);
  void SetCaptionStyle(TMDTextStyle& style);

  Variant SampleValue;
  int32_t Position[4] = {0, 0, 0, 0};  // left, top, width, height
  int32_t LabelSize[2] = {0, 0};       // width, height

 protected:
  // The children of "styles"; descendants add theirs after these, so that
  // a streamed save writes them in place.
  virtual void SaveStyles(TXmlElement styles);
  virtual void LoadStyles(TXmlElement styles);

 private:
  void ReadConditionalStyles(TXmlElement element);

  std::unique_ptr<TMDTextStyle> style_;
  std::unique_ptr<TMDTextStyle> auxStyle_;
  TTextAlignment alignment_ = taAuto;
  bool wordwrap_ = false;
  std::unique_ptr<TMDTextStyle> captionStyle_;
  std::unique_ptr<TMDConditionalStyleList> conditionalStyles_;
};

// The layout item's alignment unless automatic; then right for integers,
// floats and currency, left for everything else.
TTextAlignment GetDataItemAlignment(TMDCustomDataItem& item);
// The same for an item known to be a layout item, without searching the
// class tree for it (a table asks for every cell of every row).
TTextAlignment GetDataItemAlignment(TMDLayoutItem& item);

}  // namespace kuv::Reports

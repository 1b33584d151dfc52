#pragma once
// TMDBasicStyle: the base of the report styles: a name and a change event.
// Styles are not reference counted; interfaces handed out for them do not
// keep them alive.
#include <functional>
#include <string>

#include "reports/model/md_serializable.h"
#include "reports/model/persistent_interfaced_object.h"

namespace kuv::Reports {

class TMDTextStyle;

struct IMDBasicStyle : virtual IInterface {
  static constexpr TGUID IID{0xC4B4B253, 0xDB63, 0x4C59, {0x93, 0x77, 0x2C, 0x01, 0x9E, 0x4C, 0x0B, 0xA2}};
  virtual std::string GetName() = 0;
  virtual void Changed() = 0;
};

class TMDBasicStyle : public TPersistentInterfacedObject, public virtual IMDBasicStyle {
 public:
  KUV_MD_QUERY(TMDBasicStyle, IMDBasicStyle)
  std::string ClassName() const override { return "TMDBasicStyle"; }

  // Takes the source's name when the own name is empty; a source that is
  // no style then raises "Invalid class typecast".
  void Assign(TPersistent& source) override;
  // Fires OnChange with the style.
  void Changed() override;
  std::string GetName() override { return name_; }
  virtual void SetName(const std::string& name) { name_ = name; }
  // The base writes, reads, merges and resets nothing.
  virtual void SaveToXML(TXmlElement) {}
  virtual void LoadFromXML(TXmlElement) {}
  virtual void Merge(IInterface*) {}
  // Merge for a style at hand, which text styles take without asking for
  // interfaces: a table merges several styles for each of its cells.
  virtual void MergeStyle(TMDBasicStyle& other) { Merge(&other); }
  // The text style whose values this style gives; nullptr when none.
  virtual TMDTextStyle* TextStyle() { return nullptr; }
  virtual void Reset() {}

  std::function<void(TMDBasicStyle& sender)> OnChange;

 private:
  std::string name_;
};

}  // namespace kuv::Reports

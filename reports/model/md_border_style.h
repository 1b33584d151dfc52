#pragma once
// TMDBorderStyle: which sides of a flow get a line, each side possibly "not
// set". Stacked border styles merge the other way round from text styles:
// the earlier set value wins. A plain new border style has every side
// vlFalse; Reset makes them vlNone.
//
// Attributes: borderleft, bordertop, borderright, borderbottom, each
// "True", "False" or "" (not set).
#include "reports/model/md_3bool.h"
#include "reports/model/md_basic_style.h"

namespace kuv::Reports {

struct IMDBorderStyle : virtual IMDBasicStyle {
  static constexpr TGUID IID{0x989D019B, 0xF91A, 0x460A, {0xBD, 0xA3, 0xCE, 0xA7, 0x9A, 0x41, 0x96, 0x9F}};
  virtual TMD3Bool GetBorderLeft() = 0;
  virtual void SetBorderLeft(TMD3Bool value) = 0;
  virtual TMD3Bool GetBorderTop() = 0;
  virtual void SetBorderTop(TMD3Bool value) = 0;
  virtual TMD3Bool GetBorderRight() = 0;
  virtual void SetBorderRight(TMD3Bool value) = 0;
  virtual TMD3Bool GetBorderBottom() = 0;
  virtual void SetBorderBottom(TMD3Bool value) = 0;
};

class TMDBorderStyle : public TMDBasicStyle, public IMDSerializable, public IMDBorderStyle {
 public:
  KUV_MD_QUERY(TMDBorderStyle, IMDBorderStyle, IMDSerializable, IMDBasicStyle)
  std::string ClassName() const override { return "TMDBorderStyle"; }

  // Each setter stores and fires Changed.
  TMD3Bool GetBorderLeft() override { return sides_[0]; }
  void SetBorderLeft(TMD3Bool value) override { SetSide(0, value); }
  TMD3Bool GetBorderTop() override { return sides_[1]; }
  void SetBorderTop(TMD3Bool value) override { SetSide(1, value); }
  TMD3Bool GetBorderRight() override { return sides_[2]; }
  void SetBorderRight(TMD3Bool value) override { SetSide(2, value); }
  TMD3Bool GetBorderBottom() override { return sides_[3]; }
  void SetBorderBottom(TMD3Bool value) override { SetSide(3, value); }

  // The name rule, then the sides of a border style; Changed.
  void Assign(TPersistent& source) override;
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;
  // From a border style: each side not set here takes the other's; Changed.
  void Merge(IInterface* other) override;
  // Every side not set; Changed.
  void Reset() override;

 private:
  void SetSide(int side, TMD3Bool value);

  TMD3Bool sides_[4] = {vlFalse, vlFalse, vlFalse, vlFalse};  // left, top, right, bottom
};

}  // namespace kuv::Reports

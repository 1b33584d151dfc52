#pragma once
// TMDBorderTableStyle: the border style of a band of a table (header, data
// rows, totals), with two more three-valued settings: lines between the
// band's rows ("borderrows") and between its columns ("bordercols"),
// written after the border style's attributes. Setting either fires
// nothing; Assign, Reset and Merge take them along and fire once.
#include "reports/model/md_border_style.h"

namespace kuv::Reports {

// The two settings a band adds; the sides are IMDBorderStyle's.
struct IMDBorderTableStyle : virtual IMDBasicStyle {
  static constexpr TGUID IID{0x2B1C7E54, 0x93A0, 0x4F6D, {0x8E, 0x21, 0x5C, 0x47, 0xD0, 0x13, 0xA9, 0x6B}};
  virtual TMD3Bool GetBorderRows() = 0;
  virtual void SetBorderRows(TMD3Bool value) = 0;
  virtual TMD3Bool GetBorderCols() = 0;
  virtual void SetBorderCols(TMD3Bool value) = 0;
};

class TMDBorderTableStyle : public TMDBorderStyle, public IMDBorderTableStyle {
 public:
  KUV_MD_QUERY(TMDBorderTableStyle, IMDBorderTableStyle, IMDBorderStyle, IMDSerializable, IMDBasicStyle)
  std::string ClassName() const override { return "TMDBorderTableStyle"; }

  TMD3Bool GetBorderRows() override { return borderRows_; }
  void SetBorderRows(TMD3Bool value) override { borderRows_ = value; }
  TMD3Bool GetBorderCols() override { return borderCols_; }
  void SetBorderCols(TMD3Bool value) override { borderCols_ = value; }

  void Assign(TPersistent& source) override;
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;
  // Each of the two not set here takes the other's.
  void Merge(IInterface* other) override;
  void Reset() override;

 private:
  TMD3Bool borderRows_ = vlFalse;
  TMD3Bool borderCols_ = vlFalse;
};

}  // namespace kuv::Reports

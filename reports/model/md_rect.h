#pragma once
// TMDRect: the margins or bounds of a document object, handed out as
// IMDRect. Each property setter fires OnChange; AssignRect copies silently.
#include <cstdint>
#include <functional>

#include "platform/controls/rect.h"
#include "reports/model/md_serializable.h"
#include "reports/model/persistent_interfaced_object.h"

namespace kuv {
class TControl;
}

namespace kuv::Reports {

struct IMDRect : virtual IInterface {
  static constexpr TGUID IID{0x6B0F9459, 0xCA23, 0x4CBE, {0xA4, 0x64, 0x63, 0x37, 0x0E, 0xED, 0x05, 0x4B}};
  virtual int32_t GetLeft() = 0;
  virtual int32_t GetTop() = 0;
  virtual int32_t GetRight() = 0;
  virtual int32_t GetBottom() = 0;
  virtual void SetLeft(int32_t value) = 0;
  virtual void SetTop(int32_t value) = 0;
  virtual void SetRight(int32_t value) = 0;
  virtual void SetBottom(int32_t value) = 0;
};

class TMDRect : public TPersistentInterfacedObject, public IMDSerializable, public IMDRect {
 public:
  explicit TMDRect(bool refCounted = false) : TPersistentInterfacedObject(refCounted) {}
  TMDRect(int32_t left, int32_t top, int32_t right, int32_t bottom, bool refCounted = false);
  KUV_MD_QUERY(TMDRect, IMDRect, IMDSerializable)
  std::string ClassName() const override { return "TMDRect"; }

  int32_t GetLeft() override { return left_; }
  int32_t GetTop() override { return top_; }
  int32_t GetRight() override { return right_; }
  int32_t GetBottom() override { return bottom_; }
  void SetLeft(int32_t value) override { Store(left_, value); }
  void SetTop(int32_t value) override { Store(top_, value); }
  void SetRight(int32_t value) override { Store(right_, value); }
  void SetBottom(int32_t value) override { Store(bottom_, value); }

  // Copies the four values without firing OnChange.
  void AssignRect(const TRect& rect);
  TRect Rect() const { return {left_, top_, right_, bottom_}; }
  // "left", "top", "right", "bottom"; reading goes through the setters, a
  // missing or non-numeric value giving 0; a missing element reads nothing.
  void SaveToXML(TXmlElement element) override;
  void LoadFromXML(TXmlElement element) override;
  // A new counted rectangle of the corners in screen coordinates, taken as
  // client coordinates of the control.
  IntfPtr<IMDRect> ToScreen(const TControl& control) const;

  std::function<void(TMDRect& sender)> OnChange;

 private:
  void Store(int32_t& field, int32_t value);

  int32_t right_ = 0;
  int32_t left_ = 0;
  int32_t bottom_ = 0;
  int32_t top_ = 0;
};

TRect MDRectToRect(IMDRect& rect);
// A new counted rectangle that frees itself with its last reference.
IntfPtr<IMDRect> RectToMDRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
IntfPtr<IMDRect> RectToMDRect(const TRect& rect);
// Inside, the right and bottom edges excluded.
bool MDRectContainsPoint(IMDRect& rect, TPoint point);

}  // namespace kuv::Reports

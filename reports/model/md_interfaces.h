/*
 * Declares abstract interfaces, so callers can work with a page item, data area or page without
 * knowing its class. A caller holding one interface reaches another on the same object by asking
 * QueryInterface for its IID. IMDDataArea and IMDPage extend IMDPageItem; the others stand
 * directly on IInterface and each add one ability that an object may or may not have. Results in
 * an IntfPtr carry a counted reference, while bare pointers, such as those from GetObject and
 * GetConditions, carry none.
 */
#pragma once
// The interfaces through which the rest of the system reaches the objects
// of a report or dashboard document. Operations are declared in their table
// order; an interface that extends another has the parent's first.
// Reference counting is the implementing class's own.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/interface.h"
#include "reports/model/md_object_info.h"
#include "reports/model/md_rect.h"
#include "reports/model/md_serializable.h"

namespace kuv {
// Forward declarations are enough here because these types appear only as pointers. Code that uses
// what they point to must include their own headers.
class TComponent;
namespace MDModel {
class TMDConditionList;
}
}  // namespace kuv

namespace kuv::Reports {

// The interfaces below return these types in IntfPtr, which a pure declaration allows while they
// are incomplete. A caller needs the full definition before it calls such a method.
struct IMDDataItem;
struct IMDDataItemList;
struct IMDBasicStyle;
struct IMDStyleList;

// What a drag-over handler is told: the drag entered, left or moved.
enum class TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };

// The source comes as a plain IInterface, so a handler has to query it for what it can supply, for
// example IMDDataItemDragSource or IMDNewItemDragSource. The pointer is not a counted one: a
// handler that keeps the source after the call must take its own reference.
struct IMDDragable : virtual IInterface {
  static constexpr TGUID IID{0x63746583, 0x9EDC, 0x4A98, {0xA2, 0x1B, 0xFC, 0x27, 0x46, 0x04, 0x10, 0x40}};
  virtual void DragDrop(IInterface* source, int32_t x, int32_t y) = 0;
  // The handler answers through accept, which is passed by reference; the method itself returns
  // nothing.
  virtual void DragOver(IInterface* source, int32_t x, int32_t y, TDragState state, bool& accept) = 0;
};

// Item kinds of GetItemKind.
inline constexpr uint8_t ikFlow = 0;
inline constexpr uint8_t ikTable = 1;
inline constexpr uint8_t ikChart = 2;
inline constexpr uint8_t ikPage = 3;
inline constexpr uint8_t ikOther = 4;

// The base is virtual, here and in the other interfaces, so a class that implements several of
// them has a single IInterface part. The cost is that a static_cast cannot go down from IInterface
// to one of these; use QueryInterface or dynamic_cast.
struct IMDPageItem : virtual IInterface {
  static constexpr TGUID IID{0x1799E98D, 0x8AA8, 0x4D3E, {0xB2, 0xA9, 0x4E, 0x32, 0x7F, 0xB5, 0xEE, 0xDC}};
  virtual IntfPtr<IMDRect> GetMargins() = 0;
  virtual IntfPtr<IMDRect> GetBoundsRect() = 0;
  virtual void SetBoundsRect(IMDRect* rect) = 0;
  virtual IntfPtr<IMDRect> GetScreenRect() = 0;
  virtual IntfPtr<IMDPageItem> GetParentItem() = 0;
  virtual std::string GetTypeCaption() = 0;
  virtual std::string GetTypeName() = 0;
  virtual uint8_t GetItemKind() = 0;
  virtual void Invalidate() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Deselect() = 0;
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& name) = 0;
  // Takes a size, not the right and bottom edges: an item reaching from 10 to 110 across is passed
  // as left 10 and width 100.
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
  // The implementing component; nullptr for items that are no component.
  virtual TComponent* GetObject() = 0;
  virtual void Delete() = 0;
  virtual IntfPtr<IMDPageItem> GetContainerItem() = 0;
  virtual void SetContainerItem(IMDPageItem* item) = 0;
};

// IMDPageItem is a virtual base, so a class that is both a data area and some other kind of page
// item still has one set of the page item operations to implement.
struct IMDDataArea : virtual IMDPageItem {
  static constexpr TGUID IID{0x6B68A999, 0xA3FA, 0x479F, {0x95, 0x8C, 0x58, 0x34, 0xF0, 0xAC, 0xEF, 0x87}};
  virtual bool IsDataArea() = 0;
  virtual IntfPtr<IMDDataArea> GetParentDataArea() = 0;
  // The renderer's state attached to the area, which the area owns.
  virtual TPersistent* GetRenderContext() = 0;
  // The caller gives up ownership by moving the context in. A pointer taken earlier from
  // GetRenderContext must not be used after the context has been replaced.
  virtual void SetRenderContext(std::unique_ptr<TPersistent> context) = 0;
  virtual bool IsEmpty() = 0;
  virtual bool HasOwnQuery() = 0;
  virtual std::string GetDescription() = 0;
  virtual MDModel::TMDConditionList* GetConditions() = 0;
  virtual IntfPtr<IMDDataItemList> GetDataContext() = 0;
  virtual std::string GetDataSetPath() = 0;
  virtual void SetDataSetPath(const std::string& path) = 0;
  virtual bool GetDistinctValues() = 0;
  virtual void SetDistinctValues(bool value) = 0;
  // The count and the indexed getter belong together: walk the lists from 0 to the count less 1.
  // GetDataContext returns a single list of the same type and takes no index.
  virtual int32_t GetDataItemListCount() = 0;
  virtual IntfPtr<IMDDataItemList> GetDataItemList(int32_t index) = 0;
  virtual IntfPtr<IMDDataItem> GetSelectedDataItem() = 0;
  virtual void DeleteSelected() = 0;
};

// A page; its object is the page's control (GetObject).
struct IMDPage : virtual IMDPageItem {
  static constexpr TGUID IID{0x69BA0666, 0x8A7A, 0x4CBC, {0xBF, 0x4C, 0x43, 0x7D, 0x7B, 0x99, 0x1E, 0x11}};
  // The type is chosen by name at run time, so the caller needs no class of the new item; it gets
  // the item back as a counted IMDPageItem.
  virtual IntfPtr<IMDPageItem> AddItemOfType(const std::string& typeName) = 0;
};

// Asking and doing are separate calls, so a caller can test IsPrepared without starting the work.
struct IMDPreparedItem : virtual IInterface {
  static constexpr TGUID IID{0x832B10F4, 0xDC29, 0x4D28, {0xA5, 0xCD, 0x89, 0xDD, 0x00, 0x3A, 0xEA, 0x01}};
  virtual bool IsPrepared() = 0;
  virtual void Prepare() = 0;
};

struct IMDDataAreaList : virtual IInterface {
  static constexpr TGUID IID{0x628B4CCB, 0xA72D, 0x4150, {0xB2, 0x38, 0x3D, 0x40, 0xB1, 0x18, 0x7B, 0xCF}};
  virtual IntfPtr<IMDDataArea> GetArea(int32_t index) = 0;
  virtual int32_t GetAreaCount() = 0;
};

struct IMDGroupInfoSource : virtual IInterface {
  static constexpr TGUID IID{0x764FD629, 0x5E8C, 0x4291, {0xAA, 0xF0, 0x4E, 0x5B, 0x22, 0xD9, 0xAA, 0x2A}};
  virtual IntfPtr<IMDOGroupInfo> GetGroupInfo() = 0;
};

struct IMDViewMode : virtual IInterface {
  static constexpr TGUID IID{0x912EF95E, 0x6A05, 0x4501, {0x84, 0x92, 0xBB, 0x29, 0xBC, 0xDD, 0xE2, 0xD1}};
  virtual bool GetViewMode() = 0;
  virtual void SetViewMode(bool value) = 0;
};

// Styles are addressed by name, not by index. The functions in md_item_conditional_styles.cpp do
// these four jobs for one layout item; there, deleting an unknown name does nothing and finding
// one gives an empty pointer.
struct IMDConditionalStyles : virtual IInterface {
  static constexpr TGUID IID{0xD872B013, 0x9E5A, 0x4B47, {0xA9, 0xBB, 0x04, 0x8E, 0xC4, 0x2B, 0x6A, 0xE9}};
  virtual void DeleteConditionalStyle(const std::string& name) = 0;
  virtual IntfPtr<IMDBasicStyle> GetConditionalStyle(const std::string& name) = 0;
  virtual IntfPtr<IMDBasicStyle> AddConditionalStyle(const std::string& name) = 0;
  virtual IntfPtr<IMDStyleList> GetConditionalStyles() = 0;
};

// Separate from IMDConditionalStyles, so an object can offer this list without supporting styles
// that are added and deleted by name.
struct IMDLayoutStyles : virtual IInterface {
  static constexpr TGUID IID{0xAC5B6FFE, 0xECD5, 0x4D50, {0xB3, 0xB9, 0xCC, 0x4B, 0x8C, 0x06, 0x50, 0x6C}};
  virtual IntfPtr<IMDStyleList> GetLayoutStyles() = 0;
};

struct IMDSelectionStyles : virtual IInterface {
  static constexpr TGUID IID{0x994F2972, 0xF381, 0x4250, {0x85, 0x85, 0x3A, 0xAC, 0x40, 0xE0, 0x22, 0xD9}};
  virtual IntfPtr<IMDStyleList> GetSelectionStyles() = 0;
};

// GetDragInfo describes one dragged entry by index, and EndDrag carries the outcome back to the
// source, with accepted as the flag to test.
struct IMDDataItemDragSource : virtual IInterface {
  static constexpr TGUID IID{0xFC2684E9, 0x0198, 0x4719, {0xAC, 0x85, 0x36, 0xCF, 0x04, 0x04, 0x2A, 0x10}};
  virtual IntfPtr<IMDOInfo> GetDragInfo(int32_t index) = 0;
  virtual void EndDrag(const std::string& expression, bool accepted) = 0;
};

// Has no operations: the answer to QueryInterface for this IID is all the information there is. A
// class that should be recognised must list the interface among those it answers.
struct IMDPageHeaderMarker : virtual IInterface {
  static constexpr TGUID IID{0xF3B306D5, 0x2AFB, 0x44A7, {0xBB, 0x59, 0x9B, 0x4C, 0xCF, 0xB9, 0xEB, 0xBA}};
};

struct IMDSelectorSource : virtual IInterface {
  static constexpr TGUID IID{0x3B77366B, 0x1560, 0x4186, {0xB2, 0xB6, 0xCF, 0x19, 0xD0, 0x9B, 0x70, 0x86}};
  virtual IntfPtr<IMDDataArea> GetSelectedDataArea() = 0;
};

// The new item is described only by a type name, the same form that AddItemOfType of IMDPage
// takes, so no item has to exist during the drag.
struct IMDNewItemDragSource : virtual IInterface {
  static constexpr TGUID IID{0xBD30C5ED, 0x52F1, 0x4A9A, {0x8A, 0x74, 0xA9, 0x13, 0x8D, 0x31, 0x07, 0x0E}};
  virtual std::string GetItemTypeName() = 0;
  virtual bool CanCreate() = 0;
};

}  // namespace kuv::Reports

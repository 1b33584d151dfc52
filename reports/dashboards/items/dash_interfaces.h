#pragma once
// The interfaces through which dashboards and their items drive each other
// and hand context (selected rows, prompt values) from one to another.
// Operations are declared in their table order. Values pass between items
// only through interfaces asked for at run time.
#include <cstdint>
#include <string>
#include <vector>

#include "dimmod/kuv_xml_dom.h"
#include "platform/core/interface.h"
#include "platform/values/variant.h"
#include "reports/model/md_interfaces.h"
#include "server/common/entry/host_interfaces.h"

namespace kuv {
class TWinControl;
}  // namespace kuv

namespace kuv::Reports {

// An item or dashboard driven as a unit. Tags are the prompt values that a
// dashboard hands down to its items.
struct IMDDashViewlet : virtual IInterface {
  static constexpr TGUID IID{0x65C6FE22, 0x4D49, 0x4EFF, {0x8A, 0x27, 0xC1, 0x80, 0xC7, 0x6F, 0x32, 0x51}};
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpened() = 0;
  virtual bool IsReady() = 0;
  virtual void Unprepare() = 0;
  virtual void Prepare() = 0;
  virtual void Refresh() = 0;
  virtual std::string GetName() = 0;
  virtual int32_t GetRefreshInterval() = 0;
  virtual void SetRefreshInterval(int32_t minutes) = 0;
  virtual IntfPtr<IkuvData> FindData(const std::string& name) = 0;
  virtual void ClearTags() = 0;
  virtual Variant GetTag(const std::string& name) = 0;
  virtual void SetTag(const std::string& name, const Variant& value) = 0;
};

// One section of name and value pairs, as a rule the current row of a data view.
struct IMDContextValues : virtual IInterface {
  static constexpr TGUID IID{0x1E92BE8D, 0xE410, 0x41B4, {0x97, 0xC8, 0xE2, 0x2C, 0x41, 0x45, 0xCC, 0x72}};
  virtual int32_t Count() = 0;
  virtual std::string GetName(int32_t index) = 0;
  virtual Variant GetValue(int32_t index) = 0;
};

// A source of context. Not active: the context is not available yet, and
// items that depend on it must not query.
struct IMDContextFilter : virtual IInterface {
  static constexpr TGUID IID{0x169D8113, 0x3F5A, 0x44D8, {0x8D, 0x54, 0xDC, 0x5E, 0x3B, 0x1A, 0x66, 0xB0}};
  virtual int32_t Count() = 0;
  virtual IntfPtr<IMDContextValues> Get(int32_t index) = 0;
  virtual bool IsActive() = 0;
};

// Drill dashboards are shown in their own windows but belong to the item
// that opened them: upward walks ask this before the parent control.
struct IMDLogicalParent : virtual IInterface {
  static constexpr TGUID IID{0x446B85A3, 0xAC93, 0x4745, {0xB2, 0x7F, 0x4E, 0xC7, 0x77, 0x4E, 0x0E, 0x84}};
  virtual TWinControl* GetLogicalParent() = 0;
  virtual void SetLogicalParent(TWinControl* control) = 0;
};

// The marker of the dashboard header item.
using IMDDashHeaderItem = IMDPageHeaderMarker;

// The sources found through an item's context links and the member
// expressions those links ask for; it has no interface identifier.
struct IMDContextFilterList {
  virtual ~IMDContextFilterList() = default;
  virtual int32_t Count() const = 0;
  virtual IntfPtr<IMDContextFilter> Get(int32_t index) const = 0;
  virtual const std::vector<std::string>& Expressions() const = 0;
  // Exact, case-sensitive.
  virtual bool ContainsExpression(const std::string& name) const = 0;
  virtual void Put(int32_t index, IMDContextFilter* filter) = 0;
  virtual void Add(IMDContextFilter* filter) = 0;
  virtual void AddExpression(const std::string& text) = 0;
};

// A drill dashboard.
struct IMDDrillContext : virtual IInterface {
  static constexpr TGUID IID{0x5595D073, 0x9B9C, 0x48F4, {0xAD, 0x0C, 0x70, 0xB5, 0x74, 0x28, 0xD5, 0xD3}};
  virtual std::string GetName() = 0;
  virtual std::string GetCaption() = 0;
  // The context the drill-down was opened with; nil when none.
  virtual IntfPtr<IMDContextFilter> GetContextFilter() = 0;
  virtual void SetContextFilter(IMDContextFilter* filter) = 0;
  virtual void SetParent(TWinControl* control) = 0;
  virtual void SaveToXML(TXmlElement element) = 0;
  virtual void LoadFromXML(TXmlElement element) = 0;
  virtual void DisableAutoRefresh() = 0;
};

// The values typed into an item's prompt frame, by parameter name.
struct IMDPromptValues : virtual IInterface {
  static constexpr TGUID IID{0x8318E77A, 0x52AC, 0x457D, {0x82, 0xE5, 0x2F, 0x62, 0xEF, 0xD4, 0xEA, 0x2B}};
  virtual bool HasValue(const std::string& name) = 0;
  virtual Variant GetValue(const std::string& name) = 0;
};

// Told when a data view's current row changed.
struct IMDContextListener : virtual IInterface {
  static constexpr TGUID IID{0x3921782C, 0x4D02, 0x45FD, {0x87, 0xF1, 0xEA, 0xA3, 0x20, 0xB5, 0x45, 0x7C}};
  virtual void ContextChanged(IMDDashViewlet* source) = 0;
};

// Whether an item shows its prompt frame (live mode) or not (design mode).
struct IMDPromptHost : virtual IInterface {
  static constexpr TGUID IID{0x912EF95E, 0x6A05, 0x4501, {0x84, 0x92, 0xBB, 0x29, 0xBC, 0xDD, 0xE2, 0xD1}};
  virtual bool GetShowPrompt() = 0;
  virtual void SetShowPrompt(bool value) = 0;
};

// When the item's data were made on the server; 0 when not known.
struct IMDRefreshDate : virtual IInterface {
  static constexpr TGUID IID{0x70D05E40, 0x2BBC, 0x4D4B, {0x97, 0xDE, 0xA2, 0x4F, 0x3F, 0xF7, 0x47, 0x3B}};
  virtual double GetRefreshDate() = 0;
};

// Opens the item's settings editor.
struct IMDItemSettings : virtual IInterface {
  static constexpr TGUID IID{0xD55B94F6, 0x888C, 0x429E, {0xAF, 0xA3, 0xE2, 0x3F, 0x47, 0x95, 0xEA, 0xE6}};
  virtual void EditSettings() = 0;
};

}  // namespace kuv::Reports

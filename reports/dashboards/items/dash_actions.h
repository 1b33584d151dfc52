#pragma once
// Item actions: what happens when the user activates a row of a data view.
// A "link" hands the outermost dashboard's OnLink a text built from the
// current row's values; a "drill" opens a drill dashboard over the row.
// The attributes an action's text names as "${Attribute}" are queried as
// hidden columns, so their values are in every row.
//
// XML, one "action" per action inside the item's "actions":
//   caption      shown in the chooser
//   actiontype   "link" or "drill"
//   actionText   link template, or the drill's name
//   IsDefault    'T' or 'F', quotes included; written only
#include <memory>
#include <string>
#include <vector>

#include "dimmod/kuv_xml_dom.h"
#include "reports/model/md_serializable.h"

namespace kuv {
class TField;
struct TCanvasFont;
}

namespace kuv::Reports {

class TMDODashDataView;

class TMDODashAction {
 public:
  explicit TMDODashAction(TMDODashDataView& owner) : owner_(owner) {}
  // Every action read is a default one.
  void LoadFromXML(TXmlElement element);
  void SaveToXML(TXmlElement element) const;
  // Drill or link, by exact type; other types do nothing.
  void Run();

  bool Default = false;
  std::string Text;
  std::string ActionType;
  std::string Caption;

 private:
  void RunLinkAction();
  void RunDrillAction();

  TMDODashDataView& owner_;
};

class TMDODashActionList {
 public:
  explicit TMDODashActionList(TMDODashDataView& owner) : owner_(owner) {}
  void Add(std::unique_ptr<TMDODashAction> action) { actions_.push_back(std::move(action)); }
  int32_t Count() const { return static_cast<int32_t>(actions_.size()); }
  TMDODashAction& Items(int32_t index) const { return *actions_.at(static_cast<size_t>(index)); }
  // Appends the actions of the element; nothing for a nil one.
  void LoadFromXML(TXmlElement element);
  void SaveToXML(TXmlElement element) const;

 private:
  TMDODashDataView& owner_;
  std::vector<std::unique_ptr<TMDODashAction>> actions_;
};

// No action: nothing; one: it runs; several: the chooser "Ações" lists
// their captions, and a double click on one runs it.
void ChooseAndRunAction(TMDODashActionList& actions, const TCanvasFont& font);
// The field's current value as a literal of the query language: texts
// quoted as context values are, numbers with ".", 'T'/'F', dates
// 'mm/dd/yyyy', times 'hh:nn:ss', date-times both; other types "".
std::string FieldLiteral(TField& field);
// The literal of the last result field whose source expression is the
// attribute (ASCII case ignored); "" when that field is not in the result;
// the name itself when no field has it.
std::string AttributeLiteral(TMDODashDataView& view, const std::string& name);

}  // namespace kuv::Reports

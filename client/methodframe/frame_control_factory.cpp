/*
 * Makes a frame's controls from a process-wide table that maps kind names to creator functions.
 * RegisterStandardFrameControls enters the creators defined here, and CreateFrameControl looks one
 * up, runs it, names the control and places it on the page. Creators get the field, data source
 * and read-only state from the context; several build on two templates that bind a control to its
 * field. A kind must be registered before it is requested, or creation raises. The table is read
 * and changed only under its lock.
 */
#include "client/methodframe/frame_control_factory.h"

#include <map>
#include <mutex>

#include "client/checklists/db_flat_check_list_box.h"
#include "client/checklists/db_popup_check_list_box.h"
#include "client/framecontrols/custom_editor_container.h"
#include "client/framecontrols/frame_db_edit.h"
#include "client/frameeditors/flat_db_check_box.h"
#include "client/frameeditors/flat_db_memo.h"
#include "client/frameeditors/flat_rich_edit.h"
#include "client/grids/record_editor.h"
#include "client/methodviews/interface_known.h"
#include "client/ui/db_date_edit.h"
#include "client/ui/hl_db_image.h"
#include "platform/controls/win_control.h"
#include "platform/core/exception.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

// Lock guards Creators. A creator is copied out of the map and run without the lock held.
struct TFrameControlTable {
  std::mutex Lock;
  std::map<std::string, TFrameControlCreator> Creators;
};

// The local static is built on the first call, so a registration made during static initialization
// finds the table ready. C++ makes this first construction thread-safe.
TFrameControlTable& FrameControlTable() {
  static TFrameControlTable table;
  return table;
}

// A data-aware control on the field, enabled when editable.
template <class T>
std::unique_ptr<T> FieldBoundControl(const TFrameControlContext& context) {
  auto control = std::make_unique<T>();
  control->SetDataSource(context.DataSource);
  control->SetDataField(context.Field.Name);
  control->SetEnabled(context.Editable());
  return control;
}

// The same, read-only as the field.
template <class T>
std::unique_ptr<T> BoundControl(const TFrameControlContext& context) {
  auto control = FieldBoundControl<T>(context);
  // Passes on the field's flag alone. A read-only frame acts through Editable() instead, which
  // disables the control without marking it read-only.
  control->SetReadOnly(context.Field.ReadOnly);
  return control;
}

std::unique_ptr<TControl> CreateDateEditControl(const TFrameControlContext& context) {
  return BoundControl<TDBDateEdit>(context);
}

std::unique_ptr<TControl> CreateImageControl(const TFrameControlContext& context) {
  auto image = BoundControl<ThlDBImage>(context);
  image->SetMaxSize(static_cast<uint32_t>(context.MaxImageSize));
  return image;
}

// The embedded record editor of a grid field.
std::unique_ptr<TControl> CreateGridViewControl(const TFrameControlContext& context) {
  const TFieldInfo& f = context.Field;
  auto editor = std::make_unique<TRecordEditor>();
  editor->MaxImageSize = context.MaxImageSize;
  // The test keeps an empty name out of the fill methods of a field without a lookup.
  if (!f.LookupName.empty()) editor->FillMethods.push_back(QualifiedLookup(context));
  editor->SetVisible(false);
  editor->SetEnabledState(context.Editable());
  editor->SetReadOnly(f.ReadOnly);
  // The options text is searched in upper case, so the word counts in any letter case and at any
  // position. A read-only field skips the setting altogether.
  if (!f.ReadOnly) editor->SetEditOnly(AnsiUpperCase(f.Options).find("EDITONLY") != std::string::npos);
  editor->SetDataSource(context.DataSource);
  editor->SetFieldName(f.Name);
  // Starts 150 high and grows only if the editor needs more: a least height of 180 gives 180,
  // while 120 leaves 150. The width is kept in both calls.
  editor->SetBounds(0, 0, editor->Width(), 150);
  if (const int32_t least = editor->LeastHeight(); least > editor->Height())
    editor->SetBounds(0, 0, editor->Width(), least);
  return editor;
}

std::unique_ptr<TControl> CreateEditControl(const TFrameControlContext& context) {
  auto edit = BoundControl<TFrameDBEdit>(context);
  // The entry stores the flag as a number, and any value other than 0 keeps the case.
  edit->SetKeepCase(context.Field.KeepCase != 0);
  return edit;
}

std::unique_ptr<TControl> CreateMemoControl(const TFrameControlContext& context) {
  return BoundControl<TFlatDBMemo>(context);
}

std::unique_ptr<TControl> CreateRichMemoControl(const TFrameControlContext& context) {
  return BoundControl<TFlatRichEdit>(context);
}

std::unique_ptr<TControl> CreateCheckBoxControl(const TFrameControlContext& context) {
  // Built without the read-only step, so a read-only field shows itself here only as a disabled
  // control. The two check list creators below do the same.
  return FieldBoundControl<TFlatDBCheckBox>(context);
}

std::unique_ptr<TControl> CreateCheckListControl(const TFrameControlContext& context) {
  auto list = FieldBoundControl<TDBFlatCheckListBox>(context);
  list->LookupTrans = QualifiedLookup(context);
  return list;
}

std::unique_ptr<TControl> CreateCheckListPopupControl(const TFrameControlContext& context) {
  auto popup = FieldBoundControl<TDBPopupCheckListBox>(context);
  popup->SetLookupTrans(QualifiedLookup(context));
  return popup;
}

// The window a custom editor shows in; the editor's module fills it.
std::unique_ptr<TControl> CreateCustomControl(const TFrameControlContext& context) {
  // No data source or field name is set here; the container receives only its enabled state.
  auto container = std::make_unique<TCustomEditorContainter>();
  container->SetEnabled(context.Editable());
  return container;
}

}  // namespace

std::string QualifiedLookup(const TFrameControlContext& context) {
  // A fixed list carries its items in the name itself. Qualifying it would put the library in
  // front of the "list:" prefix by which it is recognized.
  if (context.Field.FixedList) return context.Field.LookupName;
  return QualifiedLookupName(context.Field.LookupName, context.ViewLibrary);
}

void RegisterFrameControl(const std::string& kindName, TFrameControlCreator creator) {
  TFrameControlTable& table = FrameControlTable();
  std::lock_guard<std::mutex> guard(table.Lock);
  // Assigning through the index replaces an existing entry, so the last registration of a kind
  // wins.
  table.Creators[kindName] = std::move(creator);
}

bool FrameControlRegistered(const std::string& kindName) {
  TFrameControlTable& table = FrameControlTable();
  std::lock_guard<std::mutex> guard(table.Lock);
  return table.Creators.count(kindName) != 0;
}

std::unique_ptr<TControl> CreateFrameControl(const std::string& kindName, const std::string& frameName,
                                             TWinControl* page, const TFrameControlContext& context) {
  // The creator is copied under the lock and called after its release. The mutex is not recursive,
  // so a creator that registers or makes another control would otherwise lock it twice. The copy
  // also stays valid if the kind is registered anew in the meantime.
  TFrameControlCreator creator;
  {
    TFrameControlTable& table = FrameControlTable();
    std::lock_guard<std::mutex> guard(table.Lock);
    auto found = table.Creators.find(kindName);
    if (found == table.Creators.end()) throw Exception("No control is registered for the kind " + kindName);
    creator = found->second;
  }
  std::unique_ptr<TControl> control = creator(context);
  // Naming and placing happen here and not in the creators, so a newly registered kind gets both
  // without code of its own. The page may be null, which leaves the control without a parent; the
  // caller receives ownership in either case.
  control->SetName(ControlName(frameName, context.Field.Name));
  if (page) control->SetParent(page);
  return control;
}

// Lookup transactions not known by their own name belong to the view's library.
std::string QualifiedLookupName(const std::string& name, const std::string& viewLibrary) {
  // With view library "teste", an unknown "Item" becomes "teste.Item". The result is not looked up
  // again, so it may still name an interface the registry does not know.
  if (name.empty() || InterfaceKnown(name) || viewLibrary.empty()) return name;
  return viewLibrary + "." + name;
}

std::string ControlName(const std::string& frameName, const std::string& fieldName) {
  // Works on a copy, so the caller's field name keeps its separators: frame "F" and field
  // "ITENS.PRODUTO" give "F_ctl_ITENS_PRODUTO".
  std::string field = fieldName;
  for (char& ch : field)
    if (ch == '.' || ch == '/') ch = '_';
  return frameName + "_ctl_" + field;
}

// Registers by replacement, so a library that wants its own control for one of these kinds must
// register it after this call. "LookupComboBox", "LookupListBox", "Rowset", "RowsetView" and
// "SingleRowsetView", which FieldKindName can also return, are not entered here and need their own
// registration before use.
void RegisterStandardFrameControls() {
  RegisterFrameControl("DateEdit", CreateDateEditControl);
  RegisterFrameControl("Image", CreateImageControl);
  RegisterFrameControl("GridView", CreateGridViewControl);
  RegisterFrameControl("Edit", CreateEditControl);
  RegisterFrameControl("Memo", CreateMemoControl);
  RegisterFrameControl("RTFMemo", CreateRichMemoControl);
  RegisterFrameControl("CheckBox", CreateCheckBoxControl);
  RegisterFrameControl("CheckList", CreateCheckListControl);
  RegisterFrameControl("CheckListPopup", CreateCheckListPopupControl);
  RegisterFrameControl("Custom", CreateCustomControl);
}

}  // namespace kuv

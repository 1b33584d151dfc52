// Column layouts: the grid keeps per transaction the visible fields, their
// order, widths, captions and flags in the customisation store of the
// document's settings registry, merged over the application, group and
// user levels, and re-applies it, then the user's own arrangement of the
// columns, each time its view opens.
#include <algorithm>

#include "client/grids/db_grid_ex.h"
#include "client/methodviews/method_view.h"
#include "client/ui/customize_dialog.h"
#include "client/ui/document_interfaces.h"
#include "client/ui/registry_holder.h"
#include "platform/controls/message_queue.h"
#include "server/common/objects/com_string.h"
#include "server/common/objects/object_runtime.h"
#include "server/system/method_view_customizer.h"
#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

// Upper case, because IsPassThrough compares it with the upper-cased transaction name.
constexpr const char* kPassThrough = "KUVSYSTEM.DIRECT.PASSTHROUGH";
constexpr int32_t kUserLevel = 2;
// Merged mode is for reading the layout to show; single-level mode, with the user level, is for
// writing or resetting the user's own.
constexpr uint8_t kMergedMode = 0, kSingleLevelMode = 1;
constexpr int32_t kMaxDefaultWidth = 30;

// Kind 0 is also the answer when there is no result or no schema, so callers that need a schema
// test for it themselves.
uint8_t SchemaKind(TkuvCustomMethodView& view) {
  TkuvRecordset* result = view.GetResultRecordset();
  return result && result->Schema() ? result->Schema()->GetKind() : 0;
}

// A field the dataset shows that the result lacks (a field the screen added), and where it stood.
struct TFieldEntry {
  std::string FieldName;
  int32_t Index;
};

}  // namespace

bool TDBGridEx::IsPassThrough() {
  TkuvCustomMethodView* view = View();
  return view && AnsiUpperCase(view->GetTransaction()) == kPassThrough;
}

// Walks up from the grid's parent, so the nearest enclosing document wins. Attach takes over the
// reference that GetInterface handed out. The result is empty when no ancestor is a document.
IntfPtr<IDocument> TDBGridEx::FindDocument() {
  for (TWinControl* parent = Parent(); parent; parent = parent->Parent()) {
    void* document = nullptr;
    if (parent->GetInterface(IDocument::IID, &document) && document)
      return IntfPtr<IDocument>::Attach(static_cast<IDocument*>(document));
  }
  return {};
}

// The document's holder comes first, then the nearest ancestor that holds a registry; a holder
// without one is passed over. The result can be empty, which callers must test.
IntfPtr<IRegistry> TDBGridEx::GetLayoutRegistry() {
  IntfPtr<IRegistry> registry;
  if (IntfPtr<IDocument> document = FindDocument()) {
    IntfPtr<IFrame> holder;
    document->GetHolder(holder);
    if (holder) holder->GetRegistry(registry);
  }
  if (registry) return registry;
  for (TWinControl* parent = Parent(); parent; parent = parent->Parent())
    if (auto* holder = dynamic_cast<TRegistryHolder*>(parent))
      if (IRegistry* held = holder->HeldRegistry()) return IntfPtr<IRegistry>(held);
  return registry;
}

// Replaces whatever suffix held. Pass-through grids share one transaction name, so the first
// non-empty control name from the grid upwards tells their layouts apart: an unnamed grid on a
// parent named Sales, with schema kind 0, gives ResultSet\Sales.
void TDBGridEx::GetLayoutKeySuffix(std::string& suffix) {
  TkuvCustomMethodView* view = View();
  suffix = view && SchemaKind(*view) == 0 ? "ResultSet" : "";
  if (!IsPassThrough()) return;
  for (TControl* c = this; c; c = c->Parent()) {
    if (c->Name().empty()) continue;
    suffix += (suffix.empty() ? "" : "\\") + c->Name();
    return;
  }
}

// Needs a view, which it uses untested. The store comes back configured but not loaded, so that
// the caller can still give it a structure before Load.
std::unique_ptr<TMethodViewCustomizer> TDBGridEx::LayoutStore(IntfPtr<IRegistry> registry, int32_t level,
                                                              uint8_t mode, uint8_t kind) {
  auto store = std::make_unique<TMethodViewCustomizer>();
  store->SetMethodName(View()->GetTransaction());
  store->SetRegistry(std::move(registry));
  store->SetMode(mode);
  store->SetLevel(level);
  store->SetParamsMode(kind == 1);
  GetLayoutKeySuffix(store->SubKey);
  return store;
}

void TDBGridEx::GiveStructure(TMethodViewCustomizer& store, const TKUVCustomSymbolDefs& defs) {
  TKUVSymbolDefs visible;
  visible.Assign(defs);
  // Runs backwards so that a removal doesn't shift the symbols still to be visited.
  for (int i = visible.Count() - 1; i >= 0; --i)
    if (!(visible.GetItem(i).Flags & kDefVisible)) visible.RemoveSymbol(visible.GetItem(i).Name());
  store.SetStruct(&visible);
  store.UseStructKey = StoreStructure;
}

void TDBGridEx::ApplyCustomization() {
  if (NoCustomCFG) return;
  IntfPtr<IRegistry> registry = GetLayoutRegistry();
  TkuvCustomMethodView* view = View();
  TkuvRecordset* result = view ? view->GetResultRecordset() : nullptr;
  if (registry && result && result->Schema()) {
    std::unique_ptr<TMethodViewCustomizer> store = LayoutStore(registry, 0, kMergedMode, SchemaKind(*view));
    // While reverting, the copy taken before the first layout is used, because applying a layout
    // can clear visible flags and GiveStructure drops fields without them.
    if (IsPassThrough())
      GiveStructure(*store, reverting_ && savedStructure_ ? *savedStructure_ : *result->Schema());
    // Copied once, before ApplyStoredLayout writes to the result's field definitions; later calls
    // keep that first copy for RevertLayout.
    if (!savedStructure_) {
      savedStructure_ = std::make_unique<TKUVSymbolDefs>();
      savedStructure_->Assign(*result->Schema());
    }
    store->Load();
    RunThen([&] { WithLayoutLock([&] { ApplyStoredLayout(*store); }); },
            [&] {
              // Taken only when there is no arrangement yet, so that reopening the view doesn't
              // replace the user's own. It runs after the layout lock has ended.
              if (ColumnSnapshot.empty()) RememberColumns();
            });
  }
  // Also called when no registry or result was found and nothing was applied, but not under
  // NoCustomCFG.
  if (OnCustomizationApplied) OnCustomizationApplied(*this);
}

// Expects a loaded store and a view with a result, as ApplyCustomization ensures. Settings go to
// the definitions and fields first, then the order, then the user's arrangement over both, and
// last the added fields' places.
void TDBGridEx::ApplyStoredLayout(TMethodViewCustomizer& store) {
  TkuvCustomMethodView& view = *View();
  TkuvRecordset& result = *view.GetResultRecordset();
  std::vector<TFieldEntry> added;
  // Positions are noted before any field moves. The group level field is left out, as it belongs
  // to the grouping and not to the screen.
  for (int32_t i = 0; i < view.FieldCount(); ++i)
    if (result.FieldIndex(view.Fields(i).FieldName()) < 0 && view.Fields(i).FieldName() != kTreeLevelField)
      added.push_back({view.Fields(i).FieldName(), i});
  view.DisableControls();
  RunThen(
      [&] {
        FieldList.clear();
        std::vector<const TKUVCItem*> byDefinition, shown;
        for (int32_t i = 0; i < result.FieldCount(); ++i) {
          TKUVSymbolDef& def = result.FieldDef(i);
          if (!store.HasItem(def.Name())) continue;
          const TKUVCItem& entry = store.ItemByName(def.Name());
          // Read before the flag is cleared below. A stored entry can hide a field but not reveal
          // one that its definition hides; a field hidden only by the entry still reaches
          // FieldList through byDefinition.
          const bool definedVisible = def.Flags & kDefVisible;
          if (definedVisible && !entry.Visible) def.Flags &= static_cast<uint16_t>(~kDefVisible);
          def.Flags = entry.NotNull ? def.Flags | kDefRequired : def.Flags & static_cast<uint16_t>(~kDefRequired);
          def.Flags = entry.ReadOnly ? def.Flags | kDefReadOnly : def.Flags & static_cast<uint16_t>(~kDefReadOnly);
          def.SetCaption(entry.FieldLabel);
          def.DefaultExpression = entry.DefaultValue;
          def.Order = static_cast<uint16_t>(entry.Order);
          def.SetGroupName(entry.GroupName);
          if (definedVisible) byDefinition.push_back(&entry);
          if (entry.Visible && definedVisible) shown.push_back(&entry);
          TField* field = view.FindField(def.Name());
          if (!field) continue;
          field->Visible = def.Flags & kDefVisible;
          field->ReadOnly = def.Flags & kDefReadOnly;
          field->SetDisplayLabel(def.GetCaption());
          // The cap comes before the stored width, so it limits defaults only: a width of 80
          // becomes 30, but a stored 45 then stands.
          if (field->DisplayWidth() > kMaxDefaultWidth) field->SetDisplayWidth(kMaxDefaultWidth);
          if (entry.Flags & kcDisplayWidth) field->SetDisplayWidth(entry.DisplayWidth);
          if (view.RequiredFromDefs) field->Required = def.Flags & kDefRequired;
          field->DefaultExpression = def.DefaultExpression;
          // Once an arrangement exists, a field missing from it stays hidden even if the stored
          // layout shows it.
          if (!ColumnSnapshot.empty() &&
              std::none_of(ColumnSnapshot.begin(), ColumnSnapshot.end(),
                           [&](const TConfigFieldsGrid& c) { return AnsiSameText(c.FieldName, def.Name()); }))
            field->Visible = false;
        }
        auto byOrder = [](const TKUVCItem* a, const TKUVCItem* b) { return a->Order < b->Order; };
        // Stable, so entries with equal Order keep the result's field order.
        std::stable_sort(byDefinition.begin(), byDefinition.end(), byOrder);
        std::stable_sort(shown.begin(), shown.end(), byOrder);
        // Positions are the ranks among the shown entries, not the stored numbers: orders 10, 20
        // and 40 become 0, 1 and 2.
        for (size_t p = 0; p < shown.size(); ++p)
          if (TField* field = view.FindField(shown[p]->Name)) field->SetIndex(static_cast<int32_t>(p));
        // When a pass-through grid reverts, the arrangement is empty and the call only puts the
        // columns back to their default state.
        if (!ColumnSnapshot.empty() || (reverting_ && IsPassThrough())) ApplyColumnSnapshot();
        // Done after the moves above, which would otherwise shift the added fields away from their
        // places.
        for (const TFieldEntry& entry : added)
          if (TField* field = view.FindField(entry.FieldName)) field->SetIndex(entry.Index);
        for (const TKUVCItem* entry : byDefinition) FieldList.push_back({entry->Name, entry->FieldLabel});
      },
      [&] { view.EnableControls(); });
}

void TDBGridEx::ApplyColumnSnapshot() {
  TDataSet& dataSet = *DataLink().DataSet();
  if (HandleAllocated()) PostMessage(Handle(), kMsgDeferredLayout, 0, 0);
  if (Columns().State() == TColumnsState::csCustomized) Columns().RebuildColumns();
  Columns().SetState(TColumnsState::csDefault);
  // RememberColumns writes the entries by rising index, so placing a later one doesn't push back
  // those already set.
  for (const TConfigFieldsGrid& entry : ColumnSnapshot) {
    TField* field = dataSet.FindField(entry.FieldName);
    if (!field) continue;
    field->SetIndex(entry.Index);
    const int32_t column = Columns().IndexOfField(entry.FieldName);
    if (column >= 0) {
      Columns().Items(column).SetIndex(entry.Index);
      // Looked up again because SetIndex has just moved the column and the old number may now be
      // another's.
      Columns().Items(Columns().IndexOfField(entry.FieldName)).SetWidth(entry.Width);
    }
    // Overrides a stored layout that hides the field: the user's arrangement has the last word.
    field->Visible = true;
  }
}

// Columns of hidden fields stand in the list without showing: they are no part of the arrangement.
void TDBGridEx::RememberColumns() {
  ColumnSnapshot.clear();
  for (int32_t i = 0; i < Columns().Count(); ++i) {
    TColumn& column = Columns().Items(i);
    // The index counts hidden columns too: with the second of three hidden, the entries hold 0 and
    // 2.
    if (column.Visible()) ColumnSnapshot.push_back({column.FieldName(), i, column.Width()});
  }
}

void TDBGridEx::SaveUserLayout() {
  if (NoCustomCFG) return;
  // Fills FieldList, which the loop below goes through, and lays the user's arrangement on the
  // fields whose state is then saved.
  ApplyCustomization();
  IntfPtr<IRegistry> registry = GetLayoutRegistry();
  TkuvCustomMethodView* view = View();
  TkuvRecordset* result = view ? view->GetResultRecordset() : nullptr;
  if (!registry || !result || !result->Schema()) return;
  std::unique_ptr<TMethodViewCustomizer> store = LayoutStore(registry, kUserLevel, kSingleLevelMode, SchemaKind(*view));
  if (IsPassThrough() || StoreStructure) GiveStructure(*store, *result->Schema());
  store->Load();
  for (const TAvFieldInfo& info : FieldList) {
    TField* field = view->FindField(info.Name);
    if (!field || !store->HasItem(info.Name)) continue;
    TKUVCItem& entry = store->ItemByName(info.Name);
    // Assigned, not added to: the entry is marked as setting these three values only. Without the
    // width flag, ApplyStoredLayout would ignore the saved width.
    entry.Flags = kcVisible | kcOrder | kcDisplayWidth;
    entry.Visible = field->Visible;
    entry.Order = field->Index();
    entry.DisplayWidth = field->DisplayWidth();
  }
  store->Save();
}

void TDBGridEx::RevertLayout() {
  reverting_ = IsPassThrough();
  // Emptied first, or ApplyCustomization would lay the old arrangement over the reverted layout.
  // With it empty, the columns are remembered anew.
  ColumnSnapshot.clear();
  RunThen(
      [&] {
        // The early returns leave only this step; the one after it still clears reverting_.
        if (NoCustomCFG) return;
        IntfPtr<IRegistry> registry = GetLayoutRegistry();
        TkuvCustomMethodView* view = View();
        TkuvRecordset* result = view ? view->GetResultRecordset() : nullptr;
        if (!registry || !result || !result->Schema()) return;
        std::unique_ptr<TMethodViewCustomizer> store = LayoutStore(registry, kUserLevel, kSingleLevelMode, 0);
        if (StoreStructure) GiveStructure(*store, *result->Schema());
        else if (reverting_ && savedStructure_) GiveStructure(*store, *savedStructure_);
        store->Load();
        // Only the user level is reset and saved, so the merged load that follows shows what the
        // application and group levels give.
        store->ResetItems();
        store->Save();
        ApplyCustomization();
      },
      [&] { reverting_ = false; });
}

bool TDBGridEx::RunLayoutDialog(const std::string& suffix, bool storeStructure, bool withList) {
  IntfPtr<IRegistry> registry = GetLayoutRegistry();
  TkuvCustomMethodView* view = View();
  if (!registry || !view) return false;
  IntfPtr<ICustomizeDialog> dialog = CreateCOMObjectAs<ICustomizeDialog>(kCustomizeDialogModule, ICustomizeDialog::IID);
  if (!dialog) return false;  // the module is missing: nothing happens
  IntfPtr<IString> list = withList ? StrToIString("") : IntfPtr<IString>();
  // The mask drops the top bit of the kind, so 0x81 is passed as 1. A false answer can also mean
  // that there was no registry, view or dialog.
  return dialog->Execute(suffix.c_str(), view->GetTransaction().c_str(), SchemaKind(*view) & 0x7F, registry.get(), "",
                         nullptr, 0, storeStructure, false, list.get(), nullptr, nullptr, nullptr, kCustomizeNormal);
}

void TDBGridEx::ShowAdvancedSettings() {
  std::string suffix;
  GetLayoutKeySuffix(suffix);
  if (!RunLayoutDialog(suffix, StoreStructure, true)) return;
  // Dropped so that the layout just chosen in the dialog isn't covered by the earlier arrangement;
  // a cancelled dialog keeps it.
  ColumnSnapshot.clear();
  ApplyCustomization();
}

void TDBGridEx::ConfigureScreen() {
  // The arrangement is kept here, so it is applied over the dialog's result. What then shows is
  // remembered, even after a cancel.
  if (RunLayoutDialog("", false, false)) ApplyCustomization();
  RememberColumns();
}

}  // namespace kuv

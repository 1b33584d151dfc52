#pragma once
// Custom editor items: each binds a field of a method frame to an editor
// control, usually a document module answering IFieldEditor, made on first
// need by the item's event. The field's data (or the result of the item's
// link transaction) streams into the editor, and back out when the frame
// posts.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/win_control.h"
#include "platform/core/stream.h"

namespace kuv {

class TCustomEditorItem;
class TkuvMethodView;
class TkuvCustomMethodView;
struct IMethodFrameHost;

// Gives (or takes back) the item's editor; parent: where it will stand.
using TEditorEvent = std::function<void(TCustomEditorItem& item, TWinControl* parent, TControl*& control)>;
using TExtensionDataEvent = std::function<void(TCustomEditorItem& item, TStream& stream)>;

// What the method frame that owns the items does for them.
class TCustomEditorsFrame {
 public:
  virtual ~TCustomEditorsFrame() = default;
  // The record type name of the frame view's field.
  virtual std::string RecordTypeName(const std::string& fieldName) = 0;
  virtual IMethodFrameHost* FrameHost() = 0;
  // The link transaction of the frame view's definition of the field.
  virtual std::string LinkTransaction(const std::string& fieldName) = 0;
  // Copies the form's values into the view's parameters (the lookup copy);
  // answers whether any value changed.
  virtual bool CopyFormValues(TkuvCustomMethodView& view) = 0;
  // The server the frame's view asks; link views ask the same one.
  virtual std::string ViewServer() = 0;
};

class TCustomEditorItem {
 public:
  TCustomEditorItem();
  ~TCustomEditorItem();
  TCustomEditorItem(const TCustomEditorItem&) = delete;
  TCustomEditorItem& operator=(const TCustomEditorItem&) = delete;

  bool Extension = false;
  std::string Link;
  std::string FieldName;
  bool CustomLookup = false;
  TEditorEvent OnCreateEditor;
  TEditorEvent OnDestroyEditor;
  TExtensionDataEvent OnGetExtensionData;

  // The editor made so far (nullptr: none).
  TControl* Editor() const { return editor_; }
  // The link view, made on first need.
  TkuvMethodView& LinkView();

 private:
  friend class TCustomEditors;
  TControl* editor_ = nullptr;
  std::unique_ptr<TkuvMethodView> linkView_;
};

class TCustomEditors {
 public:
  explicit TCustomEditors(TCustomEditorsFrame& frame) : frame_(frame) {}
  ~TCustomEditors();

  TCustomEditorItem& Add();
  // Destroys the item's editor and the item; raises "List index out of bounds (<index>)".
  void Delete(int index);
  int Count() const { return int(items_.size()); }
  // Raises "List index out of bounds (<index>)".
  TCustomEditorItem& Items(int index) const;
  // The first item of the field (ASCII case ignored), nullptr when none.
  TCustomEditorItem* FindByField(const std::string& name) const;
  void DestroyEditors();

  // The item's editor, made on first use by OnCreateEditor; raises "Can not
  // create custom editor for field <name>" without the event.
  TControl* GetEditor(TCustomEditorItem& item, TWinControl* parent);
  // OnDestroyEditor takes the editor back, else it is freed; forgotten either way.
  void DestroyEditor(TCustomEditorItem& item);
  std::string RecordTypeName(TCustomEditorItem& item);
  // The stream into the editor, then the frame.
  void LoadEditor(TCustomEditorItem& item, TStream& stream);
  // The editor's data out to OnGetExtensionData; any failure aborts silently.
  void SaveEditor(TCustomEditorItem& item);
  void ClearEditor(TCustomEditorItem& item);
  // Points the link view at the frame view's server and refreshes it when
  // the form's values changed its parameters; its result then goes to the editor.
  void RefreshLink(TCustomEditorItem& item);

 private:
  void LinkRefreshed(TCustomEditorItem& item);

  TCustomEditorsFrame& frame_;
  std::vector<std::unique_ptr<TCustomEditorItem>> items_;
};

}  // namespace kuv

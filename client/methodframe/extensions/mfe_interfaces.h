#pragma once
// The interfaces between a method frame and its extension modules (".mfe"
// files and editor modules), with their GUIDs and their methods in the
// order modules rely on. Texts cross as UTF-16 (std::u16string, converted
// from the 8-bit code page at the boundary); currency values are int64
// scaled by 10000. Failures cross as C++ exceptions derived from
// std::exception: modules are built by the same compiler and runtime as the
// program, through the object runtime. Out parameters hand over a reference.
#include <cstdint>
#include <string>

#include "platform/core/interface.h"

namespace kuv {

struct IMFEField;
struct IMFEFields;

// One field of the frame: the value methods (4-15) work on the data-set
// field; the member methods read and write a copy of the field's
// information, which the frame takes back only after HandleFieldInfo.
struct IMFEField : IInterface {
  static constexpr TGUID IID{0xAF6BDC11, 0x8F1F, 0x447B, {0x86, 0xCB, 0x1B, 0x31, 0xBC, 0x60, 0x2D, 0x4B}};
  virtual std::u16string GetFieldName() = 0;
  virtual void SetAsBoolean(bool value) = 0;
  virtual void SetAsCurrency(int64_t value) = 0;
  virtual void SetAsDateTime(double value) = 0;
  virtual void SetAsFloat(double value) = 0;
  virtual void SetAsInteger(int32_t value) = 0;
  virtual void SetAsString(const std::u16string& value) = 0;
  virtual bool GetAsBoolean() = 0;
  virtual int64_t GetAsCurrency() = 0;
  virtual double GetAsDateTime() = 0;
  virtual double GetAsFloat() = 0;
  virtual int32_t GetAsInteger() = 0;
  virtual std::u16string GetAsString() = 0;
  virtual bool GetDefinedVisible() = 0;
  virtual bool GetExprVisible() = 0;
  virtual bool GetEnabled() = 0;
  virtual bool GetVisible() = 0;
  virtual bool GetGroupToggle() = 0;
  virtual bool GetRequired() = 0;
  virtual std::u16string GetCaption() = 0;
  virtual char GetDataType() = 0;
  virtual int32_t GetSize() = 0;
  virtual int32_t GetDecimals() = 0;
  virtual std::u16string GetLookupName() = 0;
  virtual std::u16string GetLookupKeyField() = 0;
  virtual std::u16string GetLookupDisplayField() = 0;
  virtual std::u16string GetLookupCodeField() = 0;
  virtual bool GetHasLookup() = 0;
  virtual int32_t GetLookupWidth() = 0;
  virtual int32_t GetLookupCodeWidth() = 0;
  virtual std::u16string GetGroupName() = 0;
  virtual bool GetReadOnly() = 0;
  virtual uint8_t GetKind() = 0;
  virtual uint8_t GetGroupStyle() = 0;
  virtual bool GetCustomLookup() = 0;
  virtual bool GetNoLinks() = 0;
  virtual bool GetHasLabel() = 0;
  virtual bool GetInlineHint() = 0;
  virtual bool GetHintIsExpression() = 0;
  virtual bool GetUserFlag1() = 0;
  virtual std::u16string GetVisibleExpression() = 0;
  virtual std::u16string GetEnabledExpression() = 0;
  virtual std::u16string GetHint() = 0;
  virtual std::u16string GetHintExpression() = 0;
  virtual int32_t GetOrder() = 0;
  virtual bool GetHasCustomEditor() = 0;
  virtual bool GetUserFlag2() = 0;
  virtual bool GetFixedList() = 0;
  virtual std::u16string GetOptions() = 0;
  virtual std::u16string GetName() = 0;
  virtual void SetUserFlag2(bool value) = 0;
  virtual void SetCaption(const std::u16string& value) = 0;
  virtual void SetDataType(char value) = 0;
  virtual void SetCustomLookup(bool value) = 0;
  virtual void SetDecimals(int32_t value) = 0;
  virtual void SetHintIsExpression(bool value) = 0;
  virtual void SetInlineHint(bool value) = 0;
  virtual void SetEnabled(bool value) = 0;
  virtual void SetEnabledExpression(const std::u16string& value) = 0;
  virtual void SetHintExpression(const std::u16string& value) = 0;
  virtual void SetGroupName(const std::u16string& value) = 0;
  virtual void SetGroupToggle(bool value) = 0;
  virtual void SetGroupStyle(uint8_t value) = 0;
  virtual void SetHasLabel(bool value) = 0;
  virtual void SetHint(const std::u16string& value) = 0;
  virtual void SetUserFlag1(bool value) = 0;
  virtual void SetHasCustomEditor(bool value) = 0;
  virtual void SetNoLinks(bool value) = 0;
  virtual void SetHasLookup(bool value) = 0;
  virtual void SetLookupCodeField(const std::u16string& value) = 0;
  virtual void SetLookupCodeWidth(int32_t value) = 0;
  virtual void SetLookupDisplayField(const std::u16string& value) = 0;
  virtual void SetLookupKeyField(const std::u16string& value) = 0;
  virtual void SetLookupName(const std::u16string& value) = 0;
  virtual void SetLookupWidth(int32_t value) = 0;
  virtual void SetRequired(bool value) = 0;
  virtual void SetName(const std::u16string& value) = 0;
  virtual void SetOrder(int32_t value) = 0;
  virtual void SetDefinedVisible(bool value) = 0;
  virtual void SetReadOnly(bool value) = 0;
  virtual void SetExprVisible(bool value) = 0;
  virtual void SetSize(int32_t value) = 0;
  virtual void SetKind(uint8_t value) = 0;
  virtual void SetOptions(const std::u16string& value) = 0;
  virtual void SetFixedList(bool value) = 0;
  // Stays true while the visible expression is not empty.
  virtual void SetVisible(bool value) = 0;
  // A non-empty expression also sets Visible.
  virtual void SetVisibleExpression(const std::u16string& value) = 0;
};

// The frame's fields.
struct IMFEFields : IInterface {
  static constexpr TGUID IID{0xA947FD98, 0xBAFD, 0x48BA, {0xA4, 0x8E, 0x7C, 0xA3, 0x94, 0x97, 0x22, 0x8E}};
  virtual int32_t Count() = 0;
  virtual void GetItem(int32_t index, IMFEField** field) = 0;
  virtual void GetItemByName(const std::u16string& name, IMFEField** field) = 0;
};

struct IMethodFrameHost;

// The per-frame handler a module returns. Record editors ask the two
// permission slots (7 and 8) before a row is deleted or edited and hand the
// handler their host through the last one; method frames call neither.
struct IMFEHandler : IInterface {
  static constexpr TGUID IID{0x085D4B60, 0xB686, 0x479B, {0xB1, 0xD8, 0x73, 0x6A, 0x9D, 0xAE, 0xAD, 0xDA}};
  virtual void HandleLookupButton(IMFEField* field) = 0;
  virtual void HandleFieldInfo(IMFEField* field) = 0;
  virtual void HandleDataChange(IMFEField* field) = 0;
  virtual void HandlePost(IMFEFields* fields) = 0;
  // False refuses deleting the current row of fields.
  virtual bool AllowDelete(IMFEFields* fields) = 0;
  // False refuses editing the current row of fields.
  virtual bool AllowEdit(IMFEFields* fields) = 0;
  virtual void HandleFieldsLoaded(IMFEFields* fields) = 0;
  virtual void SetHost(IMethodFrameHost* host) = 0;
};

// The object of a frame extension module; its class id is its interface id.
struct IMFEExtension : IInterface {
  static constexpr TGUID IID{0xC7F06EEE, 0x9517, 0x4166, {0x90, 0x7C, 0x38, 0x9A, 0x2A, 0xEE, 0xED, 0xD5}};
  // The full transaction name; handler stays nil when the module has none for it.
  virtual void CreateHandler(const std::u16string& transaction, IMFEHandler** handler) = 0;
};

// The object of an editor module; its class id is its interface id.
struct IMFEEditorModule : IInterface {
  static constexpr TGUID IID{0xBBA6FCEE, 0x7B3D, 0x494C, {0x99, 0x89, 0xB0, 0x4E, 0x24, 0xE0, 0x67, 0x3D}};
  // reference: the qualified reference of the field's definition; frame: the
  // document container's frame interface. A handler that answers
  // IMFEHandler joins the frame's handlers.
  virtual void CreateEditor(const std::u16string& reference, IInterface* frame, IInterface** handler) = 0;
};

// What a method frame offers the documents and modules it hosts.
struct IMethodFrameHost : IInterface {
  static constexpr TGUID IID{0x797B84BD, 0x1BE9, 0x4DD9, {0x94, 0x4F, 0x13, 0x07, 0xD8, 0x02, 0xB3, 0xA0}};
  // The host application object of the enclosing document; nil outside a document.
  virtual void GetApplication(IInterface** application) = 0;
  virtual void GetFields(IMFEFields** fields) = 0;
};

}  // namespace kuv

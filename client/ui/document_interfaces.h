/*
 * Describes calls between separately built modules, so the order and signatures of the operations
 * are themselves the contract. A window gives out its application, the application makes a loader
 * for a module address, and the loader reports to a notifier, which receives the finished object.
 * A frame holds a document and leads up to its window, and the document leads back to both.
 * Objects and most strings come back through IntfPtr arguments. Windows and frames begin with the
 * same operations, those of IContentHolder, so inserting one there moves every slot after it in
 * both.
 */
#pragma once
// The document model: the interfaces through which separately built modules
// of the client cooperate (windows, frames, documents, loaders and their
// notifiers, pictures and the image manager). Operations are in slot order;
// slots this system never calls keep their places.
#include <cstdint>

#include "client/ui/painter_interfaces.h"
#include "platform/controls/get_message_hook.h"
#include "platform/core/istream.h"

namespace kuv {

using HWND = uintptr_t;
using THandle = uintptr_t;

// Messages handed between the window and a document are the platform's
// message records (TMsg, get_message_hook.h): WParam the key code, LParam the key data.
constexpr uint32_t kShortcutKeyMessage = 2024;
// Both numbers lie above WM_USER (1024), outside the range of the system's own messages.
constexpr uint32_t kDialogCharMessage = 2025;

// As the base of IApplication it puts GetVersion ahead of that interface's own operations.
struct IVersioner : IInterface {
  static constexpr TGUID IID{0xCFC42D17, 0xD9ED, 0x4EE7, {0x95, 0x49, 0x7D, 0x43, 0xF3, 0xC7, 0xBA, 0x0A}};
  virtual void GetVersion(IntfPtr<IString>& version) = 0;
};

struct IImage : IInterface {
  // IImage, IImageManager and ILoader share the identifier up to D555 and differ in the last six
  // bytes, so identifiers have to be compared whole.
  static constexpr TGUID IID{0x8181811D, 0x2341, 0x7777, {0xD5, 0x55, 0x00, 0x09, 0x85, 0x64, 0x53, 0x21}};
  virtual void Draw(TDeviceContext* dc, int32_t x, int32_t y) = 0;
  virtual void StretchDraw(TDeviceContext* dc, int32_t left, int32_t top, int32_t width, int32_t height) = 0;
  virtual void DrawFitted(TDeviceContext* dc, int32_t left, int32_t top, int32_t width, int32_t height) = 0;
  // One width and height serve both source and destination, so a part cannot be scaled here.
  virtual void DrawPart(TDeviceContext* dc, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                        int32_t destX, int32_t destY) = 0;
  // Takes an animation handle and returns one, the same type that StopAnimation and BeforeScroll
  // expect.
  virtual THandle DrawFrame(THandle animation, HWND window, int32_t left, int32_t top, int32_t width,
                            int32_t height) = 0;
  virtual void StopAnimation(THandle animation) = 0;
  virtual void BeforeScroll(THandle animation) = 0;
  virtual bool IsAnimated() = 0;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  virtual void SaveToStream(IStream* stream, bool compress, bool source, int32_t format) = 0;
  virtual void SetTransparent(bool transparent) = 0;
  virtual bool GetTransparent() = 0;
  virtual void SetNaturalSize(bool natural) = 0;
  virtual bool GetNaturalSize() = 0;
  virtual void CopyToClipboard() = 0;
  // The number is the slot's place counted from Draw as 1; other placeholders are numbered in the
  // same way within their own interface.
  virtual void Reserved17() = 0;
};

// The receiving end of a load, with Loaded and Failed as its two outcomes.
struct INotifier : IInterface {
  static constexpr TGUID IID{0xD755EAE3, 0xFA83, 0x47F6, {0xBE, 0xA3, 0xED, 0x53, 0xDD, 0xEF, 0xB1, 0x5A}};
  virtual void Reserved1() = 0;
  // The object comes as a bare IInterface, so the receiver has to query it for the interface it
  // needs.
  virtual void Loaded(IInterface* object) = 0;
  virtual void Failed(IString* message, int32_t code) = 0;
  virtual void GetLoadHandle(IntfPtr<IInterface>& handle) = 0;
  virtual void SetLoadHandle(IInterface* handle) = 0;
  virtual void Progress(int32_t done, int32_t total) = 0;
};

// The six operations of INotifier come first, so it can be passed wherever an INotifier is
// expected.
struct ILoadNotifier : INotifier {
  static constexpr TGUID IID{0xDC42D03F, 0x0749, 0x438B, {0x92, 0x95, 0xBE, 0x53, 0x54, 0x5E, 0x4F, 0xE9}};
  // The answer comes through a reference, as in Fetch, so the caller should give the variable a
  // value beforehand.
  virtual void IsCurrent(const char* location, const char* name, double time, int32_t reserved, bool& current) = 0;
  virtual void Fetch(const char* location, const char* name, IString* path, bool& done) = 0;
};

struct IImageManager : IInterface {
  static constexpr TGUID IID{0x8181811D, 0x2341, 0x7777, {0xD5, 0x55, 0x99, 0x18, 0x27, 0x35, 0x61, 0x34}};
  virtual void LoadFromStream(IStream* stream, IntfPtr<IImage>& image) = 0;
  virtual int32_t Reserved2() = 0;  // answers 0
  // Returns nothing itself; the outcome goes to the notifier.
  virtual void Load(const char* location, const char* name, ILoadNotifier* notifier) = 0;
  virtual void Reserved4(IntfPtr<IInterface>& out) = 0;  // clears its out argument
  virtual void PasteFromClipboard(IntfPtr<IImage>& image) = 0;
  virtual void SetMaxSize(int32_t size) = 0;
  virtual int32_t GetMaxSize() = 0;
  virtual void GetLastError(IntfPtr<IString>& error) = 0;
};

// The interfaces refer to one another in a circle: a loader takes a frame, a frame gives a
// document, a document gives its frame. IRegistry is just named here, so code that calls it needs
// its definition as well.
struct IFrame;
struct IWindow;
struct IDocument;
struct IRegistry;

struct ILoader : IInterface {
  static constexpr TGUID IID{0x8181811D, 0x2341, 0x7777, {0xD5, 0x55, 0x90, 0x00, 0x45, 0x26, 0x35, 0x34}};
  // The outcome may arrive after Start has returned, so holder and notifier must remain valid
  // until it does or the load is cancelled.
  virtual void Start(IFrame* holder, const char* address, INotifier* notifier) = 0;
  virtual void Cancel() = 0;
  virtual void Reserved3() = 0;
  virtual void Reserved4() = 0;
};

struct IApplication : IVersioner {
  static constexpr TGUID IID{0x64264579, 0x1127, 0x487C, {0xB8, 0x11, 0xD7, 0x26, 0x2C, 0xCE, 0xBC, 0xFA}};
  // Slots 1 to 17 are the hosting program's own; this system calls only CreateLoader.
  virtual void Application1() = 0;
  virtual void Application2() = 0;
  virtual void Application3() = 0;
  virtual void Application4() = 0;
  virtual void Application5() = 0;
  virtual void Application6() = 0;
  virtual void Application7() = 0;
  virtual void Application8() = 0;
  virtual void Application9() = 0;
  virtual void Application10() = 0;
  virtual void Application11() = 0;
  virtual void Application12() = 0;
  virtual void Application13() = 0;
  virtual void Application14() = 0;
  virtual void Application15() = 0;
  virtual void Application16() = 0;
  virtual void Application17() = 0;
  // With GetVersion and the 17 placeholders before it, this is slot 1 + 17 + 1 = 19 after those of
  // IInterface. Dropping a placeholder would send the call to a different operation.
  virtual void CreateLoader(const char* moduleAddress, IntfPtr<ILoader>& loader) = 0;
  virtual void Application19() = 0;
};

// What windows and frames have in common. Its 14 operations fill the first slots of both, so
// either can be used as a plain content holder.
struct IContentHolder : IInterface {
  static constexpr TGUID IID{0x8181811D, 0x8181, 0x8181, {0xD5, 0x55, 0x71, 0x03, 0x74, 0x65, 0x92, 0x34}};
  virtual void Holder1() = 0;
  virtual void Holder2() = 0;
  virtual void Navigate(const char* address) = 0;
  virtual void NavigateEx(const char* address, const char* key) = 0;
  virtual void GetFrame(int32_t index, IntfPtr<IFrame>& frame) = 0;
  virtual int32_t GetFrameCount() = 0;
  // Left, top, width and height in the four fields.
  virtual void GetBounds(TRect& bounds) = 0;
  virtual void Holder8() = 0;
  virtual void GetName(IntfPtr<IString>& name) = 0;
  // Because it appends, several states can be gathered in one string; for a single state the
  // caller passes an empty one.
  virtual void GetState(IString* state) = 0;  // appends
  virtual void SetState(IString* state) = 0;
  virtual bool CanClose() = 0;
  virtual void Close() = 0;
  virtual void TitleChanged(IDocument* document, int32_t reserved) = 0;
};

// The numbers in its placeholder names start after the 14 inherited slots: Window6 is the 20th
// operation after those of IInterface.
struct IWindow : IContentHolder {
  static constexpr TGUID IID{0x8181811D, 0x8181, 0x8181, {0xD5, 0x55, 0x01, 0x62, 0x53, 0x94, 0x85, 0x71}};
  virtual void FrameNavigating(IFrame* frame) = 0;
  virtual void FrameNavigated(IFrame* frame) = 0;
  virtual bool QueryAccess(const char* accessKey, const char* argument) = 0;
  virtual void TranslateAccelerator(const TMsg& message, int32_t& result) = 0;  // result 1 when handled
  virtual void SetBusy(int32_t state, const char* text) = 0;
  virtual void Window6() = 0;
  virtual void Window7() = 0;
  virtual void Window8() = 0;
  virtual void Window9() = 0;
  virtual void GetApplication(IntfPtr<IApplication>& application) = 0;
  virtual void Window11() = 0;
  virtual void Window12() = 0;
  virtual void Window13() = 0;
  virtual void Window14() = 0;
  // True means refused here, the opposite sense of QueryAccess.
  virtual bool IsDenied(const char* key) = 0;
  virtual void Window16() = 0;
  virtual void Window17() = 0;
  virtual void Window18() = 0;
  virtual void Progress(int32_t done, int32_t total) = 0;
  virtual void ShiftContent(int32_t dx, int32_t dy) = 0;
  virtual void FrameClosed(IFrame* frame) = 0;
  virtual void Window22() = 0;
};

// The link between a window and a document: GetWindow and GetParentFrame lead outwards,
// GetDocument inwards. It is a content holder itself, so frames can be nested.
struct IFrame : IContentHolder {
  static constexpr TGUID IID{0x8181811D, 0x8181, 0x8181, {0xD5, 0x55, 0x76, 0x39, 0x54, 0x83, 0x74, 0x65}};
  virtual void ActivateFrame(IDocument* document) = 0;
  virtual void Frame2(int32_t a, int32_t b, int32_t c) = 0;
  virtual void GetWindow(IntfPtr<IWindow>& window) = 0;
  virtual void GetParentFrame(IntfPtr<IFrame>& frame) = 0;
  virtual HWND GetHandle() = 0;
  virtual void SelectNextControl() = 0;
  virtual void SelectPrevControl() = 0;
  virtual void GetDocument(IntfPtr<IDocument>& document) = 0;
  virtual void GetKey(IntfPtr<IString>& key) = 0;
  virtual bool QueryDocumentAccess(const char* argument) = 0;
  virtual bool QueryAccess(const char* name, const char* argument) = 0;
  virtual bool IsRestoring() = 0;
  virtual void GetParentControl(IntfPtr<IControl>& control) = 0;
  virtual void UpdateTitle() = 0;
  virtual void Clear() = 0;
  virtual bool IsLoading() = 0;
  virtual bool Frame17() = 0;  // answers false
  // The settings registry of the documents it holds (grid layouts live there); none: nullptr.
  virtual void GetRegistry(IntfPtr<IRegistry>& registry) = 0;
};

// Not a content holder, though several names recur. CanClose, for one, answers through a reference
// here and by return value there, so a class that implements both interfaces has to write both
// forms.
struct IDocument : IInterface {
  static constexpr TGUID IID{0x8181811D, 0x8181, 0x8181, {0xD5, 0x55, 0x90, 0x00, 0x16, 0x26, 0x35, 0x34}};
  virtual void Activate() = 0;
  virtual void Deactivate(int32_t reason) = 0;  // 0, 1 or 2
  virtual void Show() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void DestroyHandle() = 0;
  virtual void AttachToHolder() = 0;
  // The result comes through a reference, while the command itself travels as text.
  virtual void DoCommand(const char* command, int32_t& result) = 0;
  virtual void PaletteChanged(bool foreground) = 0;
  virtual void AfterLoad() = 0;
  virtual void CanClose(bool& canClose) = 0;
  virtual void Close() = 0;
  virtual void HandleHostMessage(const TMsg& message, int32_t& result) = 0;
  // Module "sales" with class TSalesDocument gives "sales.TSalesDocument".
  virtual void GetID(IntfPtr<IString>& id) = 0;  // module name + "." + class name
  virtual void GetWindow(IntfPtr<IWindow>& window) = 0;
  virtual void GetHolder(IntfPtr<IFrame>& holder) = 0;
  virtual void Document16() = 0;
  virtual void Document17() = 0;
  virtual void PaintTo(TDeviceContext* dc) = 0;
  virtual int32_t GetFrameCount() = 0;
  virtual void GetFrame(int32_t index, IntfPtr<IFrame>& frame) = 0;
  virtual void GetState(IString* state) = 0;  // appends
  virtual void SetState(IString* state) = 0;
  virtual void AppendSummary(IString* summary) = 0;
  virtual void GetCaption(IntfPtr<IString>& caption) = 0;
  virtual void GetParams(IntfPtr<IString>& params) = 0;
  virtual bool AllowsTransition() = 0;
};

}  // namespace kuv

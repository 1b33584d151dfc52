#pragma once
// TBrowserHost: the web browser control a map item hosts. There is no
// browser engine in the server: the host keeps the document it was given,
// completes every load through a posted message (as a real control reports
// document-complete later, on the window thread), records every call, and
// can save its document with the scripts that were run in it, so that a
// real browser shows what the control would have shown.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/win_control.h"

namespace kuv::Reports {

class TBrowserHost : public TWinControl {
 public:
  enum class TCallKind { Navigate, LoadDocument, RunScript };
  struct TBrowserCall {
    TCallKind Kind;
    std::string Text;
  };

  // A new empty document ("about:blank" and any other address alike); its
  // completion is posted.
  void Navigate(const std::string& url);
  // Replaces the document's text; nothing without a document. Its
  // completion is posted; a load replaced before it completes never does.
  void LoadDocument(const std::string& html);
  bool HasDocument() const { return hasDocument_; }
  const std::string& DocumentText() const { return document_; }
  // Runs code in the current document; nothing without one.
  void RunScript(const std::string& code);
  // Every call in order, those that did nothing too.
  const std::vector<TBrowserCall>& Calls() const { return calls_; }
  // The scripts run in the current document, in order.
  const std::vector<std::string>& Scripts() const { return scripts_; }
  // The document followed by a script element that runs the scripts after
  // the page has loaded (each one a string literal, so none can end the
  // element early).
  std::string SavedDocument() const;
  void SaveDocument(const std::string& path) const;

  std::function<void(TBrowserHost& sender)> OnDocumentComplete;

 protected:
  void AddClassNames(std::vector<std::string>& names) const override {
    names.push_back("TBrowserHost");
    TWinControl::AddClassNames(names);
  }
  void WndProc(TMessage& message) override;

 private:
  void PostDocumentComplete();

  bool hasDocument_ = false;
  std::string document_;
  std::vector<std::string> scripts_;
  std::vector<TBrowserCall> calls_;
  // Which load a posted completion belongs to.
  uint32_t loadSerial_ = 0;
};

}  // namespace kuv::Reports

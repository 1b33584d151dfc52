/*
 * Stands in for a browser by keeping state: a navigation opens an empty document, a load replaces
 * its text, and both drop the scripts run so far and post a completion. Calls are logged before
 * the check for a document, so ignored ones appear too.
 */
#include "reports/dashboards/map/browser_host.h"

#include "platform/controls/message_queue.h"
#include "platform/os/files.h"
#include "reports/dashboards/map/map_literals.h"

namespace kuv::Reports {

namespace {

constexpr uint32_t kMsgDocumentComplete = WM_USER + 0x484;

}  // namespace

void TBrowserHost::Navigate(const std::string& url) {
  calls_.push_back({TCallKind::Navigate, url});
  hasDocument_ = true;
  document_.clear();
  scripts_.clear();
  PostDocumentComplete();
}

void TBrowserHost::LoadDocument(const std::string& html) {
  calls_.push_back({TCallKind::LoadDocument, html});
  if (!hasDocument_) return;
  document_ = html;
  scripts_.clear();
  PostDocumentComplete();
}

void TBrowserHost::RunScript(const std::string& code) {
  calls_.push_back({TCallKind::RunScript, code});
  if (hasDocument_) scripts_.push_back(code);
}

std::string TBrowserHost::SavedDocument() const {
  std::string saved = document_;
  saved += "\r\n<script>\r\nwindow.addEventListener(\"load\", function () {\r\n";
  for (const std::string& script : scripts_) {
    // The indirect eval runs the code in global scope, so what one script declares with var or
    // function is visible to the next.
    saved += "  (0, eval)(";
    AppendStringLiteral(saved, script);
    saved += ");\r\n";
  }
  saved += "});\r\n</script>\r\n";
  return saved;
}

void TBrowserHost::SaveDocument(const std::string& path) const { WriteFileAtomic(path, SavedDocument()); }

// Two loads in a row post serials 1 and 2; when message 1 arrives loadSerial_ is already 2, so
// only the second is reported.
void TBrowserHost::PostDocumentComplete() { PostMessage(Handle(), kMsgDocumentComplete, ++loadSerial_, 0); }

void TBrowserHost::WndProc(TMessage& message) {
  if (message.Msg != kMsgDocumentComplete) return TWinControl::WndProc(message);
  if (message.WParam == loadSerial_ && OnDocumentComplete) OnDocumentComplete(*this);
}

}  // namespace kuv::Reports

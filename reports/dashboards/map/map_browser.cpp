/*
 * Puts the page of a map type into the browser and hands it the data by script one delay later.
 * LoadPage clears ready_, the completed document sets it and starts the timer, and the tick runs
 * ShowData, which stops the timer again. Both the tick and ShowData test ready_, so the data is
 * not sent while a page is still loading.
 */
#include "reports/dashboards/map/map_browser.h"

#include <array>

#include "platform/controls/timer.h"
#include "platform/core/exception.h"
#include "platform/os/files.h"
#include "platform/os/program_path.h"
#include "platform/text/cp1252.h"

namespace kuv::Reports {

namespace {

constexpr std::array<const char*, 3> kPageFiles = {"MarkersMap.html", "HeatMap.html", "GradientMap.html"};

// The page as a document stream takes it: every line ending in CRLF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Drops the CR of a CRLF pair, whose LF then writes the line end; a lone CR or LF also becomes
    // one CRLF.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string MapPageFile(uint8_t mapType) {
  // A type of 3 or more must not index the array; the path is then the bare folder, which the next
  // line reports.
  std::string path = ProgramFolder() + (mapType < kPageFiles.size() ? kPageFiles[mapType] : "");
  if (mapType >= kPageFiles.size() || !FileExists(path)) throw Exception(std::string("Arquivo não encontrado: "_w) + path);
  return path;
}

TMapBrowser::TMapBrowser() : dataTimer_(Own(std::make_unique<TTimer>())) {
  dataTimer_->SetEnabled(false);
  dataTimer_->SetInterval(kDataDelayMs);
  dataTimer_->OnTimer = [this](TTimer*) {
    if (ready_) ShowData();
  };
  OnDocumentComplete = [this](TBrowserHost&) { DocumentCompleted(); };
}

TMapBrowser::~TMapBrowser() = default;

void TMapBrowser::LoadPage() {
  // Cleared first, so an exception from MapPageFile leaves the browser not ready.
  ready_ = false;
  Navigate("about:blank");
  if (!HasDocument()) return;
  LoadDocument(WithCrLf(ReadFileBytes(MapPageFile(MapType))));
}

void TMapBrowser::DocumentCompleted() {
  ready_ = true;
  dataTimer_->SetEnabled(true);
}

std::string TMapBrowser::DataText() const {
  switch (MapType) {
    case mtMarkers:
    case mtHeatMap: return data_.MarkersText();
    case mtGradient: return data_.GradientText(MinValue, MaxValue);
  }
  return {};
}

void TMapBrowser::ShowData() {
  if (!ready_) return;
  dataTimer_->SetEnabled(false);
  RunScript("loadData(" + DataText() + ")");
}

}  // namespace kuv::Reports

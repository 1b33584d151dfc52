// The render state of the document renderer and its checkpoints. The state
// is a private byte stream, written and read only here (integers 32-bit
// little-endian):
//   1. context flag (1 byte: 1 when the page has a render context); with 1,
//      a length and the context's saved bytes;
//   2. the page dataset's position: 0xFF at the beginning of its data, else
//      0; then a length and the bookmark's bytes;
//   3. the count of record views, then per view its path name (length and
//      bytes) and its position as in 2;
//   4. per item of the page, in item order: a sub-page's whole state in
//      this form, then the item's context flag and, with 1, a length and
//      the context's bytes.
// The lengths let a context that was dropped since the state was saved be
// skipped without misreading the rest.
#include "platform/core/exception.h"
#include "reports/model/md_master_page_layout.h"
#include "reports/query/md_page_dataset.h"
#include "reports/rendering/md_doc_renderer.h"
#include "reports/rendering/md_render_context.h"

namespace kuv::Reports {

namespace {

constexpr uint8_t kAtBeginning = 0xFF;

void WriteByte(TStream& stream, uint8_t value) { stream.WriteBuffer(&value, 1); }

uint8_t ReadByte(TStream& stream) {
  uint8_t value = 0;
  stream.ReadBuffer(&value, 1);
  return value;
}

void WriteBytes(TStream& stream, const std::string& bytes) {
  const int32_t length = static_cast<int32_t>(bytes.size());
  stream.WriteBuffer(&length, 4);
  stream.WriteBuffer(bytes.data(), length);
}

std::string ReadBytes(TStream& stream) {
  int32_t length = 0;
  stream.ReadBuffer(&length, 4);
  if (length < 0 || length > stream.GetSize() - stream.Position()) throw Exception("Invalid render state");
  std::string bytes(static_cast<size_t>(length), '\0');
  stream.ReadBuffer(bytes.data(), length);
  return bytes;
}

void SaveContext(TStream& stream, TPersistent* attached) {
  IMDRenderContext* context = RenderContextOf(attached);
  WriteByte(stream, context ? 1 : 0);
  if (!context) return;
  TMemoryStream bytes;
  context->SaveState(bytes);
  WriteBytes(stream, bytes.ToString());
}

void LoadContext(TStream& stream, TPersistent* attached) {
  IMDRenderContext* context = RenderContextOf(attached);
  if (ReadByte(stream) == 0) {
    if (context) context->Reset();
    return;
  }
  TMemoryStream bytes(ReadBytes(stream));
  if (context) context->LoadState(bytes);
}

void SavePosition(TStream& stream, TDataSet& dataSet) {
  const bool atBeginning = !dataSet.Active() || dataSet.IsEmpty() || dataSet.Bof();
  WriteByte(stream, atBeginning ? kAtBeginning : 0);
  WriteBytes(stream, atBeginning ? std::string() : dataSet.GetBookmark());
}

void LoadPosition(TStream& stream, TDataSet* dataSet) {
  const bool atBeginning = ReadByte(stream) == kAtBeginning;
  const std::string bookmark = ReadBytes(stream);
  if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) return;
  if (atBeginning) {
    if (!dataSet->Bof()) dataSet->First();
  } else if (dataSet->GetBookmark() != bookmark) {
    dataSet->GotoBookmark(bookmark);
  }
}

TMDPageLayout* SubPageOf(IMDPageItem& item) {
  return item.GetItemKind() == ikPage ? dynamic_cast<TMDPageLayout*>(item.GetObject()) : nullptr;
}

TPersistent* ItemContext(IMDPageItem& item) {
  IntfPtr<IMDDataArea> area = Supports<IMDDataArea>(&item);
  return area ? area->GetRenderContext() : nullptr;
}

// Resets the page's context and its items', sub-pages included.
void ResetContexts(TMDPageLayout& page) {
  if (IMDRenderContext* context = RenderContextOf(page.GetRenderContext())) context->Reset();
  for (int32_t i = 0; i < page.GetItemCount(); ++i) {
    IntfPtr<IMDPageItem> item = page.GetItem(i);
    if (!item) continue;
    if (TMDPageLayout* subPage = SubPageOf(*item)) ResetContexts(*subPage);
    if (IMDRenderContext* context = RenderContextOf(ItemContext(*item))) context->Reset();
  }
}

}  // namespace

void TMDDocRenderer::ResetRenderContexts() { ResetContexts(MasterPage()); }

void TMDDocRenderer::SaveState(TStream& stream) { SavePageState(stream, MasterPage()); }

void TMDDocRenderer::LoadState(TStream& stream) { LoadPageState(stream, MasterPage()); }

void TMDDocRenderer::SavePageState(TStream& stream, TMDPageLayout& page) {
  SaveContext(stream, page.GetRenderContext());
  SavePosition(stream, PageDataSet());
  const int32_t count = static_cast<int32_t>(RecordViews.size());
  stream.WriteBuffer(&count, 4);
  for (const auto& view : RecordViews) {
    WriteBytes(stream, view->PathName);
    SavePosition(stream, *view);
  }
  for (int32_t i = 0; i < page.GetItemCount(); ++i) {
    IntfPtr<IMDPageItem> item = page.GetItem(i);
    if (TMDPageLayout* subPage = item ? SubPageOf(*item) : nullptr) SavePageState(stream, *subPage);
    SaveContext(stream, item ? ItemContext(*item) : nullptr);
  }
}

void TMDDocRenderer::LoadPageState(TStream& stream, TMDPageLayout& page) {
  LoadContext(stream, page.GetRenderContext());
  LoadPosition(stream, &PageDataSet());
  int32_t count = 0;
  stream.ReadBuffer(&count, 4);
  for (int32_t v = 0; v < count; ++v) {
    const std::string name = ReadBytes(stream);
    TMDRecordView* found = nullptr;
    for (const auto& view : RecordViews)
      if (view->PathName == name) found = view.get();
    LoadPosition(stream, found);
  }
  for (int32_t i = 0; i < page.GetItemCount(); ++i) {
    IntfPtr<IMDPageItem> item = page.GetItem(i);
    if (TMDPageLayout* subPage = item ? SubPageOf(*item) : nullptr) LoadPageState(stream, *subPage);
    LoadContext(stream, item ? ItemContext(*item) : nullptr);
  }
}

void TMDDocRenderer::SaveRestartState() {
  RestartState.SetSize(0);
  SaveState(RestartState);
}

void TMDDocRenderer::LoadRestartState() {
  RestartState.SetPosition(0);
  LoadState(RestartState);
}

TCheckPoint* TMDDocRenderer::CreateCheckPoint() {
  auto checkPoint = std::make_unique<TCheckPoint>();
  checkPoint->ObjectCount = Preview->CurrentPageObject().ObjectCount();
  SaveState(checkPoint->State);
  if (TMDDocTable* table = Preview->Table()) checkPoint->Table = table->Clone();
  CheckPoints.push_back(std::move(checkPoint));
  return CheckPoints.back().get();
}

bool TMDDocRenderer::IsLastCheckPoint(TCheckPoint* checkPoint) const {
  return !CheckPoints.empty() && (!checkPoint || CheckPoints.back().get() == checkPoint);
}

void TMDDocRenderer::DropCheckPoint(TCheckPoint* checkPoint) {
  if (IsLastCheckPoint(checkPoint)) CheckPoints.pop_back();
}

void TMDDocRenderer::RestoreCheckPoint(TCheckPoint* checkPoint) {
  if (!IsLastCheckPoint(checkPoint)) return;
  TCheckPoint& last = *CheckPoints.back();
  Preview->SetTable(last.Table ? last.Table->Clone() : nullptr);
  Preview->CurrentPageObject().DeleteObjectsFrom(last.ObjectCount);
  last.State.SetPosition(0);
  LoadState(last.State);
  CheckPoints.pop_back();
}

}  // namespace kuv::Reports

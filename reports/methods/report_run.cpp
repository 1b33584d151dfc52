#include "reports/methods/report_run.h"

#include "platform/core/exception.h"
#include "platform/core/stream.h"
#include "platform/text/cp1252.h"
#include "reports/catalog/kuv_md_catalog.h"
#include "reports/methods/cube_renderer_impl.h"
#include "reports/methods/html_renderer_impl.h"
#include "reports/methods/report_renderer_impl.h"
#include "server/common/entry/lib_entry.h"

namespace kuv::Reports {
namespace {

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
constexpr size_t kGuidLength = 38;

// The document stream of the run: the catalogue's, read as the caller, with
// the group of its writer, or the inline text.
std::unique_ptr<TStream> DocumentStream(const std::string& catalogGuid, const std::string& inlineSchema,
                                        TMDOCatalogItem& item, std::string& writerGroup) {
  if (catalogGuid.empty()) return std::make_unique<TMemoryStream>(inlineSchema);
  const std::string notFound = std::string("Relatório não encontrado: "_w) + catalogGuid;
  // A key longer than a braced GUID names no report; the database would
  // answer it with its own text about the column's length.
  if (catalogGuid.size() > kGuidLength) throw Exception(notFound);
  IntfPtr<TkuvMDOCatalog> catalog(new TkuvMDOCatalog);
  catalog->FindItem(catalogGuid, item);
  // Unknown, or not in the caller's list.
  if (item.Guid.empty()) throw Exception(notFound);
  return catalog->ReadDefinition(catalogGuid, writerGroup);
}

std::string ReadAll(TStream& stream) {
  std::string text(static_cast<size_t>(stream.GetSize()), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  stream.SetPosition(0);
  return text;
}

}  // namespace

void CheckReportCancelled() {
  IntfPtr<IkuvInput> input = KuvGetInput();
  if (input && !input->StillRunning()) throw Exception(std::string("Relatório cancelado"_w));
}

std::string UnsupportedDocumentTypeText(const std::string& docType) {
  return std::string("Tipo de documento não suportado:"_w) + docType;
}

TReport::TReport(const std::string& catalogGuid, const MDModel::TMDSimpleFilterList* filters,
                 const std::string& format, const std::string& docType, const std::string& inlineSchema,
                 const std::string& receiverExpression) {
  std::string writerGroup;
  std::unique_ptr<TStream> document = DocumentStream(catalogGuid, inlineSchema, CatalogItem, writerGroup);
  // A stored definition runs with its writer's rights as well as the caller's.
  if (!catalogGuid.empty()) writer_ = std::make_unique<TDefinitionWriterScope>(writerGroup);
  const std::string& type = catalogGuid.empty() ? docType : CatalogItem.DocType;
  Document = ReadAll(*document);
  // Exact comparison; cubes and template documents have holders of their own.
  if (type == "mda.report")
    impl_ = std::make_unique<TReportRendererImpl>(CatalogItem, filters, *document, format);
  else if (type == "mda.cube")
    impl_ = std::make_unique<TCubeRendererImpl>(catalogGuid, *document, format);
  else if (type == "mda.html")
    impl_ = std::make_unique<THtmlRendererImpl>(*document, receiverExpression);
  else
    throw Exception(UnsupportedDocumentTypeText(docType));
}

TReport::~TReport() = default;

IMDRenderer& TReport::GetRenderer() {
  IMDRenderer& renderer = impl_->GetRenderer();
  renderer.SetCallback(CheckReportCancelled);
  return renderer;
}

}  // namespace kuv::Reports

#pragma once
// TReport: one report run of the report methods. It takes the document from
// the report catalogue by its GUID (the catalogue asks as the caller) or
// inline from the request, keeps its text and catalogue entry, and holds
// the implementation that owns the document, its universe and the renderer
// the document type and output format call for. Freeing the report frees
// them all.
#include <memory>
#include <string>

#include "reports/catalog/md_catalog_item.h"
#include "reports/model/md_renderer_interfaces.h"
#include "server/common/entry/definition_writers.h"

namespace kuv::MDModel {
class TMDSimpleFilterList;
}

namespace kuv::Reports {

// Raises "Relatório cancelado" when the host says the current call may not
// go on; the renderers call it as they progress.
void CheckReportCancelled();

// The holder of one renderer and what it renders.
class TCustomRendererImpl {
 public:
  virtual ~TCustomRendererImpl() = default;
  virtual IMDRenderer& GetRenderer() = 0;
};

// "Tipo de documento não suportado:" followed by the type asked for.
std::string UnsupportedDocumentTypeText(const std::string& docType);

class TReport {
 public:
  // With a catalogue GUID the catalogue's document and type; otherwise the
  // inline schema of docType. The filters (nullptr: none) go to a paginated
  // report's renderer; the receiver expression (the recipient's address) to
  // a template document's query.
  TReport(const std::string& catalogGuid, const MDModel::TMDSimpleFilterList* filters, const std::string& format,
          const std::string& docType, const std::string& inlineSchema, const std::string& receiverExpression = {});
  ~TReport();

  // The renderer, its progress callback installed anew.
  IMDRenderer& GetRenderer();

  std::string Document;       // the whole document text
  TMDOCatalogItem CatalogItem;  // empty for an inline document

 private:
  // A catalogue document's writer, held while the report lives (definition_writers.h).
  std::unique_ptr<TDefinitionWriterScope> writer_;
  std::unique_ptr<TCustomRendererImpl> impl_;
};

}  // namespace kuv::Reports

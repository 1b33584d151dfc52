/*
 * Sets up the state that renderers share and makes the four operations without a base behaviour
 * raise EAbstractError.
 */
#include "reports/rendering/md_custom_renderer.h"

#include "platform/core/exception.h"

namespace kuv::Reports {

TMDCustomRenderer::TMDCustomRenderer(TMDPagesLayout* document)
    : promptInfo_(std::make_unique<TMDPromptInfo>()), filters_(std::make_unique<MDModel::TMDSimpleFilterList>()) {
  // SetDocument is virtual, but during construction the call reaches this class's version, even
  // when a derived class overrides it.
  SetDocument(document);
}

TMDCustomRenderer::~TMDCustomRenderer() = default;

int32_t TMDCustomRenderer::QueryInterface(const TGUID& iid, void** obj) {
  return QueryFor<TMDCustomRenderer, IMDRenderer>(this, iid, obj);
}

void TMDCustomRenderer::Execute(TStream&) { throw EAbstractError(); }
void TMDCustomRenderer::Reserve() { throw EAbstractError(); }
void TMDCustomRenderer::Render(TStream&) { throw EAbstractError(); }
std::string TMDCustomRenderer::GetFormatName() { throw EAbstractError(); }

}  // namespace kuv::Reports

/*
 * Builds a cube's drop areas for the designer and fills its axes from a definition. Each axis
 * index has one list and one area bound to it; a change to a list updates the areas, and loading
 * goes through the same lists. Loading needs a universe first, because the item expressions are
 * checked against it.
 */
#include "reports/model/md_cube_layout.h"

#include "dimmod/kuv_xml_dom.h"
#include "dimmod/md_universe.h"
#include "platform/core/stream_rest.h"
#include "platform/text/cp1252.h"
#include "reports/model/interfaced_object_list.h"
#include "reports/model/md_conditions_xml.h"
#include "reports/model/md_xml_helpers.h"

namespace kuv::Reports {

MDModel::TMDUniverse* TMDCubeDropArea::GetUniverse() { return cube_.Universe(); }

TMDCubeLayout::TMDCubeLayout() : conditions_(std::make_unique<MDModel::TMDConditionList>()) {
  SetBounds(0, 0, 400, 300);
  // All six slots get a list, the unused ones too, so an index in range never meets a null.
  for (auto& list : lists_) {
    list = std::make_unique<TMDLayoutList>();
    list->OnChange = [this](TMDDataItemList&) { RepaintAreas(); };
  }
  CreateAreas();
}

TMDCubeLayout::~TMDCubeLayout() {
  // The areas go with the component tree, after the lists: unbind them first.
  for (TMDCubeDropArea* area : areas_) area->SetList(nullptr);
  // Otherwise the universe would still hold this cube for notification after it is gone.
  if (universe_) RemoveFreeNotification(universe_);
}

void TMDCubeLayout::CreateAreas() {
  for (int32_t i = 0; i < kCubeAxisCount; ++i) {
    areas_[i] = Own(std::make_unique<TMDCubeDropArea>(*this));
    areas_[i]->SetList(lists_[i].get());
  }
  // The order of parenting is the order of alignment: top, left, then the rest.
  const auto place = [](TMDCubeDropArea& area, TWinControl& parent, TAlign align, int32_t accepted, bool autoSize) {
    area.AcceptedKind = accepted;
    area.SetParent(&parent);
    area.SetAlign(align);
    area.SetAutoSize(autoSize);
  };
  place(*areas_[caOutside], *this, TAlign::alTop, dakDimensions, true);
  // The bounds come before the alignment, which keeps the width of 200 and fits the height.
  areas_[caCols]->SetBounds(0, 0, 200, Height());
  place(*areas_[caCols], *this, TAlign::alLeft, dakDimensions, false);
  inner_ = Own(std::make_unique<TWinControl>());
  inner_->SetColor(clWindow);
  inner_->SetParent(this);
  inner_->SetAlign(TAlign::alClient);
  place(*areas_[caRows], *inner_, TAlign::alTop, dakDimensions, true);
  place(*areas_[caData], *inner_, TAlign::alClient, dakMeasures, false);
}

void TMDCubeLayout::RepaintAreas() {
  // The list handlers are set before CreateAreas runs, so a slot can still be null here.
  for (TMDCubeDropArea* area : areas_)
    if (area) area->UpdateItems();
}

void TMDCubeLayout::SetUniverse(MDModel::TMDUniverse* universe) {
  if (universe_) RemoveFreeNotification(universe_);
  universe_ = universe;
  if (universe_) FreeNotification(universe_);
}

void TMDCubeLayout::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == universe_) universe_ = nullptr;
}

TMDLayoutList& TMDCubeLayout::GetAxisItems(int32_t index) const {
  if (index < 0 || index >= kCubeAxisCount) RaiseListIndexError(index);
  return *lists_[index];
}

TMDCubeDropArea& TMDCubeLayout::DropArea(int32_t index) const {
  if (index < 0 || index >= kCubeAxisCount) RaiseListIndexError(index);
  return *areas_[index];
}

void TMDCubeLayout::LoadFromStream(TStream& stream) {
  if (!universe_) throw Exception("No universe object is assigned");
  MDModel::TxpObjModelEx xml;
  LoadDefinition(xml, ReadRestOfStream(stream));
  const TXmlElement cube = FindChildElement(xml.DocumentElement(), "cube");
  if (!cube) throw Exception(std::string("Definição de cubo inválida: elemento cube não encontrado"_w));
  // Must precede the axes, whose expressions are checked against the loaded universe.
  universe_->LoadFromFile(cube.Attribute("universe"));
  ReadAxis(cube, "cols", caCols);
  ReadAxis(cube, "rows", caRows);
  ReadAxis(cube, "data", caData);
  ReadAxis(cube, "outside", caOutside);
  conditions_->Clear();
  ReadConditions(*conditions_, FindChildElement(cube, "conditions"));
}

void TMDCubeLayout::ReadAxis(TXmlElement cube, const char* name, int32_t index) {
  const TXmlElement axis = FindChildElement(cube, name);
  std::vector<TXmlElement> children;
  for (TXmlElement child = axis ? axis.FirstChildElement() : TXmlElement(); child; child = child.NextSiblingElement())
    children.push_back(child);
  // The check comes before the list is cleared, so a refused axis keeps its old items, while axes
  // read before it are already replaced. Text after a single item makes two content nodes against
  // one element and is refused.
  if (axis && static_cast<int>(children.size()) != axis.ContentNodeCount())
    throw Exception(std::string("Definição de cubo inválida: o eixo "_w) + name +
                    std::string(" contém um nó que não é um elemento"_w));
  TMDLayoutList& list = *lists_[index];
  list.BeginUpdate();
  try {
    list.Clear();
    for (const TXmlElement& child : children) {
      TMDCustomDataItem& item = *list.AddNew();
      item.SetCaption(child.Attribute("caption"));
      item.SetExpression(child.Attribute("expression"));
    }
    // An unknown expression does not raise: the item stays, with kind 0 and an error text.
    CheckDataItemExpressions(&list, universe_);
  } catch (...) {
    // Closes the update on the failing path too, so begin and end stay paired.
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

}  // namespace kuv::Reports

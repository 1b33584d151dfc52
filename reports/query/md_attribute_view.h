#pragma once
// TkuvMDAttributeView: the lookup list of a prompt: the values of one
// attribute with their code and description, read by a query of its own.
// Its parameters narrow the list: the level's key, code and description,
// the keys of the object's other levels ("Níveis Superiores") and the other
// attributes of the level ("Detalhes").
#include <memory>
#include <string>

#include "reports/query/md_query_view.h"

namespace kuv::MDModel {
class TMDUniverse;
}

namespace kuv {

class TkuvMDAttributeView : public TkuvCustomMDQueryView {
 public:
  TkuvMDAttributeView();
  ~TkuvMDAttributeView() override;

  // "object.attribute"; a change (ASCII case ignored) unprepares the view.
  void SetAttribute(const std::string& attribute);
  void SetUniverse(MDModel::TMDUniverse* universe);
  void SetCodeAttribute(const std::string& attribute) { CodeAttribute = attribute; }
  void SetDisplayAttribute(const std::string& attribute) { DisplayAttribute = attribute; }
  const std::string& Attribute() const { return attribute_; }

  void BuildDefinitions() override;

  std::string CodeAttribute;
  std::string DisplayAttribute;
  // The result columns of the code, the description and the attribute.
  std::string CodeField;
  std::string DisplayField;
  std::string KeyField;

 private:
  void BuildQuery();
  // The narrowing parameters, each with its part of the condition text.
  void AddFilterParams(TKUVSymbolDefs& defs, std::string& conditions);

  std::string attribute_;
  MDModel::TMDUniverse* universe_ = nullptr;
  std::unique_ptr<MDModel::TMDProcessor> own_query_;
};

}  // namespace kuv

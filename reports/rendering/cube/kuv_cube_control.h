#pragma once
// TkuvCubeControl: the cube component the cube renderer fills. It holds the
// cube's dimensions, fields, facts and calculated facts, the grid's fact
// views and cell styles; it loads its rows from a rowset (reading all of
// them at once) and saves everything as a cube data file
// (cube_data_file.h). Members of dimensions with the mapping option get
// their display texts from OnDimMapping when the rows are loaded.
#include <functional>
#include <memory>
#include <string>

#include "reports/rendering/cube/ado_interfaces.h"
#include "reports/rendering/cube/cube_definition.h"

namespace kuv {
class TkuvRecordset;
}

namespace kuv::Reports {

// Raises the thread's automation error message for a failed result.
void CheckAutomation(HRESULT result);

class TkuvCubeControl {
 public:
  // The dimension, a member's key text, and its display text to set.
  using TDimMappingEvent = std::function<void(const TCubeDimension& dimension, const std::string& key, std::string& value)>;

  TkuvCubeControl();
  ~TkuvCubeControl();

  bool Active() const { return active_; }
  // Deactivating drops the loaded rows; activation comes with a load.
  void SetActive(bool value);
  TDimMappingEvent OnDimMapping;

  void ClearDimensions() { definition_.Dimensions.clear(); }
  int32_t DimensionCount() const { return static_cast<int32_t>(definition_.Dimensions.size()); }
  // Raises "List index out of bounds (<index>)".
  TCubeDimension& Dimension(int32_t index);
  // Last in its placement.
  TCubeDimension& AddDimension(const std::string& name, const std::string& fieldName, int32_t dataType,
                               int32_t placement);
  // Into placement at position; the others there move along.
  void MoveDimension(int32_t index, int32_t placement, int32_t position);

  void ClearFields() { definition_.Fields.clear(); }
  void AddField(const std::string& name, const std::string& fieldName);

  // Plain and calculated facts.
  void ClearFacts();
  int32_t FactCount() const;
  TCubeFact& AddFact(const std::string& name, const std::string& fieldName, int32_t aggregation);
  // Raises "Expressão de fato inválida: " + expression for a malformed one.
  TCubeFact& AddCalculatedFact(const std::string& name, const std::string& expression);

  // The grid's view of a fact by name, made on first use.
  TCubeFactView& FactView(const std::string& name);
  // nullptr when there is none of that name.
  TCubeCellStyle* FindCellStyle(const std::string& name);
  TCubeCellStyle& AddCellStyle(const std::string& name);

  // Reads every row of source, keeping the fields the dimensions and the
  // field list name; one they name that source lacks raises "Campo do cubo
  // não encontrado: " + name. The control is active afterwards.
  void LoadFromRecordset(ADORecordset& source);
  // The cube data file's bytes; raises "O cubo não está ativo" before a load.
  std::string SaveToBytes();

  const TCubeDefinition& Definition() const { return definition_; }
  TkuvRecordset* Rows() const { return rows_.get(); }

 private:
  void MapDisplayTexts();

  TCubeDefinition definition_;
  std::unique_ptr<TkuvRecordset> rows_;
  bool active_ = false;
};

}  // namespace kuv::Reports

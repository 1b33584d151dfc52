#pragma once
// MODULE.EVOLVE.LibrariesInterfaces: the method-interface library of a
// module's document models. Per model a descriptor (kind 10) and the
// transactions Incluir (1), Alterar (2), Excluir (3), Consultar (6) and
// Listar (5) with their scripts over the generated tables; per lookup of
// another multidimensional object a list interface "<OBJECT>.Listar" whose
// script the query processor compiles. A model with a base class takes its
// method names and captions from the base's interfaces and links to them.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

class TKUVInterfaceLib;
namespace MDModel {
class TMDUniverse;
}

struct TLIBField {
  std::string Caption, Name;
  char DataType = '\0';
  std::string NestedName;
  int32_t Size = 0, Decimals = 0;
  std::string Hint, GroupName;
  int32_t GroupStyle = 0;
  std::string Lookup, LookupKey, LookupCode, LookupDisplay, SourcePath;
  uint16_t Flags = 0;
};

struct TLIBInterface {
  std::string Name, Description, Script;
  int32_t TriggerType = 0;
  std::string BaseClass;  // empty without a base class
  std::string Key;        // the key the scripts use
  std::vector<TLIBField> Fields;
};

// The script of an interface of that kind (1, 2, 3, 5 or 6; empty for others).
std::string GeneratedScript(const TLIBInterface& model, uint8_t kind);

class TInterfaceGenerator {
 public:
  // universe is asked for only when a lookup needs it.
  TInterfaceGenerator(TKUVInterfaceLib& library, std::function<MDModel::TMDUniverse&()> universe);

  // Generates the interfaces of the current model row.
  void AddModel(IkuvData& model);

 private:
  struct TLookup {
    std::string Key, Code, Display;  // as the field gave them
    TLIBField KeyField, CodeField, DisplayField;
    std::string ObjectPath;
  };

  TLIBInterface ReadModel(IkuvData& model);
  const TLookup& ResolveLookup(const TLIBField& field);
  void Generate(const TLIBInterface& model, uint8_t kind, const std::string& method);

  TKUVInterfaceLib& library_;
  std::function<MDModel::TMDUniverse&()> universe_;
  std::map<std::string, TLookup> lookups_;  // by upper-cased object
};

void EvolveLibrariesInterfaces(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

}  // namespace kuv

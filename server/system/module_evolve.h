#pragma once
// Document models turned into a module project: MODULE.EVOLVE.RUN writes the
// project file, the route file, and the data dictionary, interface library
// and multidimensional metadata that the three generator methods answer
// through "#CALL" (MODULE.EVOLVE.DataDictionary, .LibrariesInterfaces and
// .MDMetadatas), into <private temp>/evolve_modules/<stamp>/<lib!module>/.
#include <string>

#include "server/common/entry/host_interfaces.h"

namespace kuv {

// Raises "Nome inválido para o banco de dados: X" for the first name the
// models would generate (table, column, detail table or script parameter)
// that is no plain database identifier.
void CheckGeneratedNames(IkuvData* models);

// The rowset "MODELS" of the call, its names checked.
IntfPtr<IkuvData> ModelsParam(IkuvInput* in);

// The bytes of a field that holds a stream (or text).
std::string FieldBytes(IkuvData& rows, const std::string& field);

void EvolveRun(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);
void EvolveDataDictionary(IkuvInput* in, IkuvOutput* out, IkuvDataPool* context);

// Registers the four methods for the group ADMIN only.
void RegisterEvolveMethods();

}  // namespace kuv

#pragma once
// The cube data file of the cube component: its definition and its rows in
// one zlib stream (cube_data_file.cpp has the layout).
#include <memory>
#include <string>
#include <string_view>

#include "reports/rendering/cube/cube_definition.h"

namespace kuv {
class TkuvRecordset;
}

namespace kuv::Reports {

struct TCubeData {
  TCubeDefinition Definition;
  std::unique_ptr<TkuvRecordset> Rows;
};

// The file's bytes: the definition, then the rows saved with their definitions.
std::string WriteCubeData(const TCubeDefinition& definition, TkuvRecordset& rows);
// Reads the file's bytes. Every count and length is checked against what
// remains, and every calculated fact's expression against the fact
// language; a file that fails raises "Arquivo de cubo inválido: " + why.
TCubeData ReadCubeData(std::string_view bytes);

}  // namespace kuv::Reports

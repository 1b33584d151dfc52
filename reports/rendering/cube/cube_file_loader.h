#pragma once
// Reads a cube data file into the in-memory cube engine: the plain facts'
// fields become the cube's facts, every other stored field a dimension.
#include <string>
#include <string_view>

namespace kuv {
class TkuvCube;
}

namespace kuv::Reports {

void LoadCubeData(std::string_view bytes, TkuvCube& cube);
// The file's bytes read, then as above.
void LoadCubeFile(const std::string& path, TkuvCube& cube);

}  // namespace kuv::Reports

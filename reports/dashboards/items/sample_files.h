#pragma once
// Where the gallery's dashboard samples read the sample universe and portal
// pages: beside the program, as the build installs them beside kuvhost (the
// gallery runs as kuvhost's folder), so that it runs from any folder;
// without them (the tests, which run in the source tree) under samples/ of
// the working folder.
#include <string>

namespace MDModel {
class TMDUniverse;
}

namespace kuv {

// The path of a file or folder under samples/ ("mdmeta", "portal/portal_ana.xml").
std::string SamplePath(const std::string& relative);

// The sample universe read from its folder; a plain universe asks no
// database to describe its tables.
void LoadSampleUniverse(MDModel::TMDUniverse& universe);

}  // namespace kuv

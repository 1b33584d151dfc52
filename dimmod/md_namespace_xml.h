#pragma once
// The namespace file (".mdn"): the universe file of a namespace. It lists
// classes instead of objects, and has no relations and no KPIs; a
// perspective's items stand directly under it. Its writer writes nothing.
//
// root/namespace
//   transforms/*         name description
//   classes/*            name (full$name or name) designrectleft designrecttop designrectright designrectbottom
//   measures/*           name expression caption displayformat
//   perspectives/*       name caption; children dimension (name), measure (name [expression caption displayformat])
#include <cstdint>
#include <string>

#include "platform/core/stream.h"

namespace kuv::MDModel {

class TMDUniverse;

class TMDNamespaceXMLLoader {
 public:
  static void Load(const std::string& fileName, TMDUniverse& universe, uint8_t merge);
};

class TMDNamespaceXMLSaver {
 public:
  // Leaves the stream as it was given.
  static void Save(TMDUniverse& universe, uint8_t asExtension, TStream& stream);
};

}  // namespace kuv::MDModel

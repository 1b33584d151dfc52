#pragma once
// The universe file: its reader (transforms, objects, relations, measures,
// KPI groups, perspectives, then the extension files the storage names) and
// its writer. Parsed documents and extension lists are shared through the
// object cache under "xml." and "uext." + the file name.
#include <cstdint>
#include <string>

#include "platform/core/stream.h"

namespace kuv::MDModel {

class TMDUniverse;

class TMDUniverseXMLLoader {
 public:
  // Merge 0 replaces the universe's content, 1 adds to it. Storage and
  // parse failures raise "Erro carregando <file>:<message>".
  static void Load(const std::string& fileName, TMDUniverse& universe, uint8_t merge);
};

class TMDUniverseXMLSaver {
 public:
  // As an extension file the design rectangles are left out. Object
  // captions, "extends", KPI groups and KPIs are never written.
  static void Save(TMDUniverse& universe, uint8_t asExtension, TStream& stream);
};

// The whole content of a stream, from its start.
std::string StreamBytes(TStream& stream);

}  // namespace kuv::MDModel

#pragma once
// Reads a file only as far as it must to answer one attribute of one of the
// root's child elements, so a large document whose answer stands near its
// head is not parsed whole. The reader loads no DTD, substitutes no entity
// and touches no network, as the document model does.
#include <optional>
#include <string>
#include <string_view>

namespace kuv::MDModel {

// The attribute (Windows-1252; empty when absent) of the root's first child
// element named `tag`. Nothing when the document has no such child, declares
// a DOCTYPE, or cannot be read or parsed up to that child: the caller then
// loads the whole document, whose errors carry the model's messages.
std::optional<std::string> ReadChildAttribute(const std::string& path, std::string_view tag,
                                              std::string_view attribute);

}  // namespace kuv::MDModel

#pragma once
// The attributes of a metadata file's header element, read from the file's
// first kilobyte only, so that listing the headers of every object file
// stays cheap.
//
// The scan walks the tags of the buffer ("<" to ">"): a tag name ends at a
// blank, tab, CR, LF, "/" or ">"; an attribute name is the text before "=",
// its value the text between double quotes, both trimmed of blanks and
// control characters. The attributes of the first tag whose name is in the
// element list are collected, one "name=value" each, until the next tag
// begins or the buffer ends. "=" or a double quote before a tag's name is
// complete raises "Missing tag name".
#include <string>
#include <string_view>
#include <vector>

namespace kuv {

// Bytes of a file that the header scan reads.
inline constexpr size_t kHeaderBytes = 1025;

// The position in elementNames (compared ignoring case) of the element
// found, or -1; attributes receives the found element's "name=value" lines.
int ParseHeaderElement(std::string_view buffer, const std::vector<std::string>& elementNames,
                       std::vector<std::string>& attributes);

}  // namespace kuv

#pragma once
// The names of the libraries an executable image (".exe", ".dll", ".mfe")
// imports, read from its import table. The image is read as data, never
// loaded or run:
//
// | where                         | field                                         |
// |-------------------------------|-----------------------------------------------|
// | 0                             | "MZ"                                          |
// | 0x3C                          | e_lfanew: offset of the PE header (int32)     |
// | e_lfanew                      | "PE\0\0"                                      |
// | +4  (COFF header, 20 bytes)   | +2 NumberOfSections, +16 SizeOfOptionalHeader |
// | +24 (optional header)         | Magic 0x10B (PE32) or 0x20B (PE32+)           |
// |   PE32 +92 / PE32+ +108       | NumberOfRvaAndSizes                           |
// |   PE32 +104 / PE32+ +120      | data directory 1: import table RVA, size      |
// | after the optional header     | sections, 40 bytes: +8 VirtualSize,           |
// |                               | +12 VirtualAddress, +16 SizeOfRawData,        |
// |                               | +20 PointerToRawData                          |
// | import table                  | descriptors of 20 bytes, +12 Name (RVA of a   |
// |                               | 0-terminated name); an all-zero one ends it   |
//
// Every offset is checked against the bytes read; a damaged image gives no
// names (it is not a valid image), never a fault. So does an image naming
// more than 4096 libraries, which no real one does: each 20-byte descriptor
// may name 260 bytes, and the names would take many times the file's size.
#include <string>
#include <string_view>
#include <vector>

namespace kuv {

// The imported library names in table order, or nothing when bytes are not
// a valid image or have no import table.
std::vector<std::string> ReadImageImports(std::string_view bytes);

// The same for a file; nothing when it cannot be read.
std::vector<std::string> ReadImageImportsOfFile(const std::string& path);

}  // namespace kuv

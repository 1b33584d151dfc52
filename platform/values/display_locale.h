#pragma once
// The locale in which numbers are shown to a reader (report pages, grid
// footers), apart from the module-wide separators that text/number
// conversions inside calls keep at ".". The locales are a table of our own,
// so that no locale need be generated on the machine.
#include <optional>
#include <string>
#include <string_view>

namespace kuv {

// The two characters a number text is written with.
struct TNumberSeparators {
  char Decimal = '.';
  char Thousand = ',';
  bool operator==(const TNumberSeparators&) const = default;
};

// FormatFloat and FloatToStr with the given separators in place of the
// module-wide ones.
std::string FormatFloat(std::string_view mask, double value, TNumberSeparators separators);
std::string FloatToStr(double value, TNumberSeparators separators);

// The module-wide separators (number_format.h), which texts inside calls use.
TNumberSeparators ModuleSeparators();

// The separators of a locale by name ("pt_BR", "C", ...; case-insensitive,
// an encoding suffix such as ".UTF-8" ignored); none for an unknown name.
std::optional<TNumberSeparators> LocaleSeparators(std::string_view name);

// The process's display separators: the C locale's until a program sets
// them from its settings.
TNumberSeparators DisplaySeparators();
void SetDisplaySeparators(TNumberSeparators separators);
// A host's, from its settings: they stand for the rest of the process.
void SetHostDisplaySeparators(TNumberSeparators separators);
// A client program's, from its settings: they apply unless a host's stand, so
// that a method calling another server does not change what its host shows.
void SetClientDisplaySeparators(TNumberSeparators separators);

// A number as a reader sees it: by its display format, else in its shortest
// form, in the given separators (by default the process's display ones).
std::string ShownNumber(std::string_view format, double value, TNumberSeparators separators = DisplaySeparators());

}  // namespace kuv

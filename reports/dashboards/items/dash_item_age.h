#pragma once
// The age of an item's data as the portal page shows it after the caption:
// " (Há " + the age + ")". Whole days from one day on (" dia" / " dias"),
// whole hours from one hour on (" hora" / " horas"), whole minutes from two
// minutes on (" minutos"), else the fixed " 1 minuto". The numbers are
// joined with no blank before them, while the fixed text brings its own, so
// the single minute shows two blanks after "Há".
#include <string>

namespace kuv::Reports {

// Both dates in days (the platform's date-time); empty for a refresh date of 0.
std::string DashItemAgeText(double serverNow, double refreshDate);

}  // namespace kuv::Reports

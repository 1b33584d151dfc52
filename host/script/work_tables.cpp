/*
 * Creates work tables, records views, and finds either by its upper-cased name. A name lives in
 * one of the two maps at a time: defining it as a table forgets the view, and the reverse, so the
 * last definition wins. Physical names join a tag drawn once per process to an atomic counter, so
 * runs in parallel never share one.
 */
#include "host/script/work_tables.h"

#include <atomic>
#include <random>

#include "platform/text/ansi_case.h"

namespace kuv {

namespace {

// Digits come out lowest first, hence the insertion at the front: 72 gives "0", then "2", so "20".
// The loop runs at least once, so 0 gives "0".
std::string Base36(uint64_t n) {
  constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[n % 36]);
    n /= 36;
  } while (n != 0);
  return text;
}

// Ten base-36 digits (51 bits) drawn once per process.
const std::string& WorkTableProcessTag() {
  static const std::string tag = [] {
    std::random_device device;
    // 2^51 is below 36^10, so the text has at most ten digits and the padding length below cannot
    // wrap around.
    uint64_t bits = (static_cast<uint64_t>(device()) << 32 | device()) & ((uint64_t{1} << 51) - 1);
    std::string text = Base36(bits);
    return std::string(10 - text.size(), '0') + text;
  }();
  return tag;
}

template <class T>
const T* FindByName(const std::map<std::string, T>& map, const std::string& name) {
  auto it = map.find(AnsiUpperCase(name));
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

std::string NewWorkTableName() {
  static std::atomic<uint64_t> counter{0};
  // The fixed part takes 3 + 10 + 1 = 14 bytes and a 64-bit counter at most 13 base-36 digits,
  // which gives the limit of 27.
  return "WT_" + WorkTableProcessTag() + "_" + Base36(++counter);
}

const std::string& TScriptWorkTables::CreateTable(TFirebirdConnection& db, const std::string& name,
                                                  const std::string& columns) {
  std::string physical = NewWorkTableName();
  db.ExecuteApart("create global temporary table " + physical + " (" + columns + ") on commit delete rows");
  // Registered only after the creation succeeded; if that raises, the maps keep their former
  // definitions.
  db.DropWhenTransactionEnds(physical);
  std::string key = AnsiUpperCase(name);
  views_.erase(key);
  return tables_[key] = std::move(physical);
}

void TScriptWorkTables::DefineView(const std::string& name, const TSqlTemplate& select) {
  std::string key = AnsiUpperCase(name);
  tables_.erase(key);
  views_[key] = &select;
}

const std::string* TScriptWorkTables::FindTable(const std::string& name) const { return FindByName(tables_, name); }

const TSqlTemplate* TScriptWorkTables::FindView(const std::string& name) const {
  const TSqlTemplate* const* view = FindByName(views_, name);
  return view ? *view : nullptr;
}

}  // namespace kuv

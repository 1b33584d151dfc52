#pragma once
// Tests only: the host with the sample sales running in the test's process,
// its package server on 127.0.0.1, and what tests ask of its database and
// of its journal.
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/text/ansi_case.h"
#include "platform/values/stored_value.h"
#include "tests/e2e/host_folder_for_tests.h"
#include "tests/e2e/in_process_host_for_tests.h"

namespace kuv::test {

class TSalesHost {
 public:
  // Prepares the program folder with the libraries copied from programs,
  // then starts the host and its server.
  static void Start(const std::string& programs, std::initializer_list<const char*> libraries) {
    PrepareHostFolder(programs, libraries);
    host_.Start(programs);
  }
  static void Stop() { host_.Stop(); }
  static std::string Address() { return host_.Address(); }
  // The first column of a script's rows, as texts.
  static std::vector<std::string> Column(const std::string& select) {
    IntfPtr<IkuvData> rows = host_.Host->CallScript("QUILLOMAR", select)->ResultRows();
    std::vector<std::string> texts;
    for (rows->First(); !rows->Eof(); rows->Next()) texts.push_back(ValueText(rows->ValueByIndex(0)));
    return texts;
  }
  // The calls of method in the host's journal.
  static size_t Calls(const std::string& method) {
    size_t count = 0;
    for (const THostJournalEntry& e : host_.Host->Tasks().Journal(method)) count += AnsiSameText(e.Task.Method, method);
    return count;
  }
  // The customer numbers of a state, in order.
  static std::vector<std::string> CustomersOf(const std::string& state) {
    return Column("select CLIENTE from CLIENTE where UF = '" + state + "' order by CLIENTE");
  }
  // The states of the sample, those with the most customers first.
  static std::vector<std::string> States() {
    return Column("select UF from CLIENTE group by UF order by count(*) desc, UF");
  }

 private:
  static inline TInProcessHost host_;
};

}  // namespace kuv::test

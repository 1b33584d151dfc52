// Two processes, each alternating a read and a 100-byte write over 10,000
// keys of one store: the key store files beside SQLite (WAL, synchronous
// OFF, a text primary key) doing the same operations on one database.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "server/common/security/kuv_registry.h"

namespace {

constexpr int kKeys = 10000;
constexpr int kOpsPerProcess = 20000;

std::string Key(int i) { return "GROUP=chave" + std::to_string(i); }

std::string Value(int i) { return std::string(100, static_cast<char>('a' + i % 26)); }

// Runs body in two processes at once; answers when both ended.
void InTwoProcesses(const std::function<void(int who)>& body) {
  pid_t children[2];
  for (int who = 0; who < 2; ++who) {
    children[who] = fork();
    if (children[who] == 0) {
      body(who);
      _exit(0);
    }
  }
  for (pid_t child : children) waitpid(child, nullptr, 0);
}

struct TFolder {
  TFolder() {
    char pattern[] = "/tmp/kuvbench-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

void KeyStoreFiles(benchmark::State& state) {
  TFolder folder;
  std::string file = folder.path + "/users.cache";
  {
    kuv::TkuvRegistry store(file);
    store.Lock();
    for (int i = 0; i < kKeys; ++i) store.WriteValue(Key(i), Value(i));
    store.Unlock();
  }
  for (auto _ : state) {
    InTwoProcesses([&](int who) {
      kuv::TkuvRegistry store(file);
      std::mt19937 random(static_cast<unsigned>(who + 1));
      std::string value;
      for (int i = 0; i < kOpsPerProcess; ++i) {
        int key = static_cast<int>(random() % kKeys);
        if (i % 2 == 0)
          store.ReadValue(Key(key), value);
        else
          store.WriteValue(Key(key), Value(i));
      }
    });
  }
  state.SetItemsProcessed(state.iterations() * 2 * kOpsPerProcess);
}
BENCHMARK(KeyStoreFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

sqlite3* OpenDatabase(const std::string& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_busy_timeout(db, 60000);
  sqlite3_exec(db, "pragma journal_mode=wal; pragma synchronous=off;", nullptr, nullptr, nullptr);
  return db;
}

void SQLiteWal(benchmark::State& state) {
  TFolder folder;
  std::string file = folder.path + "/users.db";
  {
    sqlite3* db = OpenDatabase(file);
    sqlite3_exec(db, "create table kv (k text primary key, v blob); begin;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert;
    sqlite3_prepare_v2(db, "insert into kv values (?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kKeys; ++i) {
      std::string key = Key(i), value = Value(i);
      sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(insert, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  for (auto _ : state) {
    InTwoProcesses([&](int who) {
      sqlite3* db = OpenDatabase(file);
      sqlite3_stmt *read, *write;
      sqlite3_prepare_v2(db, "select v from kv where k = ?", -1, &read, nullptr);
      sqlite3_prepare_v2(db, "insert or replace into kv values (?, ?)", -1, &write, nullptr);
      std::mt19937 random(static_cast<unsigned>(who + 1));
      for (int i = 0; i < kOpsPerProcess; ++i) {
        std::string key = Key(static_cast<int>(random() % kKeys));
        sqlite3_stmt* statement = i % 2 == 0 ? read : write;
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        std::string value = Value(i);
        if (statement == write)
          sqlite3_bind_blob(write, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) {
          benchmark::DoNotOptimize(sqlite3_column_blob(statement, 0));
          benchmark::DoNotOptimize(sqlite3_column_bytes(statement, 0));
        }
        sqlite3_reset(statement);
      }
      sqlite3_finalize(read);
      sqlite3_finalize(write);
      sqlite3_close(db);
    });
  }
  state.SetItemsProcessed(state.iterations() * 2 * kOpsPerProcess);
}
BENCHMARK(SQLiteWal)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

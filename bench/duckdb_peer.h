#pragma once
// DuckDB as a benchmark peer: its C API from the libduckdb.so that `make
// bench` installs into the build folder (the npm package's copy, at the
// version the Makefile pins), loaded at run time so that a machine without it
// still runs every other benchmark. The few routines used are declared here;
// the library is opened once, with one thread, an in-memory database.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace kuv::bench {

class TDuckDb {
 public:
  using idx_t = uint64_t;
  using Handle = void*;
  // The C API's result: six machine words the library fills in.
  struct TResult {
    idx_t ColumnCount, RowCount, RowsChanged;
    void* Columns;
    char* Error;
    void* Internal;
  };

  // The one connection of the process; Available() says whether it opened.
  static TDuckDb& Get() {
    static TDuckDb duck;
    return duck;
  }
  bool Available() const { return connection_ != nullptr; }
  // Why the library could not be used: the message of the skipped rows.
  const std::string& Missing() const { return missing_; }

  void Exec(const std::string& sql) {
    TResult result{};
    int state = query_(connection_, sql.c_str(), &result);
    std::string error = state != 0 && result_error_(&result) ? result_error_(&result) : "";
    destroy_result_(&result);
    if (state != 0) throw std::runtime_error("DuckDB: " + error);
  }

  // Runs a query and reads the first `columns` columns of every result row
  // (as numbers, their sum kept from the optimiser); answers the row count.
  int64_t Query(const std::string& sql, int columns) {
    TResult result{};
    if (query_(connection_, sql.c_str(), &result) != 0) {
      std::string error = result_error_(&result) ? result_error_(&result) : "";
      destroy_result_(&result);
      throw std::runtime_error("DuckDB: " + error);
    }
    int types[8];
    for (int c = 0; c < columns && c < 8; ++c) types[c] = column_type_(&result, static_cast<idx_t>(c));
    int64_t rows = 0;
    double sum = 0;
    while (Handle chunk = fetch_chunk_(result)) {
      idx_t size = chunk_size_(chunk);
      for (int c = 0; c < columns && c < 8; ++c) sum += SumColumn(vector_data_(chunk_vector_(chunk, c)), types[c], size);
      rows += static_cast<int64_t>(size);
      destroy_chunk_(&chunk);
    }
    destroy_result_(&result);
    sink_ += sum;
    return rows;
  }

  // Appends rows to a table through the C API's appender: add(appender)
  // appends one row's values with the Append routines and ends the row.
  class TAppender {
   public:
    TAppender(TDuckDb& duck, const char* table) : duck_(duck) {
      if (duck_.appender_create_(duck_.connection_, nullptr, table, &appender_) != 0) {
        throw std::runtime_error(std::string("DuckDB: no appender for ") + table);
      }
    }
    ~TAppender() { duck_.appender_destroy_(&appender_); }
    TAppender(const TAppender&) = delete;
    TAppender& operator=(const TAppender&) = delete;
    void Int(int32_t value) { duck_.append_int32_(appender_, value); }
    void Double(double value) { duck_.append_double_(appender_, value); }
    void Text(const std::string& value) { duck_.append_varchar_length_(appender_, value.data(), value.size()); }
    void EndRow() {
      if (duck_.appender_end_row_(appender_) != 0) throw std::runtime_error("DuckDB: a row was not appended");
    }

   private:
    TDuckDb& duck_;
    Handle appender_ = nullptr;
  };

 private:
  // The library's type numbers of the result columns read.
  enum { kInteger = 4, kBigInt = 5, kDouble = 11, kHugeInt = 16 };

  static double SumColumn(const void* data, int type, idx_t size) {
    double sum = 0;
    for (idx_t i = 0; i < size; ++i) {
      switch (type) {
        case kInteger: sum += static_cast<const int32_t*>(data)[i]; break;
        case kBigInt: sum += static_cast<double>(static_cast<const int64_t*>(data)[i]); break;
        case kDouble: sum += static_cast<const double*>(data)[i]; break;
        // The low half of a 128-bit integer (its lower 64 bits come first).
        case kHugeInt: sum += static_cast<double>(static_cast<const uint64_t*>(data)[2 * i]); break;
        default: break;
      }
    }
    return sum;
  }

  TDuckDb() {
    const char* path = std::getenv("KUV_DUCKDB_LIBRARY");
#ifdef KUV_DUCKDB_LIBRARY
    if (!path) path = KUV_DUCKDB_LIBRARY;
#endif
    if (!path) {
      missing_ = "skipped: no DuckDB library named (make bench installs it)";
      return;
    }
    library_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
      missing_ = std::string("skipped: DuckDB not installed (") + path + ")";
      return;
    }
    try {
      Bind();
      if (open_(nullptr, &database_) != 0 || connect_(database_, &connection_) != 0) {
        connection_ = nullptr;
        missing_ = "skipped: DuckDB did not open an in-memory database";
        return;
      }
      Exec("SET threads=1");
    } catch (const std::exception& error) {
      connection_ = nullptr;
      missing_ = std::string("skipped: ") + error.what();
    }
  }

  template <class Function>
  void Resolve(Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(library_, name));
    if (!function) throw std::runtime_error(std::string("DuckDB lacks ") + name);
  }

  void Bind() {
    Resolve(open_, "duckdb_open");
    Resolve(connect_, "duckdb_connect");
    Resolve(query_, "duckdb_query");
    Resolve(result_error_, "duckdb_result_error");
    Resolve(destroy_result_, "duckdb_destroy_result");
    Resolve(column_type_, "duckdb_column_type");
    Resolve(fetch_chunk_, "duckdb_fetch_chunk");
    Resolve(chunk_size_, "duckdb_data_chunk_get_size");
    Resolve(chunk_vector_, "duckdb_data_chunk_get_vector");
    Resolve(vector_data_, "duckdb_vector_get_data");
    Resolve(destroy_chunk_, "duckdb_destroy_data_chunk");
    Resolve(appender_create_, "duckdb_appender_create");
    Resolve(appender_destroy_, "duckdb_appender_destroy");
    Resolve(append_int32_, "duckdb_append_int32");
    Resolve(append_double_, "duckdb_append_double");
    Resolve(append_varchar_length_, "duckdb_append_varchar_length");
    Resolve(appender_end_row_, "duckdb_appender_end_row");
  }

  void* library_ = nullptr;
  Handle database_ = nullptr;
  Handle connection_ = nullptr;
  std::string missing_;
  double sink_ = 0;

  int (*open_)(const char*, Handle*) = nullptr;
  int (*connect_)(Handle, Handle*) = nullptr;
  int (*query_)(Handle, const char*, TResult*) = nullptr;
  const char* (*result_error_)(TResult*) = nullptr;
  void (*destroy_result_)(TResult*) = nullptr;
  int (*column_type_)(TResult*, idx_t) = nullptr;
  Handle (*fetch_chunk_)(TResult) = nullptr;
  idx_t (*chunk_size_)(Handle) = nullptr;
  Handle (*chunk_vector_)(Handle, idx_t) = nullptr;
  void* (*vector_data_)(Handle) = nullptr;
  void (*destroy_chunk_)(Handle*) = nullptr;
  int (*appender_create_)(Handle, const char*, const char*, Handle*) = nullptr;
  int (*appender_destroy_)(Handle*) = nullptr;
  int (*append_int32_)(Handle, int32_t) = nullptr;
  int (*append_double_)(Handle, double) = nullptr;
  int (*append_varchar_length_)(Handle, const char*, idx_t) = nullptr;
  int (*appender_end_row_)(Handle) = nullptr;
};

}  // namespace kuv::bench

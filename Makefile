# The commands of README.md.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_COMMON = -G Ninja -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++

# DuckDB's C library, a peer of the recordset benchmarks: installed by make
# bench only, at this version of the npm package that ships it.
DUCKDB_VERSION ?= 1.5.6-r.1

.PHONY: demo test bench deps release testbuild clean ui-gallery duckdb

deps:
	scripts/install-deps

release: deps
	cmake -S . -B $(BUILD)/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DKUV_TESTS=OFF -DKUV_BENCH=ON >/dev/null
	cmake --build $(BUILD)/release -j $(JOBS)

demo: release
	scripts/demo $(BUILD)/release

testbuild: deps
	cmake -S . -B $(BUILD)/test $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DKUV_SANITIZE=ON -DKUV_TESTS=ON -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=32 >/dev/null
	cmake --build $(BUILD)/test -j $(JOBS)

# One PNG per sample control of the toolkit, in build/ui-gallery.
ui-gallery: deps
	cmake -S . -B $(BUILD)/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DKUV_TESTS=OFF -DKUV_BENCH=ON >/dev/null
	cmake --build $(BUILD)/release -j $(JOBS) --target ui_gallery report_gallery
	FONTCONFIG_FILE=$(CURDIR)/client/ui/testdata/fonts.conf $(BUILD)/release/client/ui/ui_gallery $(BUILD)/ui-gallery
	FONTCONFIG_FILE=$(CURDIR)/client/ui/testdata/fonts.conf $(BUILD)/release/reports/gallery/report_gallery $(BUILD)/ui-gallery

test: testbuild
	cd $(BUILD)/test && ctest --output-on-failure -j $$(( $(JOBS) * 2 )) --timeout 600

duckdb:
	scripts/install-duckdb $(BUILD)/duckdb $(DUCKDB_VERSION)

bench: release duckdb
	scripts/run-benchmarks $(BUILD)/release

clean:
	rm -rf $(BUILD)

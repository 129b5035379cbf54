# make run   builds the program and its window part (make program) and
#            starts it
# make program installs only the packages that building and running need and
#            builds only the program and its window part; in a new build
#            folder no test, benchmark, fuzz or sanitizer target is
#            configured (make build configures them in it later)
# make test  builds everything and runs every test, also under AddressSanitizer
#            (with leak checking) and UndefinedBehaviorSanitizer, the fuzz
#            targets for a few seconds each, and checks the Debian package
#            with lintian; its last line says what passed
# make sanitize builds everything but the fuzz targets in build-sanitize with
#            both sanitizers and runs the tests there
# make quick builds and runs the tests of the core, the window and the
#            program (ctest labels core, gui and program), in seconds
# make bench builds and runs the benchmarks
# make deb   builds the Debian package build-deb/dayspur_<version>_<arch>.deb,
#            for the prefix /usr, its dependencies found by dpkg-shlibdeps
# make fuzz  builds the fuzz targets with clang and runs each for FUZZ_SECONDS
# make format formats every C++ source of the tree with clang-format
# make format-check lists the C++ sources that are not formatted and fails
#            when there is any; make test runs it first
# make tidy  runs clang-tidy with the checks of .clang-tidy over src/ in the
#            build folder (tools/tidy.sh) and fails on any finding; make test
#            runs it once the build is made
# Each installs the Debian packages it needs first.

BUILD := build
SANITIZE_BUILD := build-sanitize
DEB_BUILD := build-deb
JOBS := $(shell nproc)
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SANITIZE_OPTIONS := ASAN_OPTIONS=abort_on_error=0:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/leaks.supp
# Extra options for both configure steps, e.g. CMAKE_ARGS=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON
CMAKE_ARGS ?=
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
# make test runs each fuzz target over its corpus and then this long.
FUZZ_TEST_SECONDS ?= 3

.PHONY: all deps deps-run program build sanitize sanitize-build fuzz-build fuzz test quick run bench deb screenshots clean \
  format format-check tidy

all: build

deps:
	@bash tools/install_packages.sh

deps-run:
	@bash tools/install_packages.sh run

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)

# Configured again when this file changes, so that a folder made by an older
# rule takes the options below.
$(SANITIZE_BUILD)/CMakeCache.txt: Makefile | deps
	cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_ARGS) -DDAYSPUR_CORE_ONLY=OFF -DDAYSPUR_BENCH=OFF \
	  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE_FLAGS)" \
	  -DCMAKE_MODULE_LINKER_FLAGS="$(SANITIZE_FLAGS)"
	touch $@

$(DEB_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(DEB_BUILD) $(CMAKE_ARGS) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DDAYSPUR_TESTS=OFF -DDAYSPUR_BENCH=OFF

# $(BUILD) serves both: make program configures a new one without the tests
# and benchmarks, and make build configures it again with them.
program: deps-run
	@[ -f $(BUILD)/CMakeCache.txt ] || \
	  cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DDAYSPUR_TESTS=OFF -DDAYSPUR_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target dayspur dayspur-window

build: deps $(BUILD)/CMakeCache.txt
	@if grep -qx 'DAYSPUR_TESTS:BOOL=OFF' $(BUILD)/CMakeCache.txt; then \
	  echo cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DDAYSPUR_TESTS=ON -DDAYSPUR_BENCH=ON; \
	  cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DDAYSPUR_TESTS=ON -DDAYSPUR_BENCH=ON; \
	fi
	cmake --build $(BUILD) -j $(JOBS)

sanitize-build: deps $(SANITIZE_BUILD)/CMakeCache.txt
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# The install tests make a build of their own, without the sanitizers; make
# test runs them in $(BUILD).
sanitize: sanitize-build
	cd $(SANITIZE_BUILD) && $(SANITIZE_OPTIONS) ctest --output-on-failure -j $(JOBS) -LE '^install$$'

$(FUZZ_BUILD)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S tests/fuzz -B $(FUZZ_BUILD) $(CMAKE_ARGS)

fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

format: deps
	bash tools/format.sh

format-check: deps
	bash tools/format.sh --check

tidy: build
	TIDY_JOBS=$(JOBS) bash tools/tidy.sh $(BUILD)

# Once everything is built the suites run at once (tests/run_all.sh). The
# formatting is checked before anything is built, clang-tidy once the build
# folder is.
test: format-check build tidy sanitize-build fuzz-build deb
	$(SANITIZE_OPTIONS) bash tests/run_all.sh $(BUILD) $(SANITIZE_BUILD) \
	  $(DEB_BUILD)/dayspur_$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(DEB_BUILD)/CMakeCache.txt)_$$(dpkg --print-architecture).deb \
	  $(FUZZ_BUILD) $(FUZZ_TEST_SECONDS) $(JOBS)

quick: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L '^(core|gui|program)$$'

run: program
	$(BUILD)/src/app/dayspur

bench: build
	$(BUILD)/bench/event_store_bench
	bash bench/startup_bench.sh $(BUILD)/src/app/dayspur $(BUILD)/tests/support/make_event_file
	bash bench/launcher_link_bench.sh $(BUILD)
	bash bench/contacts_bench.sh $(BUILD)/src/app/dayspur $(BUILD)/tests/support/make_event_file
	bash bench/import_bench.sh $(BUILD)/src/app/dayspur
	bash bench/import_shapes_bench.sh $(BUILD)/src/app/dayspur

deb: deps $(DEB_BUILD)/CMakeCache.txt
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB

screenshots: build
	bash tools/screenshots.sh $(BUILD)/src/app/dayspur screenshots $(BUILD)/tests/support/make_event_file

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(DEB_BUILD) $(FUZZ_BUILD)

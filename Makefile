# make run: installs what is missing, builds the programs optimised, and starts Quorbin on the virtual
# register.
# make test: installs what is missing, checks that no source formats or reads a floating-point number
# in the process locale (scripts/check-locale-formats) and that no two files of one unity batch define
# the same file-local name (scripts/check-unity-batches), builds every target once under ASan/UBSan and
# runs every test there (the page and end-to-end tests included), then builds the concurrency tests
# under TSan and runs them. There each test program is one CTest test that runs all its cases in one process. The optimised build serves make run and make bench; make test-release runs the tests in
# it too.
# make fuzz: builds the decoders' libFuzzer targets with clang and runs each for FUZZ_SECONDS.
# Optimised without debug information, and line tables only in the sanitizer builds: the build is
# most of the time of CI.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
# The server's concurrency tests, the driver object, the log, the register shared by processes and the
# cloud wizard's driver thread also run under ThreadSanitizer.
TSAN_TESTS ?= halvex_ports_concurrency_tests halvex_server_concurrency_tests logging_tests vontel_tests emu_shared_register_tests \
  nimbar_driver_thread_tests
empty :=
space := $(empty) $(empty)
TSAN_TEST_NAMES := $(subst $(space),|,$(strip $(TSAN_TESTS)))
JOBS       ?= $(shell nproc)
# The tests run under the operators' own locale (decimal comma, Russian dates); a test that needs
# another one sets it itself. No LC_* of the caller's shell overrides it.
TEST_LOCALE ?= ru_RU.UTF-8
TEST_ENV   := env -u LC_ALL -u LC_NUMERIC -u LC_TIME -u LC_MONETARY -u LC_CTYPE -u LC_COLLATE LANG=$(TEST_LOCALE)
CMAKE_FLAGS ?=
# The sanitizer builds compile with clang, which takes about a third less time over this tree than
# g++ does; the optimised build stays with g++, so both compilers see every source.
SAN_COMPILER ?= -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# Rebuilds of the same sources (other folders, a fresh clone) come from the compiler cache.
CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
CMAKE_FLAGS += -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
endif

.PHONY: all deps build build-programs build-asan build-tsan run check-locale check-unity test test-release test-asan test-tsan bench \
  fuzz clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" $(CMAKE_FLAGS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DLORVIK_SANITIZE=ON \
	  -DLORVIK_TEST_PER_CASE=OFF $(SAN_COMPILER) $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The programs, add-ins and benchmarks without the tests.
build-programs: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target programs

build-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

$(TSAN_BUILD)/build.ninja:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DLORVIK_TSAN=ON \
	  -DLORVIK_TEST_PER_CASE=OFF $(SAN_COMPILER) $(CMAKE_FLAGS)

build-tsan: deps $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)

run: build-programs
	@scripts/run-quorbin $(BUILD)

test-release: build
	cd $(BUILD) && $(TEST_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

test-asan: build-asan
	cd $(ASAN_BUILD) && $(TEST_ENV) QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS) --timeout 600

# Only the programs built above run; the rest of the tree is not built in this folder (it all runs
# in the sanitizer pass before).
test-tsan: build-tsan
	cd $(TSAN_BUILD) && $(TEST_ENV) TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -R '^($(TSAN_TEST_NAMES))$$'

# No file, log line or wire text may follow the process locale: checked before anything is built, so a
# printf "%f" or a strtod in the sources fails the run at once.
check-locale: deps
	@scripts/check-locale-formats

# The batches are the ones the sanitizer build compiles: its folder is configured (or brought up to date
# with the CMake files) and its Unity/unity_*.cxx files are read, before anything is compiled.
check-unity: deps $(ASAN_BUILD)/build.ninja
	@cmake --build $(ASAN_BUILD) --target build.ninja >/dev/null
	@scripts/check-unity-batches $(ASAN_BUILD)

test: check-locale check-unity
	@$(MAKE) --no-print-directory test-asan test-tsan

# The fuzz targets need clang (libFuzzer); the rest of the tree is not built in this folder.
$(FUZZ_BUILD)/build.ninja:
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLORVIK_FUZZ=ON $(CMAKE_FLAGS)

fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang (apt-get install clang)"; exit 1; }
	@$(MAKE) --no-print-directory $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-targets
	scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Every benchmark runs, also after one that missed its target; make bench then fails naming them.
BENCHES ?= vontel-bench quorbin-bench quorbin-x-bench serial-bench pellingo-search-bench pindrel-bench halvex-load-bench \
           graphics-bench fn-archive-bench load-test-bench
bench: build-programs
	@missed=""; for b in $(BENCHES); do echo "== $$b"; $(BUILD)/bin/$$b || missed="$$missed $$b"; done; \
	if [ -n "$$missed" ]; then echo "make bench: targets missed by:$$missed"; exit 1; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)

# Set-up, build and test in one place. `make demo` and `make test` (the README's
# two commands) do all set-up on a fresh Debian machine: the set-up script
# installs what is missing. `make build` only configures and builds.
#
# The developer targets (test, test-sanitize, test-tsan, test-valgrind, bench,
# fuzz) build with warnings as errors; `make build`, `make demo` and
# `make install` keep the build folder's setting (off in a fresh folder).
BUILD   ?= build
JOBS    ?= $(shell nproc)
PREFIX  ?= /usr/local
CMAKE_ARGS ?=
WERROR  ?= ON
MAKEFLAGS += --no-print-directory

.PHONY: all setup build dev-build demo test test-sanitize test-tsan test-valgrind bench fuzz install clean \
        format format-check

FUZZ_SECONDS ?= 60

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Developer build: the same folder, warnings as errors.
dev-build: $(BUILD)/CMakeCache.txt
	@cmake -S . -B $(BUILD) -DORVO_BIBLE_WERROR=$(WERROR) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

demo: setup
	@$(MAKE) build
	@bash scripts/demo.sh $(BUILD)/orvo-bible

test: setup
	@$(MAKE) dev-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORVO_BIBLE_SANITIZE=address,undefined -DORVO_BIBLE_BENCH=OFF -DORVO_BIBLE_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The tests labelled "thread" (the thread programs and every case about
# threads) under the thread sanitizer.
test-tsan: setup
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_BIBLE_SANITIZE=thread -DORVO_BIBLE_BENCH=OFF -DORVO_BIBLE_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L thread

# The plain test programs under memcheck. Valgrind runs one thread at a
# time (and at most 500), so the thousand short-lived threads and the crowd of
# 4,000 are left to the sanitizer builds.
VALGRIND ?= valgrind --tool=memcheck --error-exitcode=1 --leak-check=full
test-valgrind: setup
	@$(MAKE) dev-build
	$(VALGRIND) $(BUILD)/tests/orvo_bible_tests
	$(VALGRIND) $(BUILD)/tests/orvo_bible_thread_tests '--gtest_filter=-ThreadLifetime.*:ThreadCrowd.*'

bench: setup
	@$(MAKE) dev-build
	$(BUILD)/bench/orvo_bible_bench
	$(BUILD)/bench/orvo_bible_reader_bench

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build build-asan build-tsan build-fuzz build-release-gcc build-release-clang

fuzz: setup
	bash scripts/fuzz.sh $(FUZZ_SECONDS)

# Layout of the C and C++ sources (.clang-format, clang-format 14):
# format-check lists the files that differ and fails; format rewrites them.
format:
	@bash scripts/format.sh

format-check: setup
	@bash scripts/format-check.sh

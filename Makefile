# Set-up, build and test in one place. `make demo` and `make test` do all set-up
# on a fresh Debian machine (the set-up script installs what is missing).
BUILD   ?= build
JOBS    ?= $(shell nproc)
PREFIX  ?= /usr/local
CMAKE_ARGS ?=
MAKEFLAGS += --no-print-directory

.PHONY: all setup build demo test test-sanitize test-tsan test-valgrind bench fuzz install clean

FUZZ_SECONDS ?= 60

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@bash scripts/demo.sh $(BUILD)/orvo-bible

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORVO_SANITIZE=address,undefined -DORVO_BIBLE_BENCH=OFF $(CMAKE_ARGS)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Every test whose suite name holds "Thread" (the stress and thread-lifetime
# programs, labelled "thread", among them).
test-tsan: setup
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_SANITIZE=thread -DORVO_BIBLE_BENCH=OFF $(CMAKE_ARGS)
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -R Thread

# The plain test programs under memcheck. Valgrind runs one thread at a
# time, so the thousand short-lived threads are left to the sanitizer builds.
VALGRIND ?= valgrind --tool=memcheck --error-exitcode=1 --leak-check=full
test-valgrind: build
	$(VALGRIND) $(BUILD)/tests/orvo_bible_tests
	$(VALGRIND) $(BUILD)/tests/orvo_bible_thread_tests '--gtest_filter=-ThreadLifetime.*'

bench: build
	$(BUILD)/bench/orvo_bible_bench

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build build-asan build-tsan build-fuzz

fuzz: setup
	bash scripts/fuzz.sh $(FUZZ_SECONDS)

# Thin wrappers around CMake. `make` builds into build/, the program is build/quilbex; it
# installs nothing: `make deps` (or `make test`, `make demo`) installs what is missing.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps test unit demo bench sanitize fuzz fuzz-smoke install uninstall package windows test-windows format clean

all:
	cmake -S . -B $(BUILD) -G Ninja >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Installs the Debian packages that are missing (needs root or sudo the first time).
deps:
	@sh tools/install_deps.sh

# Builds and runs every test: the suite (unit, whole-program, and the real binary in tmux),
# the same suite under the sanitizers, each fuzz target for a few seconds, and the Windows
# build's suite under Wine.
test: deps
	$(MAKE) --no-print-directory unit
	$(MAKE) --no-print-directory sanitize
	$(MAKE) --no-print-directory fuzz-smoke
	$(MAKE) --no-print-directory test-windows

# The suite alone, the quick check while working.
unit: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Installs bin/quilbex (stripped), the man page and the documents under PREFIX, staged
# below DESTDIR when it is set: make install PREFIX=/usr DESTDIR=/tmp/stage. The
# nightly-run examples name PREFIX/bin/quilbex.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# Removes exactly what `make install` with the same PREFIX and DESTDIR put there.
uninstall:
	sh tools/uninstall.sh $(BUILD) "$(PREFIX)" "$(DESTDIR)"

# The Debian package, $(BUILD)/quilbex_<version>-1_<arch>.deb; install it with
# apt-get install ./$(BUILD)/quilbex_*.deb
package: all
	cd $(BUILD) && cpack -G DEB

# Builds a demo board and runs a real generation run on it.
demo: deps
	$(MAKE) --no-print-directory all
	sh demo/run_demo.sh $(BUILD)

# Times whole generation runs against the safe floor, the floor, `cat` of the same
# USERS.DAT and an aligned read loop, and checks every run's bulletins; fewer rounds:
# make bench ROUNDS=3.
ROUNDS ?=
bench: all
	$(BUILD)/quilbex_bench $(ROUNDS)

# The whole suite under address and undefined-behaviour sanitizers.
sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DQUILBEX_SANITIZE=ON >/dev/null
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# Fuzz targets (clang's libFuzzer), each run briefly.
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/fuzz_*.cpp)))
FUZZ_SECONDS ?= 5

fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DQUILBEX_FUZZ=ON -DQUILBEX_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	sh fuzz/run_fuzz.sh build-fuzz

# Only the fuzz targets, each for FUZZ_SECONDS on its starting inputs; fails on any finding.
fuzz-smoke: deps
	cmake -S . -B build-fuzz -G Ninja -DQUILBEX_FUZZ=ON -DQUILBEX_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) sh fuzz/run_fuzz.sh build-fuzz

# The Windows programs, cross-compiled with MinGW-w64, each one file:
# build-windows/quilbex.exe (64-bit) and build-windows32/quilbex32.exe (32-bit).
windows:
	@sh tools/install_deps.sh windows
	cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DQUILBEX_BENCH=OFF >/dev/null
	cmake --build build-windows -j $(JOBS)
	cmake -S . -B build-windows32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
	  -DQUILBEX_BENCH=OFF >/dev/null
	cmake --build build-windows32 -j $(JOBS)

# Both Windows builds' suites under Wine, and their bulletins on the demo board, random
# boards with code page 437 names and the real 1.25 board compared byte for byte with the
# Linux build's.
test-windows: all windows
	sh tools/windows/test_windows.sh $(BUILD) build-windows build-windows32

# Formats the lines changed since the last commit, staged or not (.clang-format); the rest
# of the tree is left as it is. New files are formatted once they are added (git add -N).
format:
	git clang-format --force HEAD

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz build-windows build-windows32

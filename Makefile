# Two commands set everything up on a fresh Debian 12 machine:
#   make run    installs the packages, builds and starts the screensaver
#   make test   installs the packages, builds (normal and sanitizer) and runs every test under Xvfb
# and, as usual for a Linux program:
#   make install    installs under PREFIX (default /usr/local), staged under DESTDIR if given
#   make uninstall  removes what make install laid out for the same PREFIX and DESTDIR
#   make deb        builds the Debian package

BUILD      := build
ASAN_BUILD := build-asan
BENCH_BUILD:= build-release
JOBS       ?= $(shell nproc)
# -noreset: a server that resets as its last client leaves refuses the next
# one that connects during the reset (a test's second case, say).
XVFB       := xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"
CTEST_ARGS := --output-on-failure -j $(JOBS)
PREFIX     ?= /usr/local
DESTDIR    ?=

.PHONY: all deps build build-asan program run test install uninstall deb bench soak format clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIB_WERROR=ON

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUIB_SANITIZE=ON -DQUIB_WERROR=ON

$(BENCH_BUILD)/build.ninja:
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUIB_TESTS=OFF -DQUIB_BENCH=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The program and its pictures only, not the tests.
program: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target quib

# Checked before anything is installed or built (but the one small tool that
# asks the display): minutes of building would otherwise end in a program that
# cannot open a window.
run:
	@[ -n "$$DISPLAY" ] || { echo "make run: no graphical session (DISPLAY is not set). Run it in a terminal of your desktop; make test needs no display." >&2; exit 1; }
	@command -v xdpyinfo >/dev/null || scripts/install-deps x11-utils
	@timeout 5 xdpyinfo >/dev/null 2>&1 || { echo "make run: the X display $$DISPLAY does not answer. Run it in a terminal of your desktop; make test needs no display." >&2; exit 1; }
	@$(MAKE) --no-print-directory program
	$(BUILD)/bin/quib /s

install: program
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

uninstall: program
	DESTDIR="$(DESTDIR)" scripts/uninstall $(BUILD) $(PREFIX)

# The Debian package, quib_<version>_amd64.deb, in the folder above this one,
# as dpkg-buildpackage leaves it; DEB_BUILD_OPTIONS=nocheck skips its tests.
deb: deps
	dpkg-buildpackage -us -uc -b

# The tests leave no shader cache in the home folder.
TEST_ENV := MESA_SHADER_CACHE_DISABLE=true

test: build build-asan
	$(TEST_ENV) $(XVFB) ctest --test-dir $(BUILD) $(CTEST_ARGS)
	$(TEST_ENV) ASAN_OPTIONS=detect_leaks=1 $(XVFB) ctest --test-dir $(ASAN_BUILD) $(CTEST_ARGS)
	scripts/check-package

bench: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bin/bench_*; do echo "== $$b"; $(XVFB) $$b || exit 1; done

soak: build
	scripts/soak

format:
	find src tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)

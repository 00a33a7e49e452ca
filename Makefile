# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
JOBS ?= $(shell nproc)

# Debian 12 packages the build, the tests and the program need.
PACKAGES := cmake ninja-build g++ pkg-config \
	qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-qpa-plugins \
	qt6-translations-l10n libqt6svg6 libgl-dev libxkbcommon-dev qcoro-qt6-dev \
	libfreetype-dev libfontconfig-dev fontconfig libharfbuzz-dev libsqlite3-dev libpugixml-dev libssl-dev \
	libtesseract-dev libicu-dev tesseract-ocr-eng tesseract-ocr-fra libxcb1-dev \
	libgtest-dev libgmock-dev libbenchmark-dev python3 python3-fonttools xvfb xauth xdotool poppler-utils locales-all \
	fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-noto-core fonts-noto-color-emoji fonts-noto-cjk \
	desktop-file-utils appstream clang-format-14
# The font set the benchmarks measure against (about 2,800 faces).
BENCH_PACKAGES := fonts-noto-extra fonts-dejavu fonts-liberation fonts-freefont-ttf \
	fonts-urw-base35 fonts-crosextra-carlito fonts-crosextra-caladea linux-perf
# What `make fuzz` needs on top (libFuzzer comes with clang's runtime libraries); not part of CI.
FUZZ_PACKAGES := clang libclang-rt-14-dev

.PHONY: all deps bench-deps fuzz-deps configure build run test install sanitize bench fuzz fixtures translations clean

all: build

deps:
	@PACKAGES="$(PACKAGES)" sh tools/install-deps.sh

bench-deps:
	@PACKAGES="$(PACKAGES) $(BENCH_PACKAGES)" sh tools/install-deps.sh

fuzz-deps:
	@PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)" sh tools/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja

configure: $(BUILD_DIR)/build.ninja

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/glyphora

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The program, its host scripts, its desktop entry, icon and AppStream metadata under $(PREFIX), as
# `cmake --install` lays them out (DESTDIR is honoured too).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The tests under AddressSanitizer and UndefinedBehaviorSanitizer, in their own build folder. Any report
# fails the test. Leak detection is off: fontconfig and FreeType keep their caches until exit. The test
# programs also run while building (to list their tests), so the options hold for the build too. Assertions
# stay on in a build with -fsanitize (CMakeLists.txt), so the main-thread contracts are checked here.
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1

$(SANITIZE_DIR)/build.ninja:
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHORA_BUILD_BENCH=OFF \
		-DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"

sanitize: deps $(SANITIZE_DIR)/build.ninja
	$(SANITIZE_ENV) cmake --build $(SANITIZE_DIR) -j $(JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

bench: bench-deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@for b in $$(find $(BUILD_DIR)/bench -maxdepth 1 -type f -executable | sort); do echo "== $$b"; $$b || exit 1; done

# Fuzzes the parsers of outside data (font tables and names, one face's extraction, the face renderer, the
# JSON files we read) with libFuzzer under ASan+UBSan, each from the committed seeds, for at most
# FUZZ_RUNS executions or FUZZ_SECONDS seconds per target. Any crash or sanitizer report fails; the input
# that caused it is kept in $(FUZZ_DIR)/crashes/.
# clang 14 cannot emit its function-type check inside coroutines under coverage ("Cannot represent a
# difference across sections"), so that one check is left out.
FUZZ_FLAGS := -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize=function -fno-sanitize-recover=all \
	-fno-omit-frame-pointer
FUZZ_RUNS ?= 1000000
FUZZ_SECONDS ?= 600

$(FUZZ_DIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHORA_BUILD_TESTS=OFF -DGLYPHORA_BUILD_BENCH=OFF \
		-DGLYPHORA_BUILD_FUZZ=ON -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"

fuzz: fuzz-deps $(FUZZ_DIR)/build.ninja
	$(SANITIZE_ENV) cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_SECONDS=$(FUZZ_SECONDS) $(SANITIZE_ENV) sh tests/fuzz/run.sh $(FUZZ_DIR)

# Regenerates the committed fixture fonts (needs python3-fonttools).
fixtures:
	/usr/bin/python3 tools/make_fixture_fonts.py

# Refreshes translations/glyphora_en.ts and the French plural forms in translations/glyphora_fr.ts from the
# sources (keeps existing translations).
translations: configure
	cmake --build $(BUILD_DIR) --target update_translations

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)

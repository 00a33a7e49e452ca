# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)

# Debian 12 packages the build, the tests and the program need.
PACKAGES := cmake ninja-build g++ pkg-config \
	qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-qpa-plugins \
	qt6-translations-l10n libqt6svg6 libgl-dev libxkbcommon-dev qcoro-qt6-dev \
	libfreetype-dev libfontconfig-dev fontconfig libharfbuzz-dev libsqlite3-dev libpugixml-dev libssl-dev \
	libtesseract-dev libicu-dev tesseract-ocr-eng tesseract-ocr-fra libxcb1-dev \
	libgtest-dev libgmock-dev libbenchmark-dev python3 python3-fonttools xvfb xauth poppler-utils locales-all \
	fonts-dejavu-core fonts-liberation2 fonts-noto-core fonts-noto-color-emoji fonts-noto-cjk
# The font set the benchmarks measure against (about 2,800 faces).
BENCH_PACKAGES := fonts-noto-extra fonts-dejavu fonts-dejavu-extra fonts-liberation fonts-freefont-ttf \
	fonts-urw-base35 fonts-crosextra-carlito fonts-crosextra-caladea linux-perf

.PHONY: all deps bench-deps configure build run test sanitize bench fixtures translations clean

all: build

deps:
	@PACKAGES="$(PACKAGES)" sh tools/install-deps.sh

bench-deps:
	@PACKAGES="$(PACKAGES) $(BENCH_PACKAGES)" sh tools/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja

configure: $(BUILD_DIR)/build.ninja

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/glyphora

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The tests under AddressSanitizer and UndefinedBehaviorSanitizer, in their own build folder. Any report
# fails the test. Leak detection is off: fontconfig and FreeType keep their caches until exit. The test
# programs also run while building (to list their tests), so the options hold for the build too.
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1

$(SANITIZE_DIR)/build.ninja:
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DGLYPHORA_BUILD_BENCH=OFF \
		-DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"

sanitize: deps $(SANITIZE_DIR)/build.ninja
	$(SANITIZE_ENV) cmake --build $(SANITIZE_DIR) -j $(JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

bench: bench-deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@for b in $$(find $(BUILD_DIR)/bench -maxdepth 1 -type f -executable | sort); do echo "== $$b"; $$b || exit 1; done

# Regenerates the committed fixture fonts (needs python3-fonttools).
fixtures:
	/usr/bin/python3 tools/make_fixture_fonts.py

# Refreshes translations/glyphora_en.ts from the sources (keeps existing translations).
translations: configure
	cmake --build $(BUILD_DIR) --target update_translations

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)

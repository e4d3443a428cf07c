# The two entry points of the project: `make run` and `make test`.
JOBS ?= $(shell nproc)
# Unity builds: each target's sources are compiled as one translation unit, so the headers
# they share are parsed and their inline code generated once. Against batches of 32 the
# libraries of more than 32 files cost 12% less to compile whole; the three trees side by
# side keep two cores busy without smaller batches.
UNITY = -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0
CMAKE_COMMON = -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DMP_WERROR=ON $(UNITY)
# The sanitizer trees (and the fuzz targets) are built with clang, which compiles their
# unoptimised, instrumented code in about half GCC's time, and whose precompiled header of
# the tests' common headers (tests/CMakeLists.txt) takes 20-45% off their tests' compile; the
# shipped build stays with GCC, so the code is held to both compilers' warnings.
CLANG = -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
# Two of ctest's slots a core: a test program takes two (PROCESSORS), each part of the
# program tests, which mostly waits for the program it runs, one.
CTEST = ctest --output-on-failure --no-tests=error -j $$(( $(JOBS) * 2 ))

.PHONY: help run test deps deps-demo configure-release check-layers build-release build-asan \
        build-tsan test-release test-asan test-tsan bench format fuzz

# A plain `make` only says what there is: installing packages is for the two commands.
help:
	@echo "make run    installs what is missing, builds, plays the demo scenarios (screenshots in ./shots)"
	@echo "make test   installs what is missing, builds three trees, runs every test program"
	@echo "make bench  the benchmarks beside their anchors; make fuzz  the fuzz targets under libFuzzer"
	@echo "make format formats every source folder"

deps:
	@scripts/install-deps

deps-demo:
	@scripts/install-deps --demo

# The build `make run` ships is the build the tests run first.
configure-release: deps
	cmake -S . -B build/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@ln -sf build/release/compile_commands.json compile_commands.json

# Every include obeys the libraries' declarations (see scripts/check-layers), and the
# architecture document's library table says what they declare (scripts/library-table).
# Both read what the release tree's configure step recorded and run before any build of
# `make test`.
check-layers: configure-release
	scripts/check-layers build/release
	scripts/library-table --check build/release

build-release: configure-release
	cmake --build build/release -j $(JOBS) --target mixphotos ad-server

# The demo talks to the bundled ad server, started on a free loopback port and stopped
# when the app ends: the template collage's road (the default scenario), then on the same
# home and server the rating prompt of the second launch, answered by rating the app, the
# free collage's road (its interstitial a video one), the image editor's tools (its
# interstitial a web page in the in-app browser, through mediation), its crop, resize,
# text, drawing and overlay tools used as a person would, a tap on the banner and the
# banner's debug menu (a wiggle on it, its Copy and Report); then three launches whose
# banner is one of the inventory's rich-media (MRAID) creatives: the expandable one
# expanded and closed, the resizable one resized in place and closed, and the one that
# keeps its picture in the album and its event in the calendar; then a swipe of another
# banner up to its store sheet, a rewarded video played to its reward, an app-install and
# a content ad laid out in the engine's native ad views with a tap on a call to action, a
# content ad's HTML overlay, a banner that sells one of the app's products, a
# dynamic-height search banner growing to its ads over the menu, then the
# publisher-ad-server banners (an app event, a custom-rendered ad) and a banner container
# swiped away, and banners and native ads served by mediation; last the settings' road,
# two launches on a home of its own, the second with a banner unit that has no ad to give.
# Both homes are the demo's own and start fresh, so that every run plays the same.
# The server turns the engine's interstitial pool on: once the first launch has its
# settings, each interstitial shown is replaced by a ready one taken from the pool (the log
# says "Interstitial taken from the cache."), and each launch fills again at its start the
# pools the launch before used.
DEMO = build/release/demo
DEMO_HOME = build/release/demo-home
SETTINGS_HOME = build/release/settings-home
run: deps-demo build-release
	rm -rf $(DEMO_HOME) $(SETTINGS_HOME)
	AD_SERVER_CONSTANTS=zads:interstitial_ad_pool:enabled=1 \
	scripts/run-with-ad-server build/release --home $(DEMO_HOME) \
	    -- --home $(DEMO_HOME) --script $(DEMO)/rating.scenario \
	    -- --home $(DEMO_HOME) --interstitial-unit video-interstitial \
	       --script $(DEMO)/free.scenario \
	    -- --home $(DEMO_HOME) --interstitial-unit mediation-web-page \
	       --script $(DEMO)/tools.scenario \
	    -- --home $(DEMO_HOME) --script $(DEMO)/editing.scenario \
	    -- --home $(DEMO_HOME) --script $(DEMO)/clicks.scenario \
	    -- --home $(DEMO_HOME) --script $(DEMO)/debug-menu.scenario \
	    -- --home $(DEMO_HOME) --banner-unit mraid-expandable --script $(DEMO)/mraid.scenario \
	    -- --home $(DEMO_HOME) --banner-unit mraid-resizable \
	       --script $(DEMO)/mraid-resize.scenario \
	    -- --home $(DEMO_HOME) --banner-unit mraid-picture-calendar \
	       --script $(DEMO)/mraid-picture.scenario \
	    -- --home $(DEMO_HOME) --banner-unit swipe --script $(DEMO)/swipe.scenario \
	    -- --home $(DEMO_HOME) --script $(DEMO)/reward.scenario \
	    -- --home $(DEMO_HOME) --script $(DEMO)/native.scenario \
	    -- --home $(DEMO_HOME) --script $(DEMO)/native-overlay.scenario \
	    -- --home $(DEMO_HOME) --banner-unit purchase --script $(DEMO)/purchase.scenario \
	    -- --home $(DEMO_HOME) --script $(DEMO)/search.scenario \
	    -- --home $(DEMO_HOME) --script $(DEMO)/zez.scenario \
	    -- --home $(DEMO_HOME) --banner-unit mediation-html-fill \
	       --script $(DEMO)/mediation.scenario \
	    -- --home $(SETTINGS_HOME) --script $(DEMO)/settings-prepare.scenario \
	    -- --home $(SETTINGS_HOME) --banner-unit empty-refreshing \
	       --script $(DEMO)/settings.scenario

test-release: check-layers
	cmake --build build/release -j $(JOBS)
	cd build/release && ../../scripts/ctest-progress release $(CTEST)

test-asan: check-layers
	cmake -S . -B build/asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DMP_SANITIZE=ON $(CLANG)
	cmake --build build/asan -j $(JOBS)
	cd build/asan && ../../scripts/ctest-progress asan $(CTEST)

# Only the test programs labelled "threaded" are built and run under ThreadSanitizer.
test-tsan: check-layers
	cmake -S . -B build/tsan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DMP_TSAN=ON $(CLANG)
	cmake --build build/tsan -j $(JOBS) --target bundle \
	    $$(cd build/tsan && ctest -N -L threaded | sed -n 's/^ *Test *#[0-9]*: \([a-z_]*\).*/\1/p' | sort -u)
	cd build/tsan && ../../scripts/ctest-progress tsan $(CTEST) -L threaded

# The three builds run side by side: each one's slow tests overlap the others' compiling.
# The sources' formatting is checked first: a difference fails at once, naming the files.
# Each tree's output is held back until the tree ends, so that the three logs never mix;
# meanwhile each test that ends shows at once as one line named by its tree ("asan: 3/52
# Test #7: graphics_tests ... Passed"), written by scripts/ctest-progress to descriptor 9,
# opened here on this make's own output, which the trees' holding back does not capture.
test: deps
	scripts/check-format
	CTEST_PROGRESS_FD=9 $(MAKE) --no-print-directory -j 3 --output-sync=target \
	    test-release test-asan test-tsan 9>&1

# Each benchmark runs BENCH_REPETITIONS times: the console shows each one's median, and the
# table at the end the median of each ratio and its range over the repetitions, since one
# run of a pair on a busy machine can be far from the next.
BENCH_REPETITIONS ?= 3
bench: deps
	cmake -S . -B build/bench $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/bench -j $(JOBS) --target mixphotos_bench
	build/bench/bench/mixphotos_bench --benchmark_repetitions=$(BENCH_REPETITIONS)

# Each fuzz target (fuzz/<target>/) runs FUZZ_SECONDS under libFuzzer with the address and
# undefined-behaviour checkers, in a clang build of its own. It starts from the target's
# corpus in the repository and keeps what it finds new in build/fuzz/corpus/<target>; an
# input that crashes, hangs or runs out of memory lands in build/fuzz/crashes/<target>/.
# Mended, such an input joins the target's corpus, which `make test` replays in every build.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= zmsg plist json headers adserver scenario png jpeg photoheader headercache
fuzz: deps
	cmake -S . -B build/fuzz $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMP_SANITIZE=ON \
	    -DMP_FUZZ=ON $(CLANG)
	cmake --build build/fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@failed=""; for target in $(FUZZ_TARGETS); do \
	    mkdir -p build/fuzz/corpus/$$target build/fuzz/crashes/$$target; \
	    echo "fuzzing $$target for $(FUZZ_SECONDS) s"; \
	    build/fuzz/fuzz/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	        -rss_limit_mb=2048 -print_final_stats=1 \
	        -artifact_prefix=build/fuzz/crashes/$$target/ \
	        build/fuzz/corpus/$$target fuzz/$$target/corpus || failed="$$failed $$target"; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzzing found faults in:$$failed"; exit 1; fi

# Every C++ source the repository holds, as scripts/check-format reads them.
format: deps
	git ls-files -z -- '*.h' '*.cpp' | xargs -0 clang-format -i

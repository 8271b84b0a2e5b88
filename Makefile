# make demo: install what is missing, build, compile the example charts.
# make test: install what is missing, build, run every test, then the
#            sanitizer pass (scripts/sanitizer-pass.sh) over a second build.
# make fuzz: run each fuzz target for FUZZ_SECONDS (default 60) seconds.
# make install: install kelm and its manual page under PREFIX (default
#            /usr/local; DESTDIR is honoured).
# make package: the Debian package, in $(BUILD).
BUILD ?= build
PREFIX ?= /usr/local
SAN_BUILD ?= build-asan
JOBS ?= 2
FUZZ_SECONDS ?= 60

.PHONY: all deps build test sanitize demo bench bench-large fuzz install package clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) sanitize

# Only the program is instrumented: the tests of $(BUILD) start it.
sanitize: build
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELM_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS) --target kelm
	bash scripts/sanitizer-pass.sh $(BUILD) $(SAN_BUILD)

# make bench: the engine micro-benchmarks against BuDDy, then the table of
# the scaling charts (fast and literal engines), with the kelm of commit
# BENCH_BEFORE measured in the same run (built in $(BUILD)-before).
BENCH_BEFORE ?= 3a0151c
bench: deps
	@bash scripts/install-deps.sh bench
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DKELM_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	bash scripts/build-before.sh $(BENCH_BEFORE) $(BUILD)-before $(JOBS)
	$(BUILD)-bench/bench/kelm_bdd_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	BEFORE_BUILD=$(BUILD)-before bash bench/run_bench.sh $(BUILD)-bench

# make bench-large: the table of the large charts (bench/run_large.sh), fast
# engine only, before and after in the same run; about an hour.
bench-large: deps
	@bash scripts/install-deps.sh bench
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DKELM_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	bash scripts/build-before.sh $(BENCH_BEFORE) $(BUILD)-before $(JOBS)
	BEFORE_BUILD=$(BUILD)-before bash bench/run_large.sh $(BUILD)-bench

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	cd $(BUILD) && cpack -G DEB

demo: build
	bash scripts/demo.sh $(BUILD)

fuzz:
	@bash scripts/install-deps.sh fuzz
	bash scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-before $(SAN_BUILD) build-fuzz

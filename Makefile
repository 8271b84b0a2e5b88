# make demo: install what is missing, build, compile the example charts.
# make test: install what is missing, build, run every test.
BUILD ?= build
JOBS ?= 2

.PHONY: all deps build test demo bench clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# make bench: the engine micro-benchmarks against BuDDy, then the table of
# the scaling charts (fast and literal engines).
bench: deps
	@bash scripts/install-bench-deps.sh
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DKELM_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/bench/kelm_bdd_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	bash bench/run_bench.sh $(BUILD)-bench

demo: build
	bash scripts/demo.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-bench

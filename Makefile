# make demo: install what is missing, build, compile the example charts.
# make test: install what is missing, build, run every test, then the
#            sanitizer pass (scripts/sanitizer-pass.sh) over a second build.
# make fuzz: run each fuzz target for FUZZ_SECONDS (default 60) seconds.
BUILD ?= build
SAN_BUILD ?= build-asan
JOBS ?= 2
FUZZ_SECONDS ?= 60

.PHONY: all deps build test sanitize demo fuzz clean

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

demo: build
	bash scripts/demo.sh $(BUILD)

fuzz:
	@bash scripts/install-deps.sh fuzz
	bash scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) build-fuzz

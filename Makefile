# The two everyday commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
ARGS ?=
TESTS ?= ON

.PHONY: run test bench build configure deps-run deps-test clean

run: deps-run
	$(MAKE) build TESTS=OFF
	./$(BUILD)/pelmorvian-grapher $(ARGS)

test: deps-test
	$(MAKE) build TESTS=ON
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: deps-test
	$(MAKE) build TESTS=ON
	./$(BUILD)/bench/plot_bench

deps-run:
	scripts/install-deps run

deps-test:
	scripts/install-deps test

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPELMORVIAN_TESTS=$(TESTS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD)

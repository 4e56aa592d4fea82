# make run [ARGS=<folder or file>]   build and start Morvane
# make test                          build the test configuration and run every test
.PHONY: run test deps app-build test-build bench

JOBS ?= $(shell nproc)
LAUNCHER := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache,)
GENERATOR := $(if $(shell command -v ninja),-G Ninja,)
# Paths relative to the checkout, so a clean clone elsewhere reuses what another one compiled.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

deps:
	@scripts/install-deps

app-build: deps
	cmake -S . -B build/app $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build/app -j $(JOBS) --target morvane

run: app-build
	./build/app/src/app/morvane $(ARGS)

test-build: deps
	cmake -S . -B build/test $(GENERATOR) $(LAUNCHER) -DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON
	cmake --build build/test -j $(JOBS)

test: test-build
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench: app-build
	cmake --build build/app -j $(JOBS)
	@for b in build/app/bench/bench_*; do \
		if [ -f "$$b" ] && [ -x "$$b" ]; then scripts/run-bench "$$b" || exit 1; fi; \
	done

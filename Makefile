# Two entry points for people: `make run` and `make test`. Both install what they need first.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-kernel bench asan fuzz package clean

all: build

deps:
	@scripts/ensure-deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The window reads data.zip from the current directory, so it starts where the sample library lies.
run: build
	cd $(BUILD)/data && ../app/lcdtest

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The kernel test alone (label kernel, part of `make test` too): lcdtool on Debian's parport_pc and
# ppdev drivers in a QEMU machine. Its kernel and busybox are downloaded once into $(BUILD).
test-kernel: build
	cd $(BUILD) && ctest --output-on-failure -L kernel

bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DLCDTEST_BUILD_APP=ON
	cmake --build $(BUILD)-bench -j$(JOBS)
	scripts/run-benchmarks $(BUILD)-bench

# Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (no window).
asan: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DLCDTEST_SANITIZE=ON \
	  -DLCDTEST_BUILD_APP=OFF -DLCDTEST_BUILD_BENCH=OFF
	cmake --build $(BUILD)-asan -j$(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j$(JOBS)

# libFuzzer targets, each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 30
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLCDTEST_BUILD_FUZZ=ON -DLCDTEST_BUILD_APP=OFF -DLCDTEST_BUILD_TESTS=OFF -DLCDTEST_BUILD_BENCH=OFF
	cmake --build $(BUILD)-fuzz -j$(JOBS)
	scripts/run-fuzzers $(BUILD)-fuzz $(FUZZ_SECONDS)

# The Debian package, built for /usr in a build folder of its own (the About panel's documentation
# path is compiled in), without tests and benchmarks.
package: deps
	cmake -S . -B $(BUILD)-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
	  -DLCDTEST_BUILD_TESTS=OFF -DLCDTEST_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD)-package -j$(JOBS)
	cd $(BUILD)-package && cpack -G DEB
	@ls $(BUILD)-package/lcdtest_*.deb

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(BUILD)-bench $(BUILD)-package

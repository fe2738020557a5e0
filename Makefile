# The two commands of the README: `make run` builds and starts the program, `make test` builds
# and runs every test. Both install the Debian packages they need first (tools/setup.sh).
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
WERROR ?= OFF
GENERATOR := -G Ninja

.PHONY: all setup configure build run test test-asan test-tsan clean

all: build

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONIKOR_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	$(BUILD)/bin/sonikor

test: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j$$(nproc)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DSONIKOR_SANITIZE=ON -DSONIKOR_WERROR=$(WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ctest --output-on-failure --no-tests=error -j$$(nproc)

# The core's and the companion's tests built with ThreadSanitizer (the window's tests need a Qt
# built with it too, so they are left out), the pool's stress test among them.
test-tsan: setup
	@cmake -S . -B $(TSAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONIKOR_TSAN=ON -DSONIKOR_GUI=OFF -DSONIKOR_WERROR=$(WERROR) >/dev/null
	@cmake --build $(TSAN_BUILD)
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure --no-tests=error -j$$(nproc)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)

# make run   - install what is missing, build, start designer-ega
# make test  - install what is missing, build (optimised and sanitized), run every test
JOBS ?= $(shell nproc)
RELEASE = build/release
SANITIZE = build/sanitize

.PHONY: deps build build-sanitize run run-cga test bench clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS)

build-sanitize: deps
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DVORTEL_SANITIZE=ON -DCMAKE_CXX_FLAGS=-O1
	cmake --build $(SANITIZE) -j $(JOBS)

run: build
	$(RELEASE)/designer-ega $(ARGS)

run-cga: build
	$(RELEASE)/designer-cga $(ARGS)

test: build build-sanitize
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS) --timeout 300
	cd $(SANITIZE) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	for b in $(RELEASE)/bench/bench_*; do $$b; done

clean:
	rm -rf build

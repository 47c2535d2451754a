# make run   - install what is missing, build, start designer-ega
# make test  - install what is missing, build (optimised and sanitized), run every test
# make fuzz  - build the libFuzzer targets of the three loaders (design file,
#              symbol library, user defaults) with clang and run each in turn
#              (FUZZ_ARGS, default 10 million inputs each on 6 workers)
JOBS ?= $(shell nproc)
RELEASE = build/release
SANITIZE = build/sanitize
FUZZ = build/fuzz
FUZZ_ARGS ?= -jobs=6 -workers=6 -runs=1700000 -max_len=8192
FUZZ_TARGETS = design_loader library_reader user_defaults

.PHONY: deps build build-sanitize run run-cga test bench fuzz clean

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

fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTEL_FUZZ=ON -DVORTEL_TESTS=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/corpus/$$t && \
	  { cp fuzz/corpus/$$t/* fuzz/corpus/$${t}_found/* fuzz/crashers/$$t/* $(FUZZ)/corpus/$$t/ 2>/dev/null || true; } && \
	  (cd $(FUZZ) && fuzz/$${t}_fuzz $(FUZZ_ARGS) -artifact_prefix=$$t-crash- corpus/$$t) || exit 1; \
	done

clean:
	rm -rf build

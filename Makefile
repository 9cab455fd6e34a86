# The two everyday commands are `make run` and `make test`; see README.md.
SHELL := /bin/bash
BUILD := build
UI_DIST := ui/dist/index.html

.PHONY: deps ui host build package run dev test test-host test-ui test-e2e bench fuzz standin clean

deps:
	@scripts/bootstrap.sh

ui: deps
	npm run --silent build:ui

host: ui
	cmake --preset release
	cmake --build --preset release

build: host

# The Debian package of the application, in build/release (see README.md).
package: build
	cmake --build --preset release --target package

run: build
	scripts/run.sh

# The window with the interface from the Vite dev server (port 1420), for working on the interface.
dev: ui
	cmake --preset dev
	cmake --build --preset dev
	scripts/run.sh --dev

RESULTS := $(CURDIR)/build/test-results
VITEST_REPORT = --reporter=default --reporter=json --outputFile.json=$(RESULTS)/$(1).json

test: build
	npm run --silent typecheck
	npm run --silent lint
	rm -rf $(RESULTS)
	$(MAKE) --no-print-directory test-ui test-host test-e2e
	node scripts/test-summary.mjs $(RESULTS)

test-ui:
	npx vitest run $(call VITEST_REPORT,unit)

test-host:
	scripts/check-format.sh
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset release -j2 --output-junit $(RESULTS)/host-release.xml
	ctest --preset asan -j2 --output-junit $(RESULTS)/host-asan.xml
	scripts/fuzz.sh short

test-e2e:
	npm run --silent test:e2e -- $(call VITEST_REPORT,browser)

bench: build
	scripts/bench.sh

fuzz: deps
	scripts/fuzz.sh long

standin: deps
	npm run --silent standin

clean:
	rm -rf $(BUILD) ui/dist

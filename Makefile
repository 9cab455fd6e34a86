# The two everyday commands are `make run` and `make test`; see README.md.
SHELL := /bin/bash
BUILD := build
UI_DIST := ui/dist/index.html

.PHONY: deps ui host build run dev test test-host test-ui test-e2e bench fuzz standin clean

deps:
	@scripts/bootstrap.sh

ui: deps
	npm run --silent build:ui

host: ui
	cmake --preset release
	cmake --build --preset release

build: host

run: build
	scripts/run.sh

# The window with the interface from the Vite dev server (port 1420), for working on the interface.
dev: ui
	cmake --preset dev
	cmake --build --preset dev
	scripts/run.sh --dev

test: build
	npm run --silent typecheck
	$(MAKE) --no-print-directory test-ui test-host test-e2e

test-ui:
	npx vitest run

test-host:
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset release -j2
	ctest --preset asan -j2
	scripts/fuzz.sh short

test-e2e:
	npm run --silent test:e2e

bench: build
	scripts/bench.sh

fuzz: deps
	scripts/fuzz.sh long

standin: deps
	npm run --silent standin

clean:
	rm -rf $(BUILD) ui/dist

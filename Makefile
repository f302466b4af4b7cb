# make run [FILE=path.md]  install what is missing, build, start the program
# make test                install what is missing, build, run every suite
# make build               build the program only (tests and benchmarks: make test, make bench)
# make check               types, lint, layers, formatting (run first by make test)
.PHONY: run test build build-all configure deps npm-deps web native commands check test-native test-web test-e2e bench format screenshots

JOBS ?= $(shell nproc)
BUILD_DIR ?= build

deps:
	./scripts/install-deps.sh

# The page's npm packages alone: what checking the code needs. It never
# installs system packages (make deps does).
npm-deps:
	./scripts/install-deps.sh --npm-only

# The page is rebuilt only when something it is built from is newer than
# the last build: a run after no change to the page goes straight to the
# program. Test files are left out; they are not part of the page.
PAGE_INPUTS := $(shell find web -type f -not -name '*.test.ts' -not -name '*.test.tsx') \
	vite.config.ts tsconfig.json package.json package-lock.json

web: dist/index.html

# The command table writes the back end's table and declarations, the
# page's command map and the documentation's tables (all checked in); a
# build after an edit of the table brings them up to date first.
COMMAND_TABLE := tools/commands/commands.json tools/commands/generate.mjs

commands:
	node tools/commands/generate.mjs

dist/index.html: $(PAGE_INPUTS) $(COMMAND_TABLE)
	node tools/commands/generate.mjs
	npx vite build --logLevel warn
	touch $@

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLANE_BUILD_SHELL=ON >/dev/null

# The program alone (and build/commands.json, the command names the page's
# tests read: one small link); its tests, benchmarks and tools are built by
# build-all, which make test and make bench run.
native: web configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target vorlane command_names

build: native

build-all: web configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: deps build
	./$(BUILD_DIR)/vorlane $(FILE)

test-native:
	./scripts/run-native-tests.sh $(BUILD_DIR)

# The page's tests compare the command map with build/commands.json, which
# the native build writes; bring it up to date when the build is configured.
test-web:
	if [ -f $(BUILD_DIR)/CMakeCache.txt ]; then cmake --build $(BUILD_DIR) --target command_names; fi
	VORLANE_BUILD_DIR=$(BUILD_DIR) npx vitest run

test-e2e:
	./scripts/run-e2e.sh

# Every dialog and panel, light and dark, zh and en, at 800x600 and
# 1920x1080, and a document per Markdown theme, as PNG files in
# $$VORLANE_SCREENSHOTS_DIR (default build/screenshots/).
screenshots: build
	dbus-run-session -- node e2e/screenshots.mjs

# Fails on a type error, a lint finding, an import across layers, a command
# written in one place only (or a generated file older than the command
# table) or a formatting drift; compiler warnings fail the build itself
# (-Werror).
check: npm-deps
	node tools/commands/generate.mjs --check
	npx tsc --noEmit -p .
	npm run -s check:bridge
	npm run -s check:layers
	npx eslint --max-warnings 0 .
	npx prettier --check --log-level warn "web/**/*.{ts,tsx,css}" "e2e/**/*.mjs" "bench/**/*.mjs" "tools/**/*.mjs" "scripts/*.mjs"
	clang-format --dry-run --Werror $$(git ls-files '*.cc' '*.h')

test: deps
	$(MAKE) check
	$(MAKE) build-all
	$(MAKE) test-native
	$(MAKE) test-web
	$(MAKE) test-e2e

bench: build-all
	./$(BUILD_DIR)/vorlane_bench
	node bench/startup.mjs
	dbus-run-session -- node bench/idle_cpu.mjs
	dbus-run-session -- node bench/memory.mjs
	node bench/editor_typing.mjs
	node bench/editor_actions.mjs
	dbus-run-session -- node bench/app_typing.mjs 6 5242880 3
	dbus-run-session -- node bench/block_typing.mjs
	dbus-run-session -- node bench/key_to_screen.mjs
	dbus-run-session -- node bench/settings_apply.mjs
	dbus-run-session -- node bench/app_open.mjs
	dbus-run-session -- node bench/large_texts.mjs
	BENCH_OUTLINE=1 dbus-run-session -- node bench/app_open.mjs
	dbus-run-session -- node bench/preview_scroll.mjs
	dbus-run-session -- node bench/workspace_search.mjs
	node bench/export.mjs
	dbus-run-session -- node bench/visual_actions.mjs
	dbus-run-session -- node bench/ai_dialog.mjs

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')
	npx prettier --write "web/**/*.{ts,tsx,css}" "e2e/**/*.mjs" "bench/**/*.mjs" "tools/**/*.mjs" "scripts/*.mjs"

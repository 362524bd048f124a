# The front door. `make run` installs what is missing, builds and starts the
# simulator; `make test` installs, builds and runs every test, including the
# sanitizer builds and a short fuzzing run.
.PHONY: run test bench deps build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release

run: build
	@bash scripts/run-program.sh Kelvara

bench: build
	@bash scripts/run-program.sh KelvaraBench

test: deps
	@bash scripts/test-all.sh

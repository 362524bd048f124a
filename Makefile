# The front door. `make run` installs what is missing, builds and starts the
# simulator; `make test` installs, builds and runs every test, including the
# sanitizer builds and a short fuzzing run. `make package` builds the Debian
# packages.
.PHONY: run test bench deps build package translations

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release

run: build
	@bash scripts/run-program.sh Kelvara

bench: build
	@bash scripts/run-program.sh KelvaraBench

# The Debian packages kelvara_<version>_amd64.deb (the programs),
# kelvara-mpi_<version>_amd64.deb (the MPI runner) and
# python3-kelvara_<version>_amd64.deb (the Python module), in build/release/package/.
package: build
	@cd build/release && cpack -B package

# Adds new and changed window texts to translations/kelvara_en.ts
# (lupdate over the sources of both programs); translate them there.
translations: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target kelvara_gui_common_lupdate

test: deps
	@bash scripts/test-all.sh

#!/bin/sh
# Every C++ file of the repository in the layout of .clang-format: lists the
# files that are not, with what clang-format would change, and fails.
set -eu
cd "$1"
find engine driver files shared gui simulator bench tools render video python tests \
    -name '*.cpp' -o -name '*.h' | sort | xargs "$2" --dry-run --Werror

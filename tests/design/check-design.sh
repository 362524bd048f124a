#!/bin/sh
# DESIGN.md against the code: every file its class table names exists, and
# every class, function or constant a row names is declared or defined in
# one of the files of that row (a mention in a comment does not count).
# Names that are not identifiers (programs, data files) are left alone.
# Usage: check-design.sh REPOSITORY-ROOT
set -eu
cd "$1"
failures=0
newline='
'
rows=$(grep '^| `' DESIGN.md)
IFS=$newline
for row in $rows; do
    names=$(printf '%s\n' "$row" | cut -d'|' -f2 | grep -o '`[^`]*`' | tr -d '`' || true)
    paths=$(printf '%s\n' "$row" | cut -d'|' -f3 | grep -o '`[^`]*`' | tr -d '`' || true)
    sources=""
    for path in $paths; do
        # A target or a program's name in the folder table, not a path.
        case "$path" in */*) ;; *) continue ;; esac
        if [ ! -e "$path" ]; then
            echo "DESIGN.md names $path, which does not exist"
            failures=$((failures + 1))
            continue
        fi
        case "$path" in
        *.h | *.cpp) sources="$sources$path$newline" ;;
        esac
    done
    [ -n "$sources" ] || continue
    for name in $names; do
        printf '%s\n' "$name" | grep -Eq '^[A-Za-z_][A-Za-z0-9_]*$' || continue
        found=no
        for source in $sources; do
            if sed 's://.*$::' "$source" | grep -Eq \
                "(class|struct|enum|union|using|namespace)[[:space:]]+$name\\b|\\b$name[[:space:]]*(\\(|=|\\{|;|\\[|<)"; then
                found=yes
                break
            fi
        done
        if [ "$found" = no ]; then
            echo "DESIGN.md names $name in $(printf '%s' "$sources" | tr '\n' ' ')but it is not there"
            failures=$((failures + 1))
        fi
    done
done
if [ "$failures" -ne 0 ]; then
    echo "$failures names or files of DESIGN.md do not match the code"
    exit 1
fi
echo "every name and file of DESIGN.md is in the code"

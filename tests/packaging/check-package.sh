#!/usr/bin/env bash
# Builds the Debian packages from a release build folder, unpacks them into a
# temporary folder and checks them as Debian's tools would: lintian, which
# package holds which file, the dependencies, the menu entries, the AppStream
# data, the file type, the manual pages, and the unpacked programs themselves.
# kelvara holds the desktop programs and kelvara-cli without MPI; kelvara-mpi
# (when the build has MPI) holds kelvara-cli-mpi; python3-kelvara (when the
# build has the module) the Python module kelvara.
# Usage: check-package.sh BUILD_DIR VERSION WITH_MPI(ON|OFF) [WITH_PYTHON(ON|OFF)]
set -euo pipefail
build=$1
version=$2
with_mpi=$3
with_python=${4:-OFF}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
main="$work/out/kelvara_${version}_amd64.deb"
mpi="$work/out/kelvara-mpi_${version}_amd64.deb"
python="$work/out/python3-kelvara_${version}_amd64.deb"
debs=("$main")
[ "$with_mpi" = ON ] && debs+=("$mpi")
[ "$with_python" = ON ] && debs+=("$python")
for deb in "${debs[@]}"; do
    [ -f "$deb" ] || fail "no package $deb"
done
[ "$with_mpi" = ON ] || [ ! -e "$mpi" ] || fail "a build without MPI made $mpi"
[ "$with_python" = ON ] || [ ! -e "$python" ] || fail "a build without the module made $python"

# Dependencies come from the binaries, so the Qt and XML libraries must be
# there, the benchmark's chart and its SVG writer included, and FFmpeg's for
# the videos. Open MPI is only for the MPI package: the desktop programs must
# install without it.
depends=$(dpkg-deb -f "$main" Depends)
for lib in libqt6widgets6 libqt6charts6 libqt6svg6 libxml2 libc6 libavcodec libavformat libswscale qt6-translations-l10n; do
    grep -q "$lib" <<<"$depends" || fail "kelvara: Depends lacks $lib: $depends"
done
if grep -q 'mpi' <<<"$depends"; then fail "kelvara depends on MPI: $depends"; fi
if grep -q 'python' <<<"$depends"; then fail "kelvara depends on Python: $depends"; fi
grep -q fonts-dejavu-core <<<"$(dpkg-deb -f "$main" Recommends)" || fail "kelvara does not recommend a font for render"
if [ "$with_mpi" = ON ]; then
    depends=$(dpkg-deb -f "$mpi" Depends)
    for dependency in libopenmpi "kelvara (= $version)" libxml2 libc6; do
        grep -qF "$dependency" <<<"$depends" || fail "kelvara-mpi: Depends lacks $dependency: $depends"
    done
    if grep -q 'libqt6\|libav' <<<"$depends"; then fail "kelvara-mpi depends on Qt or FFmpeg: $depends"; fi
fi

# The module: Debian's python3 of the version it was built for, numpy, and
# the engine's libraries; no window library and no MPI.
if [ "$with_python" = ON ]; then
    depends=$(dpkg-deb -f "$python" Depends)
    for dependency in "python3 (>= 3." "python3 (<< 3." python3-numpy libxml2 libc6; do
        grep -qF "$dependency" <<<"$depends" || fail "python3-kelvara: Depends lacks $dependency: $depends"
    done
    if grep -qE 'libqt6|mpi' <<<"$depends"; then fail "python3-kelvara depends on Qt or MPI: $depends"; fi
    [ "$(dpkg-deb -f "$python" Section)" = python ] || fail "python3-kelvara is not in section python"
fi

# lintian: nothing above the information level (running as root is only
# noted). One call for both packages: its start is most of its time.
lintian --fail-on error,warning "${debs[@]}" >"$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log"; fail "lintian found errors or warnings"; }

# Each package on its own, for which file is in which; then both in one
# tree, as they are installed together.
dpkg-deb -x "$main" "$work/main"
[ "$with_mpi" = ON ] && dpkg-deb -x "$mpi" "$work/mpi"
[ "$with_python" = ON ] && dpkg-deb -x "$python" "$work/python"
root="$work/root"
for deb in "${debs[@]}"; do
    dpkg-deb -x "$deb" "$root"
done
share="$root/usr/share"
app=org.kelvara.Kelvara
expected=(
    usr/bin/Kelvara usr/bin/KelvaraBench usr/bin/kelvara-cli
    usr/share/kelvara/solsys.xgs usr/share/kelvara/scenarios/README.md
    "usr/share/applications/$app.desktop" "usr/share/applications/${app}Bench.desktop"
    "usr/share/metainfo/$app.metainfo.xml"
    usr/share/mime/packages/kelvara.xml
    "usr/share/icons/hicolor/scalable/apps/$app.svg"
    usr/share/man/man1/Kelvara.1.gz usr/share/man/man1/KelvaraBench.1.gz usr/share/man/man1/kelvara-cli.1.gz
    usr/share/doc/kelvara/copyright usr/share/doc/kelvara/changelog.gz
)
for example in Achterschleife Doppelstern Erde-Mond-Satellit Galaxienkollision Galaxienkollision-20000 Planetenring Pythagoras Trojaner; do
    expected+=("usr/share/kelvara/scenarios/$example.xgs")
done
for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app.png")
done
for f in "${expected[@]}"; do
    [ -s "$work/main/$f" ] || fail "kelvara: missing or empty: /$f"
done
# The MPI package holds its runner, its manual page and what Debian asks of
# every package, nothing else: all the rest comes with kelvara.
expected_mpi=(
    usr/bin/kelvara-cli-mpi usr/share/man/man1/kelvara-cli-mpi.1.gz
    usr/share/doc/kelvara-mpi/copyright usr/share/doc/kelvara-mpi/changelog.gz
)
for f in "${expected_mpi[@]}"; do
    [ ! -e "$work/main/$f" ] || fail "kelvara holds /$f, which belongs to kelvara-mpi"
done
if [ "$with_mpi" = ON ]; then
    for f in "${expected_mpi[@]}"; do
        [ -s "$work/mpi/$f" ] || fail "kelvara-mpi: missing or empty: /$f"
    done
    held=$(cd "$work/mpi" && find . -type f -printf '%P\n' | sort)
    [ "$held" = "$(printf '%s\n' "${expected_mpi[@]}" | sort)" ] || fail "kelvara-mpi holds other files: $held"
fi

# The module package holds the module where Debian's python3 looks, its
# copyright and changelog, nothing else; kelvara holds no module.
module_dir=usr/lib/python3/dist-packages
if find "$work/main" -name 'kelvara*.so' | grep -q .; then fail "kelvara holds the Python module"; fi
if [ "$with_python" = ON ]; then
    held=$(cd "$work/python" && find . -type f -printf '%P\n' | sort)
    module=$(cd "$work/python" && ls $module_dir/kelvara.cpython-3*-*.so 2>/dev/null) \
        || fail "python3-kelvara: no module in /$module_dir: $held"
    expected_python=("$module" usr/share/doc/python3-kelvara/copyright usr/share/doc/python3-kelvara/changelog.gz
        usr/share/doc/python3-kelvara/examples/solar_system_energy.py usr/share/doc/python3-kelvara/examples/disc_galaxy.py)
    [ "$held" = "$(printf '%s\n' "${expected_python[@]}" | sort)" ] || fail "python3-kelvara holds other files: $held"
fi

# An icon of n pixels is n pixels wide (PNG header: width at byte 16).
for size in 16 48 256; do
    width=$(od -An -tu1 -j16 -N4 "$share/icons/hicolor/${size}x${size}/apps/$app.png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
    [ "$width" = "$size" ] || fail "the ${size} pixel icon is $width pixels wide"
done

# The unpacked programs run from their new place.
"$root/usr/bin/kelvara-cli" run "$share/kelvara/solsys.xgs" --steps 10 --threads 2 --save "$work/out.xgs" >"$work/run.log" \
    || { cat "$work/run.log"; fail "the unpacked kelvara-cli failed"; }
grep -q '<gsystem' "$work/out.xgs" || fail "the unpacked kelvara-cli wrote no scenario"
# ... and read the installed examples.
for example in "$share/kelvara/scenarios/"*.xgs; do
    "$root/usr/bin/kelvara-cli" run "$example" --steps 1 >"$work/run.log" \
        || { cat "$work/run.log"; fail "the unpacked kelvara-cli could not run $(basename "$example")"; }
    if grep -q 'bodies 0 ' "$work/run.log"; then fail "$(basename "$example") holds no bodies"; fi
done
for program in Kelvara KelvaraBench; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version)
    [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
done
# kelvara-cli has no MPI, and sends those who ask for it to the MPI runner.
status=0
"$root/usr/bin/kelvara-cli" run --cube 5 --mpi >"$work/run.log" 2>&1 || status=$?
[ "$status" = 2 ] && grep -q 'kelvara-cli-mpi (Debian package kelvara-mpi)' "$work/run.log" \
    || { cat "$work/run.log"; fail "the unpacked kelvara-cli run --mpi ended with status $status"; }
# The unpacked MPI runner over two ranks ends with kelvara-cli's bodies.
if [ "$with_mpi" = ON ]; then
    lattice=(--cube 100 --spacing 1e11 --dt 20000 --steps 5)
    "$root/usr/bin/kelvara-cli" run "${lattice[@]}" --dump-exact "$work/one.txt" >"$work/run.log" 2>&1 \
        || { cat "$work/run.log"; fail "the unpacked kelvara-cli failed"; }
    timeout 60 mpirun -q --allow-run-as-root --oversubscribe --bind-to none -np 2 \
        "$root/usr/bin/kelvara-cli-mpi" run --mpi "${lattice[@]}" --dump-exact "$work/ranks.txt" >"$work/run.log" 2>&1 \
        || { cat "$work/run.log"; fail "the unpacked kelvara-cli-mpi failed under mpirun"; }
    cmp -s "$work/one.txt" "$work/ranks.txt" || fail "kelvara-cli-mpi over two ranks differs from kelvara-cli"
fi

# The unpacked module, in Debian's python3, repeats the unpacked kelvara-cli's
# run to the last bit.
if [ "$with_python" = ON ]; then
    "$root/usr/bin/kelvara-cli" run "$share/kelvara/solsys.xgs" --integrator ias15 --dt 86400 --steps 50 \
        --dump-exact "$work/cli.txt" >"$work/run.log" 2>&1 || { cat "$work/run.log"; fail "the unpacked kelvara-cli failed"; }
    PYTHONPATH="$root/$module_dir" PYTHONNOUSERSITE=1 /usr/bin/python3 -c '
import sys, kelvara
assert kelvara.__file__.startswith(sys.argv[1]), kelvara.__file__
sim = kelvara.Simulation(sys.argv[2])
sim.integrator, sim.dt = "ias15", 86400
sim.step(50)
sim.dump_exact(sys.argv[3])' "$root" "$share/kelvara/solsys.xgs" "$work/module.txt" >"$work/run.log" 2>&1 \
        || { cat "$work/run.log"; fail "the unpacked module failed"; }
    cmp -s "$work/cli.txt" "$work/module.txt" || fail "the unpacked module's run differs from kelvara-cli's"
fi

# Menu entries, AppStream data and the file type, with the validators.
for desktop in "$share/applications/"*.desktop; do
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate: $out"
done
# Docks and task bars match a window to its menu entry by the X11 window
# class, which the entry names in StartupWMClass: read the class from the
# window the unpacked program shows on a virtual X server.
for desktop in "$share/applications/$app.desktop" "$share/applications/${app}Bench.desktop"; do
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
    [ -n "$wm_class" ] || fail "$(basename "$desktop") has no StartupWMClass"
    shown=$(cd "$work" && xvfb-run -a bash "$here/window-class.sh" "$root/usr/bin/$program" 2>&1) \
        || fail "$program under Xvfb: $shown"
    [ "$shown" = "$wm_class" ] || fail "$program's window class is '$shown', its menu entry says '$wm_class'"
done
grep -qx 'MimeType=application/x-kelvara-gsystem;' "$share/applications/$app.desktop" \
    || fail "Kelvara does not handle the .xgs type"
appstreamcli validate --no-net "$share/metainfo/$app.metainfo.xml" >"$work/appstream.log" 2>&1 \
    || { cat "$work/appstream.log"; fail "appstreamcli validate failed"; }
mkdir -p "$work/mime/packages"
cp "$share/mime/packages/kelvara.xml" "$work/mime/packages/"
update-mime-database "$work/mime" >"$work/mime.log" 2>&1 || { cat "$work/mime.log"; fail "update-mime-database failed"; }
[ -s "$work/mime/application/x-kelvara-gsystem.xml" ] || fail "the .xgs type was not registered"
grep -q 'localName="gsystem"' "$work/mime/XMLnamespaces" 2>/dev/null || grep -q 'gsystem' "$work/mime/XMLnamespaces" \
    || fail "the .xgs type is not recognised by its root element"

# Manual pages, checked as lintian checks them.
for page in "$share/man/man1/"*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man --warnings $(basename "$page"): $warnings"
done

echo "check-package: $(cd "$work/out" && echo *.deb) complete and clean"

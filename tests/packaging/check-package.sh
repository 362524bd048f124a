#!/usr/bin/env bash
# Builds the Debian package from a release build folder, unpacks it into a
# temporary folder and checks it as Debian's tools would: lintian, the menu
# entries, the AppStream data, the file type, the manual pages, and the
# unpacked programs themselves.
# Usage: check-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb="$work/out/kelvara_${version}_amd64.deb"
[ -f "$deb" ] || fail "no package $deb"

# Dependencies come from the binaries, so the Qt and XML libraries must be
# there, the benchmark's chart and its SVG writer included.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6charts6 libqt6svg6 libxml2 libc6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

# lintian: nothing above the information level (running as root is only noted).
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian found errors or warnings"; }

root="$work/root"
dpkg-deb -x "$deb" "$root"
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
for example in Achterschleife Doppelstern Erde-Mond-Satellit Galaxienkollision Planetenring Pythagoras Trojaner; do
    expected+=("usr/share/kelvara/scenarios/$example.xgs")
done
for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app.png")
done
for f in "${expected[@]}"; do
    [ -s "$root/$f" ] || fail "missing or empty: /$f"
done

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

# Menu entries, AppStream data and the file type, with the validators.
for desktop in "$share/applications/"*.desktop; do
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate: $out"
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

echo "check-package: kelvara_${version}_amd64.deb is complete and clean"

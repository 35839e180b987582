#!/bin/bash
# Builds the Debian source package and the binary packages as a distributor does: from a clean
# export of the source tree (its tracked files as they are now, committed or not), with
# dpkg-buildpackage -us -uc, the unit tests running in the build. Then once more with
# DEB_BUILD_OPTIONS=nocheck and the nocheck build profile, which must build the same packages
# without building or running any test. The packages go to OUT_FOLDER; a second call for the
# same tree reuses them. Exits 77 when a tool or a build dependency is missing.
#
#   build-packages.sh SOURCE_FOLDER OUT_FOLDER
#
# Where the source folder's git metadata is out of reach (a chroot that sees only the work
# tree), QELVAN_SOURCE_ARCHIVE names a tar of the tree made by git archive outside, with the
# tree's id in the file of the same name plus ".tree".
set -u
source=$(realpath "$1")
out=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

for tool in dpkg-buildpackage dpkg-checkbuilddeps dpkg-parsechangelog fakeroot dh; do
    command -v "$tool" >/dev/null ||
        { echo "build-packages: $tool is missing; skipping (tools/install-deps.sh installs it)" >&2; exit 77; }
done
# The build dependencies as debian/control declares them (with the nocheck profile, too).
if ! dpkg-checkbuilddeps "$source/debian/control"; then
    echo "build-packages: build dependencies missing; skipping (tools/install-deps.sh, or apt-get build-dep ./)" >&2
    exit 77
fi

# The tree to build: the working tree's tracked files, as a commit of their own.
archive=${QELVAN_SOURCE_ARCHIVE:-}
if [ -n "$archive" ]; then
    tree=$(cat "$archive.tree") || fail "no tree id beside $archive"
else
    command -v git >/dev/null && git -C "$source" rev-parse --git-dir >/dev/null 2>&1 ||
        { echo "build-packages: $source is not a git checkout; skipping" >&2; exit 77; }
    commit=$(git -C "$source" stash create 2>/dev/null)
    [ -n "$commit" ] || commit=HEAD
    tree=$(git -C "$source" rev-parse "$commit^{tree}")
fi
if [ -f "$out/tree" ] && [ "$(cat "$out/tree")" = "$tree" ]; then
    echo "packages of tree $tree already built in $out"
    exit 0
fi
rm -rf "$out"
mkdir -p "$out"
if [ -z "$archive" ]; then
    archive=$out/source.tar
    git -C "$source" archive "$commit" >"$archive" || fail "git archive failed"
fi
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
jobs=$(nproc); [ "$jobs" -gt 6 ] && jobs=6

# The two builds compile the same sources with the same flags: through ccache, where it is
# installed, the second takes the first one's objects. The cache is this run's own, and paths
# under $out are taken relative to each build folder, so that the two trees' objects match.
if command -v ccache >/dev/null; then
    export CCACHE_DIR="$out/ccache" CCACHE_BASEDIR="$out" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=2G
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

# dpkg-buildpackage writes beside the source folder: each build in a folder of its own.
export_to() {
    mkdir -p "$1/qelvan-$version"
    tar -x -C "$1/qelvan-$version" -f "$archive" || fail "cannot unpack $archive"
}

step "dpkg-buildpackage -us -uc (tree $tree)"
export_to "$out/full"
(cd "$out/full/qelvan-$version" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc) \
    >"$out/full/build.log" 2>&1 || { tail -n 80 "$out/full/build.log" >&2; fail "dpkg-buildpackage failed (log: $out/full/build.log)"; }
# The unit tests ran in the build, and only they.
summary=$(grep -E '^[0-9]+% tests passed' "$out/full/build.log")
[ -n "$summary" ] || fail "no tests ran in the build"
echo "tests in the build: $summary"
ran=$(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*/\1/p' "$out/full/build.log" | sort)
grep -qx tst_grid <<<"$ran" || fail "the unit test tst_grid did not run in the build"
grep -E 'desktop_|package_' <<<"$ran" && fail "tests that need a display or packages ran in the build"

step "dpkg-buildpackage -us -uc with nocheck"
export_to "$out/nocheck"
(cd "$out/nocheck/qelvan-$version" &&
    DEB_BUILD_OPTIONS="nocheck parallel=$jobs" DEB_BUILD_PROFILES=nocheck dpkg-buildpackage -us -uc -b) \
    >"$out/nocheck/build.log" 2>&1 || { tail -n 80 "$out/nocheck/build.log" >&2; fail "the nocheck build failed"; }
grep -qE 'Test +#|tests passed' "$out/nocheck/build.log" && fail "tests ran in the nocheck build"
grep -q 'tst_' "$out/nocheck/build.log" && fail "tests were built in the nocheck build"
for deb in "$out"/full/*.deb; do
    name=$(basename "$deb")
    [ -f "$out/nocheck/$name" ] || fail "the nocheck build made no $name"
done

mv "$out"/full/*.deb "$out"/full/*.dsc "$out"/full/*.tar.* "$out"/full/*.changes "$out"/full/*.buildinfo "$out/"
mv "$out/full/build.log" "$out/build.log" && mv "$out/nocheck/build.log" "$out/build-nocheck.log"
[ -d "$out/ccache" ] && echo "ccache: $(CCACHE_DIR=$out/ccache ccache --print-stats | grep -E '^(direct|preprocessed)_cache_hit|^cache_miss' | tr '\n' ' ')"
rm -rf "$out/full" "$out/nocheck" "$out/source.tar" "$out/ccache"   # the build trees, some 700 MB
ls -l "$out"/*.deb "$out"/*.dsc "$out"/*.tar.* | awk '{ print $5, $NF }'
echo "$tree" >"$out/tree"
echo "PASS"

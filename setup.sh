#!/usr/bin/env bash
# Installs what the suite needs, builds it, and then runs the demo or the tests.
#   ./setup.sh demo   build, lay out the sample installation and start the suite on it
#   ./setup.sh test   build and run every test
#   ./setup.sh build  only install and build
#   ./setup.sh test-sanitized  build the Debug configuration (assertions on) with AddressSanitizer
#                     and UndefinedBehaviorSanitizer in build-asan and run the libraries' tests
#                     there (no benchmarks, no tests that start the programs)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  libsqlite3-dev sqlite3 unixodbc unixodbc-dev libsqliteodbc
  libxlsxwriter-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation python3 python3-ezdxf python3-openpyxl
  fonts-dejavu-core  # cadhost draws AutoCAD's shape fonts (greeks.shx: delta) with DejaVu Sans
  breeze-icon-theme  # Zelmo's toolbar pictures for standard actions when the desktop names no theme
  libqscintilla2-qt6-dev  # Zelmo's rule text editor (markers, indicators, find, styling by ranges)
  qt6-translations-l10n  # Qt's own dialogs and buttons in Russian in Tarsel, Lumex and Frendel
  libicu-dev  # Unicode's character properties and normalization: names that show nothing or look like others
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD=${BUILD_DIR:-build}
build() {
  local options=()
  # ccache speeds up rebuilds where it is installed; the build does not need it.
  if command -v ccache >/dev/null; then
    options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  # A fresh build compiles the files of each target in batches (unity build), which halves the
  # work of a cold build; UNITY_BUILD=OFF compiles file by file, as an IDE's build does.
  # Line tables (-g1) are all a backtrace needs, and full debug information costs a third of
  # the compile; `BUILD_TYPE=Debug` in a build folder of its own has it all, for a debugger.
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_UNITY_BUILD=${UNITY_BUILD:-ON} "${options[@]}" "$@" >/dev/null
  cmake --build "$BUILD" -j "$(nproc)"
}

run_tests() {
  cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
}

case "${1:-}" in
  build) install_packages; build ;;
  test)
    install_packages; build; run_tests ;;
  test-sanitized)
    BUILD=${BUILD_DIR:-build-asan}
    BUILD_TYPE=${BUILD_TYPE:-Debug}
    # Unoptimised, with line tables only: every check stays, and the build is half as long as
    # at -O1 with full debug information. Warnings stop it, as they stop a developer's Debug build.
    install_packages; build -DSUITE_SANITIZE=ON -DSUITE_BENCHMARKS=OFF -DSUITE_INTEGRATION_TESTS=OFF \
      -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
    # Leaks of the libraries below us (fontconfig, Qt's plugins) are theirs: see .ci/lsan.supp.
    export ASAN_OPTIONS=detect_leaks=1
    export LSAN_OPTIONS=suppressions=$PWD/.ci/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_tests ;;
  demo)
    install_packages; build
    exec "$BUILD/samples/run-demo" ;;
  *) echo "usage: $0 demo|test|test-sanitized|build" >&2; exit 2 ;;
esac

# Shared set-up for scripts/run, scripts/test, scripts/bench and scripts/fuzz:
# installs what is missing, configures and builds. Sourced, not run.
set -euo pipefail

SORVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${SORVANE_BUILD_DIR:-$SORVANE_ROOT/build}"
SANITIZE_BUILD_DIR="${SORVANE_SANITIZE_BUILD_DIR:-$SORVANE_ROOT/build-sanitize}"

install_missing_packages() {
    local wanted=() missing=() pkg
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        wanted+=("$pkg")
    done < "$SORVANE_ROOT/scripts/packages.txt"
    for pkg in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build <build folder> [cmake options...]
configure_and_build() {
    local dir="$1"; shift
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    # ccache's base folder and sloppiness are set by the build itself (cmake/Ccache.cmake).
    if [[ ! -f "$dir/CMakeCache.txt" ]]; then
        # clang unless the caller names a compiler: it builds JUCE at -O3 and
        # the unoptimised tests in two thirds of gcc's time. A folder keeps
        # the compiler it was first configured with.
        cmake -S "$SORVANE_ROOT" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_C_COMPILER="${CC:-clang}" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" "$@"
    else
        cmake -S "$SORVANE_ROOT" -B "$dir" "$@" >/dev/null
    fi
    cmake --build "$dir" --parallel "$(nproc)"
}

# The address and undefined-behaviour sanitizer build (clang), with the
# libFuzzer targets and both products; no benchmarks. Only this build logs
# JUCE assertions: its products are for testing and are never shipped.
configure_and_build_sanitized() {
    CC=clang CXX=clang++ configure_and_build "$SANITIZE_BUILD_DIR" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" \
        -DSORVANE_SANITIZE=address,undefined -DSORVANE_FUZZ=ON \
        -DSORVANE_BUILD_BENCHMARKS=OFF \
        -DSORVANE_WARNINGS_AS_ERRORS=ON "$@"
}

sanitizer_environment() {
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$SORVANE_ROOT/tests/sanitizer/lsan.supp:print_suppressions=0"
}

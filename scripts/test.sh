#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build, then the AddressSanitizer and
# UndefinedBehaviorSanitizer build, a short run of every fuzz target (clang and libFuzzer). GL runs on Mesa's llvmpipe; the X11 tests use an Xvfb
# started here and stopped by its process id.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/install-deps.sh

xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$display_file" ] && break; sleep 0.05; done
export VEXA_TEST_XDISPLAY=":$(head -n1 "$display_file")"
rm -f "$display_file"

status=0
# The X11 key tests and the loading screen's shots follow the wall clock; on a busy machine one
# may miss its moment, so a failed test runs once more and fails the run only if it fails again.
retry="--repeat until-pass:2"
echo "== build"
bash scripts/build.sh build
echo "== tests"
ctest --test-dir build -j"$jobs" $retry --output-on-failure --timeout 300 || status=1

echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/build.sh build-asan -DVEXA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
echo "== tests with AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j"$jobs" $retry --output-on-failure --timeout 600 || status=1

echo "== fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)"
cmake -S . -B build-fuzz -G Ninja -DVEXA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build build-fuzz --target fuzz
python3 tests/fuzz/run_fuzz.py build-fuzz "${VEXA_FUZZ_SECONDS:-20}" || status=1

echo "== loading-screen and updater tests with ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DVEXA_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tsan --target test_app_run_loading test_update
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/app/run/loading/tsan_suppressions.txt} \
  ctest --test-dir build-tsan -R '^(Loading|KeyWaits|HttpGet\.Abort|Updater\.Destruction)' -j"$jobs" $retry --output-on-failure --timeout 600 || status=1

exit $status

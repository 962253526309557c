#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build, then the AddressSanitizer and
# UndefinedBehaviorSanitizer build, a short run of every fuzz target (clang and libFuzzer), and the
# loading-screen and updater tests under ThreadSanitizer. GL runs on Mesa's llvmpipe; the X11
# tests use an Xvfb started here and stopped by its process id.
#
# The suites' games spend most of their time waiting on their frames, so the later builds run
# beside the normal suite (and the sanitizer suite), at a lower priority so that the suites keep
# their pace. A failed test
# runs once more; one that passes then is listed at the end as passing only on its retry.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/install-deps.sh

logs=$(mktemp -d)
xvfb_pid=""
background=()
cleanup() {
  for pid in "${background[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$display_file" ] && break; sleep 0.05; done
export VEXA_TEST_XDISPLAY=":$(head -n1 "$display_file")"
# Tests that need X name this display themselves. A desktop's own DISPLAY stays out of the rest:
# with it set, SDL's D-Bus connection starts an X11 helper whose allocations the sanitizer build's
# leak check reports in every test that opens SDL without GL.
unset DISPLAY
rm -f "$display_file"

status=0
retried="$logs/retried.txt"
: >"$retried"
start=$SECONDS
stamp() { echo "== [$((SECONDS - start)) s] $*"; }

# Runs one build folder's tests (the rest of the arguments go to ctest); failed tests run once
# more, and those that pass then are noted as passing only on their retry.
suite() {
  local name=$1 folder=$2
  shift 2
  if ctest --test-dir "$folder" -j"$jobs" --output-on-failure "$@"; then
    return 0
  fi
  local failed="$folder/Testing/Temporary/LastTestsFailed.log"
  local first
  first=$(cut -d: -f2- "$failed" 2>/dev/null | sort)
  stamp "$name: running the failed tests once more"
  if ctest --test-dir "$folder" --rerun-failed --output-on-failure "$@"; then
    echo "$first" | sed "s/^/$name: /" >>"$retried"
    return 0
  fi
  comm -23 <(echo "$first") <(cut -d: -f2- "$failed" | sort) | sed "s/^/$name: /" >>"$retried"
  return 1
}

# Starts a build in the background at a low priority (a niceness, 15 or 19), its output in a
# log of its own.
background_build() {
  local name=$1 niceness=$2
  shift 2
  nice -n "$niceness" "$@" >"$logs/$name.log" 2>&1 &
  background+=($!)
  eval "${name}_pid=$!"
}
# Waits for a background build; its log is shown when it failed.
finish_build() {
  local name=$1 pid_var="${1}_pid"
  if ! wait "${!pid_var}"; then
    cat "$logs/$name.log"
    stamp "$name: the build failed"
    return 1
  fi
}

asan_args=(-DVEXA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
# The fuzz and ThreadSanitizer builds need the pack, not a generator of their own: they make it
# with the normal build's (the same bytes), which saves them a third of their compiling.
content_tool=(-DVEXA_CONTENT_TOOL="$PWD/build/tools/vexa-content")
fuzz_args=(-DVEXA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang "${content_tool[@]}")
tsan_args=(-DVEXA_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${content_tool[@]}")

stamp "build"
bash scripts/build.sh build

# The sanitizer build comes first among the later ones: its suite is the longest. The fuzz and
# ThreadSanitizer builds take what is left, with fewer compilers each so that the three fit in
# memory beside the suite.
stamp "tests, while the sanitizer, fuzz and ThreadSanitizer builds compile"
background_build asan 15 bash scripts/build.sh build-asan "${asan_args[@]}"
VEXA_BUILD_JOBS=$(( (jobs + 2) / 3 )) background_build fuzz 19 bash scripts/build.sh build-fuzz "${fuzz_args[@]}" -- fuzz
VEXA_BUILD_JOBS=$(( (jobs + 2) / 3 )) background_build tsan 19 bash scripts/build.sh build-tsan "${tsan_args[@]}" -- test_app_run_loading test_update
suite normal build --timeout 300 || status=1
stamp "normal tests done; waiting for the sanitizer build"
finish_build asan || exit 1

stamp "tests with AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  suite sanitizers build-asan --timeout 600 || status=1
stamp "sanitizer tests done; waiting for the fuzz and ThreadSanitizer builds"
finish_build fuzz || exit 1
finish_build tsan || exit 1

stamp "fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)"
python3 tests/fuzz/run_fuzz.py build-fuzz "${VEXA_FUZZ_SECONDS:-20}" || status=1

stamp "loading-screen and updater tests with ThreadSanitizer"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/app/run/loading/tsan_suppressions.txt} \
  suite threads build-tsan -R '^(Loading|KeyWaits|HttpGet\.Abort|Updater\.Destruction)' --timeout 600 || status=1

stamp "done"
if [ -s "$retried" ]; then
  echo "Tests that passed only on their retry (flaky: each wants a look):"
  sed 's/^/  /' "$retried"
else
  echo "No test needed its retry."
fi
exit $status

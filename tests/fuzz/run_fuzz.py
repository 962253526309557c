#!/usr/bin/env python3
"""Runs every fuzz target of a fuzz build for a short, fixed time, all at once.

Usage: run_fuzz.py BUILD_FOLDER [SECONDS] [TARGET...]

Each target listed in BUILD_FOLDER/fuzz/targets.txt runs on a working corpus of its own
(BUILD_FOLDER/fuzz/corpus/<target>) and its seeds, for SECONDS (default: VEXA_FUZZ_SECONDS,
else 20). A target marked "clean" fails the run on a crash, a sanitizer report, a leak or a
time-out of one input; its input is kept in BUILD_FOLDER/fuzz/findings/ and a one-line command
that reproduces it is printed. A target marked "crash" is the harness's own check: it fails the
run when it finds nothing. libFuzzer's own output goes to BUILD_FOLDER/fuzz/logs/<target>.log.
"""
import os
import pathlib
import re
import subprocess
import sys

EXECS = re.compile(r"stat::number_of_executed_units:\s*(\d+)")


def read_targets(build):
    targets = []
    for line in (build / "fuzz" / "targets.txt").read_text().splitlines():
        parts = line.split()
        if len(parts) == 2:
            targets.append((parts[0], parts[1]))
    return targets


def start(build, name, seconds):
    fuzz = build / "fuzz"
    corpus = fuzz / "corpus" / name
    findings = fuzz / "findings" / name
    logs = fuzz / "logs"
    for folder in (corpus, findings, logs):
        folder.mkdir(parents=True, exist_ok=True)
    command = [
        str(fuzz / name), str(corpus), str(fuzz / "seeds" / name),
        f"-max_total_time={seconds}", "-timeout=10", "-rss_limit_mb=2048", "-max_len=65536",
        "-close_fd_mask=3", "-print_final_stats=1", f"-artifact_prefix={findings}/",
    ]
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    log = open(logs / f"{name}.log", "w")
    return subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, env=env, cwd=findings), log


def report(build, name, expect, code):
    fuzz = build / "fuzz"
    text = (fuzz / "logs" / f"{name}.log").read_text(errors="replace")
    found = EXECS.findall(text)
    execs = found[-1] if found else "?"
    inputs = sorted(p for p in (fuzz / "findings" / name).iterdir() if p.is_file())
    crashed = code != 0
    ok = crashed if expect == "crash" else not crashed
    verdict = "ok" if ok else "FAILED"
    what = "found its planted fault" if expect == "crash" and crashed else ("clean" if not crashed else "fault")
    print(f"fuzz: {name}: {execs} runs, {what}: {verdict}")
    if crashed and expect != "crash":
        for path in inputs:
            print(f"fuzz:   input {path}")
            print(f"fuzz:   reproduce: {fuzz / name} {path}")
        print(f"fuzz:   libFuzzer's report: {fuzz / 'logs' / (name + '.log')}")
    return ok


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = pathlib.Path(argv[1]).resolve()
    seconds = int(argv[2]) if len(argv) > 2 else int(os.environ.get("VEXA_FUZZ_SECONDS", "20"))
    chosen = set(argv[3:])
    targets = [t for t in read_targets(build) if not chosen or t[0] in chosen]
    for name, _ in targets:
        # A finding of an earlier run is not this run's.
        for old in (build / "fuzz" / "findings" / name).glob("*"):
            old.unlink()
    running = [(name, expect) + start(build, name, seconds) for name, expect in targets]
    ok = True
    for name, expect, process, log in running:
        try:
            code = process.wait(timeout=seconds + 120)
        except subprocess.TimeoutExpired:
            process.kill()
            code = process.wait()
        log.close()
        ok = report(build, name, expect, code) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""The Windows DLL's code under Wine beside the Linux library, on the same machine.

Usage:
  scripts/fft_wine_compare.py LINUX_TIMING WINDOWS_TIMING.exe [--rounds=N] [timing arguments]

LINUX_TIMING and WINDOWS_TIMING.exe are the vornfft_path_timing programs of a Linux build and of
a Windows build (presets bench and windows-bench); the Windows one runs under Wine through
scripts/wine-run.sh. The two run in turn, N rounds (default 3) of each, so that a change in the
machine's load falls on both; each time is the least over the rounds. Other arguments go to both
programs (case prefixes, --min-batch-ms=, --min-time-ms=, --repetitions=).

Prints Markdown, ready to paste: the machine, then per kernel path a table of the Linux and Wine
times per case and their ratio Wine/Linux, then per path the geometric mean and the extremes of
the ratio.
"""
import math
import os
import subprocess
import sys

PATHS = ["ours", "plain", "sse2", "avx2", "avx512"]
WINE_RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine-run.sh")


def run(command):
    """Times of one run: {"<case>/<path>": microseconds}, and the automatic path it reports."""
    out = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True).stdout
    times, automatic = {}, "unknown"
    for line in out.splitlines():
        if line.startswith("# automatic path:"):
            automatic = line.split(":", 1)[1].strip()
        elif line and not line.startswith("#"):
            name, value = line.rsplit(" ", 1)
            times[name] = float(value)
    return times, automatic


def merge_least(into, times):
    for name, value in times.items():
        into[name] = min(into.get(name, value), value)


def fmt(x, digits=2):
    return "-" if x is None else ("%.*f" % (digits, x))


def machine():
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key.strip() == "model name":
                    model = value.strip()
                    break
    except OSError:
        pass
    load = os.getloadavg()[0] if hasattr(os, "getloadavg") else float("nan")
    return "%s, %d logical CPUs, load average %.1f" % (model, os.cpu_count() or 0, load)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    linux, windows, rest = argv[0], argv[1], argv[2:]
    rounds = 3
    extra = []
    for arg in rest:
        if arg.startswith("--rounds="):
            rounds = int(arg.split("=", 1)[1])
        else:
            extra.append(arg)
    start_machine = machine()
    linux_times, wine_times = {}, {}
    for _ in range(rounds):
        times, linux_path = run([linux] + extra)
        merge_least(linux_times, times)
        times, wine_path = run([WINE_RUN, "--", windows] + extra)
        merge_least(wine_times, times)

    print("Machine: %s at the start, %s at the end." % (start_machine, machine().split(", ")[-1]))
    print("Automatic path: %s on Linux, %s under Wine. Least wall time per transform in "
          "microseconds over %d rounds of each." % (linux_path, wine_path, rounds))
    cases = []
    for name in linux_times:
        case = name.rsplit("/", 1)[0]
        if case not in cases:
            cases.append(case)
    summary = []
    for path in PATHS:
        rows, ratios = [], []
        for case in cases:
            name = case + "/" + path
            if name not in linux_times or name not in wine_times:
                continue
            r = wine_times[name] / linux_times[name]
            ratios.append((r, case))
            rows.append("| %s | %s | %s | %s |" % (case, fmt(linux_times[name], 3),
                                                   fmt(wine_times[name], 3), fmt(r)))
        if not rows:
            continue
        print()
        print("%s path:" % path)
        print()
        print("| case | Linux us | Wine us | Wine/Linux |")
        print("|---|---:|---:|---:|")
        print("\n".join(rows))
        mean = math.exp(sum(math.log(r) for r, _ in ratios) / len(ratios))
        low, high = min(ratios), max(ratios)
        summary.append("| %s | %s | %s (%s) | %s (%s) |" % (
            path, fmt(mean), fmt(low[0]), low[1], fmt(high[0]), high[1]))
    print()
    print("| path | geometric mean Wine/Linux | lowest | highest |")
    print("|---|---:|---:|---:|")
    print("\n".join(summary))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

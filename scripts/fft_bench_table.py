#!/usr/bin/env python3
"""Ratio table of the FFT benchmark: vornfft-double beside FFTW and beside its own plain path.

Usage:
  scripts/fft_bench_table.py BENCHMARK_BINARY [extra Google Benchmark arguments]
  scripts/fft_bench_table.py --json RESULTS.json

With a binary, runs it (JSON output, 3 repetitions unless told otherwise) and prints the table;
with --json, reads results a previous run wrote with --benchmark_format=json. Each time is the
smallest CPU time over the repetitions (the least disturbed run on a shared machine). The table
is Markdown: per case the times of FFTW, ours (the automatic path) and plain, the ratios
ours/FFTW and plain/ours, and ours/FFTW for each forced vectorised path; then the geometric means
of ours/FFTW over the groups the goals name and of plain/ours over all cases.
"""
import json
import math
import os
import subprocess
import sys

GROUPS = [
    ("powers of two 2^6 to 2^16", ["complex/%d" % (1 << k) for k in range(6, 17, 2)]),
    ("2*3*5 mixes", ["complex/%d" % n for n in (60, 360, 1000, 1536, 48000)]),
    ("factors 7, 11, 13", ["complex/%d" % n for n in (1001, 4004)]),
]
PATHS = ["sse2", "avx2", "avx512"]


def load_results(argv):
    if len(argv) >= 2 and argv[0] == "--json":
        with open(argv[1]) as f:
            return json.load(f)
    binary, extra = argv[0], argv[1:]
    if not any(a.startswith("--benchmark_repetitions") for a in extra):
        extra.append("--benchmark_repetitions=3")
    out = subprocess.run([binary, "--benchmark_format=json"] + extra, check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    return json.loads(out)


def best_times(results):
    """Smallest CPU time per benchmark name, in microseconds."""
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    best = {}
    for b in results["benchmarks"]:
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        t = b["cpu_time"] * scale[b.get("time_unit", "ns")]
        best[name] = min(best.get(name, t), t)
    return best


def geomean(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return math.exp(sum(math.log(v) for v in values) / len(values))


def fmt(x, digits=2):
    return "-" if x is None else ("%.*f" % (digits, x))


def machine():
    model = "unknown"
    try:
        for line in subprocess.run(["lscpu"], stdout=subprocess.PIPE, text=True).stdout.splitlines():
            if line.startswith("Model name:"):
                model = line.split(":", 1)[1].strip()
    except OSError:
        pass
    load = os.getloadavg()[0] if hasattr(os, "getloadavg") else float("nan")
    return "%s, %d logical CPUs, load average %.1f" % (model, os.cpu_count() or 0, load)


def main(argv):
    if not argv:
        print(__doc__)
        return 2
    best = best_times(load_results(argv))
    cases = []
    for name in best:
        case = name.rsplit("/", 1)[0]
        if case not in cases:
            cases.append(case)

    def t(case, impl):
        return best.get(case + "/" + impl)

    def ratio(a, b):
        return None if a is None or b is None else a / b

    print("Machine: " + machine())
    print()
    header = ["case", "FFTW us", "ours us", "plain us", "ours/FFTW", "plain/ours"]
    header += [p + "/FFTW" for p in PATHS]
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join(["---"] + ["---:"] * (len(header) - 1)) + "|")
    for case in cases:
        row = [case, fmt(t(case, "fftw"), 3), fmt(t(case, "ours"), 3), fmt(t(case, "plain"), 3),
               fmt(ratio(t(case, "ours"), t(case, "fftw"))),
               fmt(ratio(t(case, "plain"), t(case, "ours")))]
        row += [fmt(ratio(t(case, p), t(case, "fftw"))) for p in PATHS]
        print("| " + " | ".join(row) + " |")
    print()
    print("| geometric mean | ours/FFTW | plain/ours |")
    print("|---|---:|---:|")
    for label, members in GROUPS:
        print("| %s | %s | %s |" % (
            label,
            fmt(geomean([ratio(t(c, "ours"), t(c, "fftw")) for c in members])),
            fmt(geomean([ratio(t(c, "plain"), t(c, "ours")) for c in members]))))
    print("| all cases | %s | %s |" % (
        fmt(geomean([ratio(t(c, "ours"), t(c, "fftw")) for c in cases])),
        fmt(geomean([ratio(t(c, "plain"), t(c, "ours")) for c in cases]))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

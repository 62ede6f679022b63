#!/usr/bin/env python3
"""Ratio tables of the FFT benchmark: vornfft-double beside FFTW, one table per kernel path.

Usage:
  scripts/fft_bench_table.py BENCHMARK_BINARY [extra Google Benchmark arguments]
  scripts/fft_bench_table.py --json RESULTS.json

With a binary, runs it (JSON output, 3 repetitions unless told otherwise) and prints the tables;
with --json, reads results a previous run wrote with --benchmark_format=json. Each time is the
smallest CPU time over the repetitions (the least disturbed run on a shared machine).

The output is Markdown, ready to paste: a line naming the machine and the path the library picks
on it, then for each path the machine has (plain, sse2, avx2, avx512) a table of the times of
FFTW and of that path with path/FFTW and plain/path per case, and last the geometric means of
path/FFTW per group of cases (the groups the speed goals name) and the worst case of each group,
one column per path. A group only partly measured (a filtered run) says how many of its cases
it covers.

The benchmark forces each path in turn through its own switch (its copy of the library is built
with it), so that every path is measured in the same run; it does not use VORNFFT_MAX_ISA, which
caps only the automatic choice (the "ours" cases and the automatic path named in the heading).
"""
import json
import math
import os
import subprocess
import sys

PATHS = ["plain", "sse2", "avx2", "avx512"]
GROUPS = [
    ("powers of two 2^6 to 2^16", ["complex/%d" % (1 << k) for k in range(6, 17, 2)]),
    ("2·3·5 mixes 60, 360, 1000, 1536, 48000",
     ["complex/%d" % n for n in (60, 360, 1000, 1536, 48000)]),
    ("1001 and 4004", ["complex/1001", "complex/4004"]),
    ("real 1024 and 65536", ["real/1024", "real/65536"]),
    ("2-D complex 256x256 and real 512x512", ["complex2d/256x256", "real2d/512x512"]),
    ("large: complex 2^18, 2^20, 2^22, 3^12, real 2^20",
     ["complex/%d" % n for n in (1 << 18, 1 << 20, 1 << 22, 3 ** 12)] + ["real/%d" % (1 << 20)]),
    # Awkward lengths: large prime factors and mixes of general radices.
    ("awkward: prime 1009", ["complex/1009"]),
    ("awkward: prime 4099", ["complex/4099"]),
    ("awkward: prime 10007", ["complex/10007"]),
    ("awkward: 2018, 12108, 20495", ["complex/%d" % n for n in (2018, 12108, 20495)]),
    ("awkward: 323, 667, 9797", ["complex/%d" % n for n in (323, 667, 9797)]),
    ("awkward: 1001, 4004, 2584", ["complex/%d" % n for n in (1001, 4004, 2584)]),
]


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


def machine(context):
    """Processor, logical CPUs, load when the run started, and the vector extensions it has."""
    model = "unknown processor"
    flags = set()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key.strip() == "model name":
                    model = value.strip()
                elif key.strip() == "flags":
                    flags = set(value.split())
    except OSError:
        pass
    cpus = context.get("num_cpus", os.cpu_count() or 0)
    load = context.get("load_avg") or (list(os.getloadavg()) if hasattr(os, "getloadavg") else [])
    have = [name for flag, name in (("avx2", "AVX2"), ("avx512f", "AVX-512F")) if flag in flags]
    return "%s, %d logical CPUs, %s, load average %s" % (
        model, cpus, " and ".join(have) if have else "neither AVX2 nor AVX-512F",
        fmt(load[0], 1) if load else "unknown")


def markdown_table(header, rows):
    lines = ["| " + " | ".join(header) + " |",
             "|" + "|".join(["---"] + ["---:"] * (len(header) - 1)) + "|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines)


def main(argv):
    if not argv:
        print(__doc__)
        return 2
    results = load_results(argv)
    context = results.get("context", {})
    best = best_times(results)
    cases = []
    for name in best:
        case = name.rsplit("/", 1)[0]
        if case not in cases:
            cases.append(case)
    paths = [p for p in PATHS if any((c + "/" + p) in best for c in cases)]

    def t(case, impl):
        return best.get(case + "/" + impl)

    def ratio(a, b):
        return None if a is None or b is None else a / b

    print("Machine: " + machine(context) + ".")
    print("Automatic path: %s. Times in microseconds (least CPU time over the repetitions); "
          "FFTW with FFTW_MEASURE plans." % context.get("vornfft_automatic_path", "unknown"))
    for path in paths:
        print()
        print("%s path:" % path)
        print()
        header = ["case", "FFTW us", path + " us", path + "/FFTW"]
        if path != "plain":
            header.append("plain/" + path)
        rows = []
        for case in cases:
            row = [case, fmt(t(case, "fftw"), 3), fmt(t(case, path), 3),
                   fmt(ratio(t(case, path), t(case, "fftw")))]
            if path != "plain":
                row.append(fmt(ratio(t(case, "plain"), t(case, path))))
            rows.append(row)
        print(markdown_table(header, rows))

    for title, pick in (("Geometric mean of path/FFTW", geomean), ("Worst path/FFTW", max)):
        print()
        print(title + ":")
        print()
        rows = []
        for label, members in GROUPS:
            row = [label]
            for path in paths:
                values = [ratio(t(c, path), t(c, "fftw")) for c in members]
                values = [v for v in values if v is not None]
                cell = fmt(pick(values)) if values else "-"
                if values and len(values) < len(members):  # a filtered run
                    cell += " (%d of %d cases)" % (len(values), len(members))
                row.append(cell)
            rows.append(row)
        print(markdown_table(["cases"] + paths, rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

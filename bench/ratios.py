#!/usr/bin/env python3
"""Ratios of one benchmark run: each X/shape beside its X_floor/shape, medians of repetitions.
   build/bench/core_bench --benchmark_repetitions=10 --benchmark_format=json | bench/ratios.py"""
import json
import statistics
import sys

runs = json.load(sys.stdin)["benchmarks"]
times = {}
for run in runs:
    if run.get("run_type") == "aggregate":
        continue
    times.setdefault(run["run_name"], []).append(run["real_time"] if run.get("time_unit") else 0)
medians = {name: statistics.median(values) for name, values in times.items()}
unit = runs[0].get("time_unit", "ns")
print("%-52s %12s %12s %7s" % ("case", "TARVEN", "floor", "ratio"))
for name, median in medians.items():
    kind, _, shape = name.partition("/")
    floor = medians.get(kind + "_floor/" + shape)
    if kind.endswith("_floor") or floor is None:
        continue
    print("%-52s %10.2f%s %10.2f%s %6.2fx" % (name, median, unit, floor, unit, median / floor))

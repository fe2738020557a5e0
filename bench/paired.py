#!/usr/bin/env python3
"""Runs two commands turn about, so that a change in the machine's load falls on both alike, and
writes the wall-clock times and the median of the ratios of each pair as JSON.

    paired.py [--prepare COMMAND] RUNS OUTPUT.json NAME_A NAME_B -- COMMAND_A... -- COMMAND_B...

Two warm-up pairs come first; the output of both commands goes to /dev/null. With --prepare, the
command (one string, run by the shell) runs before each timed run, untimed: emptying the caches
makes every run a cold one, and then no warm-up pairs are run.
"""

import json
import statistics
import subprocess
import sys
import time


def timed(command, prepare):
    if prepare:
        subprocess.run(prepare, shell=True, check=True)
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    args = sys.argv[1:]
    prepare = None
    if args[:1] == ["--prepare"]:
        prepare, args = args[1], args[2:]
    runs, output, name_a, name_b = int(args[0]), args[1], args[2], args[3]
    rest = args[4:]
    if rest.count("--") != 2 or rest[0] != "--":
        sys.exit("usage: paired.py [--prepare COMMAND] RUNS OUTPUT.json NAME_A NAME_B -- COMMAND_A... -- COMMAND_B...")
    second = rest.index("--", 1)
    command_a, command_b = rest[1:second], rest[second + 1:]
    times_a, times_b = [], []
    warmup = 0 if prepare else 2
    for run in range(runs + warmup):
        a, b = timed(command_a, prepare), timed(command_b, prepare)
        if run >= warmup:
            times_a.append(a)
            times_b.append(b)
    ratios = [a / b for a, b in zip(times_a, times_b)]
    quartiles = statistics.quantiles(ratios, n=4)
    result = {
        "runs": runs,
        name_a: {"median": statistics.median(times_a), "min": min(times_a), "times": times_a},
        name_b: {"median": statistics.median(times_b), "min": min(times_b), "times": times_b},
        "pair_ratio_median": statistics.median(ratios),
        "pair_ratio_quartiles": [quartiles[0], quartiles[2]],
    }
    with open(output, "w") as out:
        json.dump(result, out, indent=2)
    print("%s / %s, %d pairs: median of the ratios %.3f (quartiles %.3f, %.3f)"
          % (name_a, name_b, runs, result["pair_ratio_median"], quartiles[0], quartiles[2]), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())

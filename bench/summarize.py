#!/usr/bin/env python3
"""Turns the raw results of run.sh into summary.md (figures, ratios, targets) and times.dat
(the plot's data).

    summarize.py RESULTS_DIR
"""

import json
import os
import re
import sys

SIZES = [1000, 10000, 100000]
MIB = 1024 * 1024


def load(results, name):
    path = os.path.join(results, name)
    if not os.path.exists(path):
        return None
    with open(path) as source:
        return json.load(source)


def medians(results, name):
    data = load(results, name + ".json")
    if data is None:
        return {}
    return {entry["command"]: entry for entry in data["results"]}


def peak_bytes(results, name):
    path = os.path.join(results, "peak-%s.txt" % name)
    if not os.path.exists(path):
        return None
    with open(path) as source:
        lines = [line for line in source.read().split() if line.isdigit()]
    return int(lines[-1]) * 1024 if lines else None  # GNU time reports KiB


def syscalls(results, name, files):
    path = os.path.join(results, "strace-%s.txt" % name)
    if not os.path.exists(path):
        return None
    with open(path) as source:
        for line in source:
            match = re.match(r"^100\.00\s+\S+\s+(?:\S+\s+)?(\d+)\s", line)
            if match:
                return int(match.group(1)) / files
    return None


def verdict(ok):
    return "met" if ok else "**missed**"


def main():
    results = sys.argv[1]
    out = []
    targets = []
    machine = open(os.path.join(results, "machine.txt")).read().strip()
    out.append("# Benchmark results\n")
    out.append("```\n%s\n```\n" % machine)

    out.append("## Suggestion, TagLib and the I/O floor (median of whole processes, warm cache)\n")
    out.append("| files | suggestion | TagLib | floor | TagLib / suggestion | suggestion / floor | suggestion per file "
               "| core alone / floor | the same two ratios of the fastest runs |")
    out.append("|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    plot = []
    for n in SIZES:
        runs = medians(results, "suggest-%d" % n)
        if not runs:
            continue
        s, t, f = (runs[k]["median"] for k in ("suggestion", "taglib", "floor"))
        core = runs["core"]["median"] if "core" in runs else float("nan")
        sm, tm, fm = (runs[k]["min"] for k in ("suggestion", "taglib", "floor"))
        out.append("| %d | %.3f s | %.3f s | %.3f s | %.2fx | %.2fx | %.1f us | %.2fx | %.2fx, %.2fx |"
                   % (n, s, t, f, t / s, s / f, s / n * 1e6, core / f, tm / sm, sm / fm))
        plot.append("%d %.6f %.6f %.6f %.6f %.6f %.6f" % (
            n, s, t, f, runs["suggestion"]["stddev"] or 0, runs["taglib"]["stddev"] or 0,
            runs["floor"]["stddev"] or 0))
        if n == 10000:
            targets.append(("suggestion over 10 000 files at least 2.5x faster than TagLib",
                            "%.2fx" % (t / s), t / s >= 2.5))
            targets.append(("suggestion over 10 000 files at most 1.2x the floor",
                            "%.2fx" % (s / f), s / f <= 1.2))
    out.append("")
    with open(os.path.join(results, "times.dat"), "w") as data:
        data.write("# files suggestion taglib floor (median seconds), then their standard deviations\n")
        data.write("\n".join(plot) + "\n")

    paired = load(results, "paired-10000.json")
    if paired:
        ratio = paired["pair_ratio_median"]
        low, high = paired["pair_ratio_quartiles"]
        out.append("Turn about, %d pairs over 10 000 files: suggestion %.3f s, floor %.3f s (medians); the median "
                   "of the pairs' ratios %.2fx (quartiles %.2fx and %.2fx).\n"
                   % (paired["runs"], paired["suggestion"]["median"], paired["floor"]["median"], ratio, low, high))
        targets.append(("suggestion over 10 000 files at most 1.2x the floor, turn about",
                        "%.2fx" % ratio, ratio <= 1.2))

    calls = [(name, syscalls(results, name, 10000)) for name in ("suggestion", "taglib", "floor")]
    if any(value is not None for _, value in calls):
        out.append("System calls per file (strace -c -f, 10 000 files, start-up included): " + ", ".join(
            "%s %.1f" % (name, value) for name, value in calls if value is not None) + "\n")

    folder = medians(results, "folder-100000")
    if folder:
        search, walk = folder["folder_search"]["median"], folder["readdir_walk"]["median"]
        out.append("## Folder search of 100 000 files\n")
        fastest = folder["folder_search"]["min"] / folder["readdir_walk"]["min"]
        out.append("| folder search | readdir walk | ratio | ratio of the fastest runs | search per file |")
        out.append("|---:|---:|---:|---:|---:|")
        out.append("| %.3f s | %.3f s | %.2fx | %.2fx | %.2f us |\n"
                   % (search, walk, search / walk, fastest, search / 1e5 * 1e6))
        targets.append(("folder search of 100 000 files at most 1.5x the readdir walk",
                        "%.2fx" % (search / walk), search / walk <= 1.5))

    out.append("## Peak memory (GNU time, maximum resident set)\n")
    out.append("| run | peak |")
    out.append("|---|---:|")
    names = ["suggest-empty"] + ["suggest-%d" % n for n in SIZES] + [
        "taglib-10000", "floor-10000", "analyse-empty", "analyse-10000", "window", "window-every-other"]
    peaks = {name: peak_bytes(results, name) for name in names}
    for name in names:
        if peaks[name] is not None:
            out.append("| %s | %.2f MiB |" % (name, peaks[name] / MIB))
    out.append("")
    if peaks["analyse-empty"] is not None and peaks["analyse-10000"] is not None:
        growth = peaks["analyse-10000"] - peaks["analyse-empty"]
        targets.append(("analysis of 10 000 files within 2 MiB of an empty run",
                        "+%.2f MiB" % (growth / MIB), growth <= 2 * MIB))
    if peaks["suggest-empty"] is not None and peaks["suggest-10000"] is not None:
        # Not a target: the command keeps its list of rows, which grows with the files.
        growth = peaks["suggest-10000"] - peaks["suggest-empty"]
        out.append("sonikor-cli suggest over 10 000 files: +%.2f MiB over an empty run, its list of rows.\n"
                   % (growth / MIB))

    rows = load(results, "row-memory.json")
    if rows:
        out.append("File list: %d rows grew the resident set by %.1f MiB, %.0f bytes a row (sizeof(TFileRow) %d).\n"
                   % (rows["rows"], rows["rss_growth_bytes"] / MIB, rows["bytes_per_row"], rows["sizeof_row"]))

    for name, held in (("window.json", True), ("window-every-other.json", False)):
        window = load(results, name)
        if not window:
            continue
        out.append("## The window with %d rows, %s selected (offscreen)\n" % (
            window.get("rows", 0), "the first half" if window.get("pattern") == "half" else "every other row"))
        out.append("| step | rows before | time | model notifications |")
        out.append("|---|---:|---:|---|")
        for step in window["steps"]:
            out.append("| %s | %d | %.3f s | %s |" % (
                step["name"], step["rows_before"], step["seconds"],
                ", ".join("%s %d" % item for item in step["signals"].items()) or "none"))
            if step.get("command"):
                targets.append(("window command \"%s\"%s at most 0.2 s" % (
                    step["name"], "" if held else ", every other row selected"),
                                "%.3f s" % step["seconds"], step["seconds"] <= 0.2))
        out.append("")
        if held:
            out.append("Resident set: empty window %.1f MiB; after adding and suggesting 100 000 rows %.1f MiB "
                       "(high-water mark).\n" % (window["rss_empty_window_kib"] / 1024,
                                                  window["vm_hwm_after_suggestions_kib"] / 1024))
            first = window["vm_hwm_after_suggestions_kib"] * 1024
            targets.append(("peak memory of the window with 100 000 rows (after adding and suggesting) at most 100 MB",
                            "%.1f MB" % (first / 1e6), first <= 100e6))
            if peaks["window"] is not None:
                targets.append(("peak memory of the whole window benchmark (all steps) at most 100 MB",
                                "%.1f MB" % (peaks["window"] / 1e6), peaks["window"] <= 100e6))
        elif peaks["window-every-other"] is not None:
            targets.append(("peak memory of the window benchmark with every other row selected at most 100 MB",
                            "%.1f MB" % (peaks["window-every-other"] / 1e6), peaks["window-every-other"] <= 100e6))

    out.append("## Targets\n")
    out.append("| target | measured | |")
    out.append("|---|---:|---|")
    for name, value, ok in targets:
        out.append("| %s | %s | %s |" % (name, value, verdict(ok)))
    out.append("")

    with open(os.path.join(results, "summary.md"), "w") as summary:
        summary.write("\n".join(out))
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())

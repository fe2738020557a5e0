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
LARGE = "l10000"  # 10 000 files of a few hundred KiB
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


def turn_about(pairs, cache, first, first_label, second, second_label):
    """The sentence of one paired.py run: the two medians and the median of the pairs' ratios."""
    low, high = pairs["pair_ratio_quartiles"]
    return ("Turn about, %d pairs over 10 000 files%s: %s %.3f s, %s %.3f s (medians); the median of the pairs' "
            "ratios %.2fx (quartiles %.2fx and %.2fx).\n"
            % (pairs["runs"], ", %s cache" % cache if cache else "", first_label, pairs[first]["median"],
               second_label, pairs[second]["median"], pairs["pair_ratio_median"], low, high))


def verdict(ok):
    return "met" if ok else "**missed**"


def workers_table(out, results, loads, suffix, corpus):
    warm_jobs = medians(results, "jobs-warm" + suffix)
    cold_jobs = medians(results, "jobs-cold" + suffix)
    if not warm_jobs:
        return
    out.append("## The number of workers (%s, median of whole processes)\n" % corpus)
    out.append("| workers | warm | warm speed-up | cold | cold speed-up |")
    out.append("|---:|---:|---:|---:|---:|")
    for j in (1, 2, 4, 8, 16, 32, 64):
        name = "jobs-%d" % j
        w = warm_jobs[name]["median"]
        c = cold_jobs[name]["median"] if cold_jobs else float("nan")
        out.append("| %d | %.3f s | %.2fx | %.3f s | %.2fx |" % (
            j, w, warm_jobs["jobs-1"]["median"] / w, c,
            (cold_jobs["jobs-1"]["median"] / c) if cold_jobs else float("nan")))
    out.append("\nLoad average: warm %s; cold %s.\n" % (loads.get("jobs-warm" + suffix, "?"),
                                                     loads.get("jobs-cold" + suffix, "?")))


def main():
    results = sys.argv[1]
    out = []
    targets = []
    machine = open(os.path.join(results, "machine.txt")).read().strip()
    out.append("# Benchmark results\n")
    out.append("```\n%s\n```\n" % machine)

    loads = {}
    load_path = os.path.join(results, "load.txt")
    if os.path.exists(load_path):
        for line in open(load_path):
            name, _, value = line.partition(": ")
            loads[name] = value.strip()

    plot = {}
    for cache, prefix in (("warm", "suggest"), ("cold", "cold")):
        out.append("## Suggestion (parallel and --jobs 1), TagLib and the I/O floor: %s cache, median of whole "
                   "processes\n" % cache)
        out.append("| files | suggestion | --jobs 1 | TagLib | floor | TagLib / suggestion | TagLib / --jobs 1 "
                   "| --jobs 1 / floor | suggestion per file | fastest runs: TagLib / suggestion, --jobs 1 / floor "
                   "| load average |")
        out.append("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|")
        for n in SIZES + [LARGE]:
            runs = medians(results, "%s-%s" % (prefix, n))
            if not runs:
                continue
            files = 10000 if n == LARGE else n
            label = "10 000 of a few hundred KiB" if n == LARGE else "%d" % n
            p, q, t, f = (runs[k]["median"] for k in ("suggestion", "sequential", "taglib", "floor"))
            pm, qm, tm, fm = (runs[k]["min"] for k in ("suggestion", "sequential", "taglib", "floor"))
            out.append("| %s | %.3f s | %.3f s | %.3f s | %.3f s | %.2fx | %.2fx | %.2fx | %.1f us | %.2fx, %.2fx | %s |"
                       % (label, p, q, t, f, t / p, t / q, q / f, p / files * 1e6, tm / pm, qm / fm,
                          loads.get("%s-%s" % (prefix, n), "")))
            if n != LARGE:
                plot.setdefault(n, {})[cache] = (p, q, t, f)
            if n in (10000, LARGE):
                goal = 20 if cache == "warm" else 10 if n == 10000 else 8
                targets.append(("suggestion over %s files, %s cache, at least %dx faster than TagLib"
                                % (label, cache, goal), "%.2fx" % (t / p), t / p >= goal))
                if cache == "warm" and n == 10000:
                    targets.append(("--jobs 1 over 10 000 files at most 1.25x the one-open floor", "%.2fx" % (q / f),
                                    q / f <= 1.25))
        out.append("")
    with open(os.path.join(results, "times.dat"), "w") as data:
        data.write("# files, then warm: suggestion --jobs-1 taglib floor, then cold: the same (median seconds)\n")
        for n in sorted(plot):
            warm = plot[n].get("warm", (float("nan"),) * 4)
            cold = plot[n].get("cold", (float("nan"),) * 4)
            data.write("%d %s\n" % (n, " ".join("%.6f" % v for v in warm + cold)))

    for suffix, corpus in (("", "10 000 small files"), ("-large", "10 000 files of a few hundred KiB")):
        workers_table(out, results, loads, suffix, corpus)

    paired = load(results, "paired-10000.json")
    paired = load(results, "paired-10000.json")
    if paired:
        ratio = paired["pair_ratio_median"]
        out.append(turn_about(paired, None, "suggestion", "suggestion", "floor", "floor"))
        targets.append(("--jobs 1 over 10 000 files at most 1.25x the one-open floor, turn about",
                        "%.2fx" % ratio, ratio <= 1.25))

    for cache, name, corpus, goal in (("warm", "paired-taglib-10000.json", "small files", 20),
                                      ("warm", "paired-taglib-%s.json" % LARGE, "files of a few hundred KiB", 20),
                                      ("cold", "paired-taglib-cold-10000.json", "small files", 10),
                                      ("cold", "paired-taglib-cold-%s.json" % LARGE, "files of a few hundred KiB", 8)):
        pairs = load(results, name)
        if not pairs:
            continue
        ratio = pairs["pair_ratio_median"]
        out.append(turn_about(pairs, "%s, %s" % (cache, corpus), "taglib", "TagLib", "suggestion", "suggestion"))
        targets.append(("suggestion over 10 000 %s, %s cache, at least %dx faster than TagLib, turn about"
                        % (corpus, cache, goal), "%.2fx" % ratio, ratio >= goal))

    for name, cache in (("paired-parallel-floor-10000.json", "warm, small files"),
                        ("paired-parallel-floor-cold-10000.json", "cold, small files"),
                        ("paired-parallel-floor-cold-%s.json" % LARGE, "cold, files of a few hundred KiB")):
        floor_pairs = load(results, name)
        if floor_pairs:
            out.append(turn_about(floor_pairs, cache, "suggestion", "suggestion", "floor",
                                  "bare one-open readers of as many threads with a parallel walk (parallel_floor)"))

    dry = load(results, "paired-dry-run-100000.json")
    if dry:
        ratio = dry["pair_ratio_median"]
        out.append(turn_about(dry, None, "dry_run", "rename --dry-run", "suggestion", "suggest").replace(
            "10 000 files", "100 000 files"))
        targets.append(("rename --dry-run over 100 000 files at most 1.5x the suggestion, turn about",
                        "%.2fx" % ratio, ratio <= 1.5))

    calls = [(name, syscalls(results, name, 10000)) for name in ("suggestion", "sequential", "taglib", "floor")]
    if any(value is not None for _, value in calls):
        out.append("System calls per file (strace -c -f, 10 000 files, start-up included): " + ", ".join(
            "%s %.2f" % (name, value) for name, value in calls if value is not None) + "\n")
        sequential = dict(calls).get("sequential")
        if sequential is not None:
            targets.append(("system calls per file of suggest --jobs 1 over 10 000 files at most 4.5",
                            "%.2f" % sequential, sequential <= 4.5))

    folder = medians(results, "folder-100000")
    folder_cold = medians(results, "folder-cold-100000")
    if folder:
        out.append("## Folder search of 100 000 files (median)\n")
        out.append("| cache | folder search | one folder after another | readdir walk | one after another / walk "
                   "| fastest runs | parallel / walk |")
        out.append("|---|---:|---:|---:|---:|---:|---:|")
        for cache, runs in (("warm", folder), ("cold", folder_cold)):
            if not runs:
                continue
            search = runs["folder_search"]["median"]
            sequential = runs["folder_search_sequential"]["median"]
            walk = runs["readdir_walk"]["median"]
            fastest = runs["folder_search_sequential"]["min"] / runs["readdir_walk"]["min"]
            out.append("| %s | %.3f s | %.3f s | %.3f s | %.2fx | %.2fx | %.2fx |"
                       % (cache, search, sequential, walk, sequential / walk, fastest, search / walk))
            if cache == "warm":
                targets.append(("folder search of 100 000 files, one folder after another, at most 1.5x the readdir walk",
                                "%.2fx" % (sequential / walk), sequential / walk <= 1.5))
        out.append("")

    cold_100k = medians(results, "cold-100000")
    if folder_cold and cold_100k:
        share = folder_cold["folder_search_sequential"]["median"] / cold_100k["sequential"]["median"]
        out.append("Cold cache, 100 000 files: the search one folder after another is %.0f %% of the suggestion with "
                   "--jobs 1; the parallel search is %.0f %% of the parallel suggestion.\n"
                   % (share * 100, folder_cold["folder_search"]["median"] / cold_100k["suggestion"]["median"] * 100))

    out.append("## Peak memory (GNU time, maximum resident set)\n")
    out.append("| run | peak |")
    out.append("|---|---:|")
    names = ["suggest-empty"] + ["suggest-%d" % n for n in SIZES] + ["sequential-100000", "suggest-in-place-100000",
        "dry-run-100000", "rename-100000",
        "taglib-10000", "floor-10000", "analyse-empty", "analyse-10000", "window", "window-one-worker",
        "window-every-other"]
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

    if peaks["dry-run-100000"] is not None and peaks["rename-100000"] is not None:
        targets.append(("memory of rename --dry-run over 100 000 files no more than the real rename's",
                        "%.1f MiB against %.1f MiB" % (peaks["dry-run-100000"] / MIB, peaks["rename-100000"] / MIB),
                        peaks["dry-run-100000"] <= peaks["rename-100000"]))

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
        out.append("| step | rows before | time | longest pause between events | model notifications |")
        out.append("|---|---:|---:|---:|---|")
        for step in window["steps"]:
            out.append("| %s | %d | %.3f s | %.3f s | %s |" % (
                step["name"], step["rows_before"], step["seconds"], step.get("longest_pause", float("nan")),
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

    window = load(results, "window.json")
    single = load(results, "window-one-worker.json")
    if window and single:
        def suggest_step(data):
            # The median of the three runs over the corpus, with the longest pause of all three.
            runs = [step for step in data["steps"] if step["name"].startswith("Sugeruj nazwy") and
                    "work folder" not in step["name"]]
            times = sorted(step["seconds"] for step in runs)
            return {"seconds": times[len(times) // 2], "times": times,
                    "longest_pause": max(step["longest_pause"] for step in runs)}
        many, one = suggest_step(window), suggest_step(single)
        out.append("## \"Sugeruj nazwy\" in the window, 100 000 rows (median of three runs)\n")
        out.append("| workers | time | the three runs | longest pause between events | load average |")
        out.append("|---|---:|---|---:|---|")
        for label, figures, name in (("the program's default", many, "window"), ("1", one, "window-one-worker")):
            out.append("| %s | %.3f s | %s | %.3f s | %s |" % (
                label, figures["seconds"], ", ".join("%.3f s" % t for t in figures["times"]),
                figures["longest_pause"], loads.get(name, "")))
        out.append("")
        targets.append(("\"Sugeruj nazwy\" over 100 000 rows at least 4x faster than with one worker",
                        "%.2fx" % (one["seconds"] / many["seconds"]), one["seconds"] / many["seconds"] >= 4))
        targets.append(("\"Sugeruj nazwy\" over 100 000 rows at most 0.2 s warm (median of three runs)",
                        "%.3f s" % many["seconds"], many["seconds"] <= 0.2))
        targets.append(("longest pause between two handled events during \"Sugeruj nazwy\" at most 50 ms",
                        "%.0f ms" % (many["longest_pause"] * 1000), many["longest_pause"] <= 0.05))
    if peaks["suggest-100000"] is not None:
        targets.append(("peak memory of sonikor-cli suggest with 100 000 rows at most 100 MB",
                        "%.1f MB" % (peaks["suggest-100000"] / 1e6), peaks["suggest-100000"] <= 100e6))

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

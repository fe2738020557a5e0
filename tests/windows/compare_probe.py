#!/usr/bin/env python3
"""Compares the JSON lines of `sonikor-cli probe --json` of two builds, field by field, paths aside."""
import json
import sys


def load(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def main(linux_path, windows_path):
    linux, windows = load(linux_path), load(windows_path)
    if not linux:
        print("no probe output from the Linux build")
        return 1
    if len(linux) != len(windows):
        print(f"{len(linux)} lines from Linux, {len(windows)} from Windows")
        return 1
    differences = 0
    for number, (a, b) in enumerate(zip(linux, windows), 1):
        a.pop("Path", None)
        b.pop("Path", None)
        if a != b:
            differences += 1
            for key in sorted(set(a) | set(b)):
                if a.get(key) != b.get(key):
                    print(f"file {number}, {key}:\n  Linux:   {a.get(key)}\n  Windows: {b.get(key)}")
    print(f"probe: {len(linux)} files, {differences} differing")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

#!/usr/bin/env python3
"""Prints the table of one benchmark run (Google Benchmark JSON with repetitions): medians per
scene and camera, the ratio of every render path to the floor of the same run by CPU time and by
wall-clock time (on a busy machine the wall-clock ratios move much more), and the start-up times
per scene. Times are CPU time. Where the processor runs no AVX2 the run has no floor, and the
table gives times without ratios."""
import json
import statistics
import sys
from collections import defaultdict
from pathlib import Path

PATHS = ["shipped", "avx2", "sse2", "scalar", "reference"]
# The programs' order, as the build that scripts/bench.sh runs lists them.
with open(Path(__file__).resolve().parents[1] / "build/release/programs.json") as listed:
    SCENES = [program["name"] for program in json.load(listed)]
CAMERAS = ["start", "floor", "ceiling", "heading0", "wrapped"]


def ordered(names, preferred):
    """The names in the preferred order, any others after them: repetitions run interleaved."""
    return sorted(names, key=lambda n: (preferred.index(n) if n in preferred else len(preferred), n))


def main(path):
    with open(path) as f:
        run = json.load(f)
    times = {"cpu": defaultdict(list), "wall": defaultdict(list)}
    for b in run["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        times["cpu"][b["run_name"]].append(b["cpu_time"] * scale)
        times["wall"][b["run_name"]].append(b["real_time"] * scale)
    medians = {clock: {name: statistics.median(values) for name, values in by_name.items()}
               for clock, by_name in times.items()}
    median = medians["cpu"]
    reps = min((len(v) for v in times["cpu"].values()), default=0)

    context = run["context"]
    print(f"{context.get('host_name', '?')}: {context.get('num_cpus', '?')} CPUs at "
          f"{context.get('mhz_per_cpu', '?')} MHz, widest render path "
          f"{context.get('render_path', '?')}, medians of {reps} repetitions; load average "
          f"{' '.join(f'{x:.1f}' for x in context.get('load_avg', [])) or '?'}")
    print()
    scenes, cameras = [], []
    for name in median:
        parts = name.split("/")
        if parts[0] == "render":
            if parts[1] not in scenes:
                scenes.append(parts[1])
            if parts[2] not in cameras:
                cameras.append(parts[2])
    scenes, cameras = ordered(scenes, SCENES), ordered(cameras, CAMERAS)
    has_floor = any(n.endswith("/floor") for n in median)
    paths = [p for p in PATHS if any(n.endswith("/" + p) for n in median)]
    if has_floor:
        header = ["scene", "camera", "floor ns", "shipped ns", "shipped fps"] + \
                 [f"{p} ÷ floor, CPU / wall" for p in paths]
    else:
        header = ["scene", "camera", "shipped fps"] + [f"{p} ns" for p in paths]
    rows = []
    below_floor = []
    checked = 0
    for scene in scenes:
        for camera in cameras:
            key = f"render/{scene}/{camera}/"
            shipped = median.get(key + "shipped")
            row = [scene, camera]
            if not has_floor:
                row.append(f"{1e9 / shipped:,.0f}" if shipped else "-")
                row += [f"{median[key + p]:,.0f}" if key + p in median else "-" for p in paths]
                rows.append(row)
                continue
            if key + "floor" not in median:
                continue
            row.append(f"{median[key + 'floor']:,.0f}")
            row += [f"{shipped:,.0f}", f"{1e9 / shipped:,.0f}"] if shipped else ["-", "-"]
            for p in paths:
                if key + p not in median:
                    row.append("-")
                    continue
                cpu, wall = (medians[c][key + p] / medians[c][key + "floor"] for c in ("cpu", "wall"))
                row.append(f"{cpu:.2f} / {wall:.2f}")
                if p != "reference":
                    checked += 1
                    if cpu < 1:
                        below_floor.append((f"{scene} {camera} {p}", cpu))
            rows.append(row)
    if rows:
        print_table(header, rows, 2)
        print()
    # The floor is the frame's fetch work done the fastest way known: a path below it, beyond the
    # run's noise, means the floor no longer bounds anything and must be mended.
    if below_floor:
        worst = min(below_floor, key=lambda case: case[1])
        print(f"below the floor by CPU time: {len(below_floor)} of {checked} cases, the lowest "
              f"{worst[0]} at {worst[1]:.2f}")
        print()
    startup = [[scene, f"{median[f'startup/{scene}/sineTable'] / 1e3:.1f}",
                f"{median[f'startup/{scene}/textureFill'] / 1e3:.1f}",
                f"{(median[f'startup/{scene}/sineTable'] + median[f'startup/{scene}/textureFill']) / 1e3:.1f}"]
               for scene in ordered({n.split("/")[1] for n in median if n.startswith("startup/")}, SCENES)
               if f"startup/{scene}/sineTable" in median and f"startup/{scene}/textureFill" in median]
    if startup:
        print_table(["scene", "buildSineTable µs", "fillTextureBlock µs", "start-up µs"], startup, 1)


def print_table(header, rows, text_columns):
    """A Markdown table: the first text_columns columns left-aligned, the numbers right-aligned."""
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]

    def line(cells):
        return "| " + " | ".join(str(c).ljust(w) if i < text_columns else str(c).rjust(w)
                                 for i, (c, w) in enumerate(zip(cells, widths))) + " |"

    print(line(header))
    print("|" + "|".join("-" * (w + 2) if i < text_columns else "-" * (w + 1) + ":"
                         for i, w in enumerate(widths)) + "|")
    for r in rows:
        print(line(r))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: bench_table.py RESULTS.json", file=sys.stderr)
        sys.exit(2)
    main(sys.argv[1])

#!/usr/bin/env python3
"""Runs the built program on the generated class and shows how far the planted collusion stands out:

    check_class.py BUILD_DIR [--keep FOLDER]

Three studies of every pair, three-word chunks: (a) as the class is, (b) with the assignment
header given as a template, (c) leaving out the chunks of more than a quarter of the essays. For
each it prints the least similar planted pair, the most similar innocent one and their ratio; the
exit status is 1 when (b) or (c) keeps a ratio under 5, 2 when a run fails.
"""

import argparse
import csv
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_class  # noqa: E402

TARGET = 5.0

RUNS = [
    ("a", "as handed in", {}),
    ("b", "header given as template",
     {"templateFile1": "template.txt", "groupsFile": "groups.csv", "htmlReport": "html"}),
    ("c", "chunks of over 25% of essays left out", {"maxDocumentShare": "0.25"}),
]


def write_config(path, extra, files):
    lines = ["collusionMode=3", "gramsSize=3", "summaryFile=summary.csv", "dirVocabularies=voc",
             "dirReports=reports", "saveLogIn=log", "isToshowWarning=1"]
    if files is None:
        lines.append("folder1=submissions")
    else:
        # Before folders could be read: one entry per essay.
        lines += [f"file{n}=submissions/{name}" for n, name in enumerate(files, 1)]
    lines += [f"{key}={value}" for key, value in extra.items()]
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def run_study(program, folder, run, extra, files):
    work = os.path.join(folder, "run-" + run)
    for sub in ("voc", "reports", "log", "html"):
        os.makedirs(os.path.join(work, sub), exist_ok=True)
    for name in ("submissions", "template.txt"):
        link = os.path.join(work, name)
        if not os.path.lexists(link):
            os.symlink(os.path.join(folder, name), link)
    summary = os.path.join(work, "summary.csv")
    if os.path.exists(summary):
        os.remove(summary)
    write_config(os.path.join(work, "class.cfg"), extra, files)
    done = subprocess.run([program, "class.cfg"], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    rows = []
    if os.path.exists(summary):
        with open(summary, newline="", encoding="utf-8") as source:
            rows = list(csv.DictReader(source))
    return done, rows


def folder_of(document):
    """The student folder a summary names a document by: relative to folder1, or a fileN path."""
    if document.startswith("submissions/"):
        document = document[len("submissions/"):]
    return document.split("/")[0]


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def figures(rows, students, planted):
    similarity = {}
    containment = {}
    for row in rows:
        key = tuple(sorted((folder_of(row["document1"]), folder_of(row["document2"]))))
        similarity[key] = float(row["similarity"])
        # Appended only under the class keys: read when present.
        values = [number(row.get(name)) for name in ("containment1", "containment2")]
        values = [v for v in values if v is not None]
        if values:
            containment[key] = max(values)
    everyone = [tuple(sorted((a, b))) for i, a in enumerate(students) for b in students[i + 1:]]
    planted = set(planted)
    # A pair the summary leaves out shares nothing worth a row.
    lowest = min((similarity.get(p, 0.0), p) for p in planted)
    highest = max((similarity.get(p, 0.0), p) for p in everyone if p not in planted)
    return lowest, highest, containment


def planted_groups(planted):
    """The students the planted pairs join, each group as a set of folders."""
    groups = []
    for a, b in planted:
        joined = [g for g in groups if a in g or b in g]
        merged = {a, b}.union(*joined)
        groups = [g for g in groups if g not in joined] + [merged]
    return sorted(groups, key=sorted)


def check_groups(work, planted):
    """The groups file of a run holds exactly the planted groups; a message for each difference."""
    path = os.path.join(work, "groups.csv")
    if not os.path.exists(path):
        return ["no groups file"]
    found = {}
    with open(path, newline="", encoding="utf-8") as source:
        for row in csv.DictReader(source):
            found.setdefault(row["group"], set()).add(folder_of(row["document"]))
    got = sorted(found.values(), key=sorted)
    want = planted_groups(planted)
    return [] if got == want else [f"groups {[sorted(g) for g in got]}, planted {[sorted(g) for g in want]}"]


def short(pair):
    return " & ".join(name.split("_")[0] for name in pair)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir")
    parser.add_argument("--keep", help="write the class and the runs here instead of a temporary folder")
    args = parser.parse_args()
    program = os.path.abspath(os.path.join(args.build_dir, "collusion", "txcollusion"))
    if not os.access(program, os.X_OK):
        print(f"no program at {program}", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="txclass") as temporary:
        folder = os.path.abspath(args.keep) if args.keep else temporary
        os.makedirs(folder, exist_ok=True)
        students, planted = make_class.make_class(folder)
        files = None
        failed = False
        for run, title, extra in RUNS:
            done, rows = run_study(program, folder, run, extra, files)
            if not rows and files is None:
                # This build reads no folder: name the essays one by one.
                files = [f"{student}/essay.txt" for student in sorted(students)]
                print("folder1 gave no document: the essays are listed as file1..fileN")
                done, rows = run_study(program, folder, run, extra, files)
            if not rows:
                print(f"({run}) {title}: no summary (exit status {done.returncode})")
                sys.stderr.write(done.stderr.decode("utf-8", "replace"))
                return 2
            (low, low_pair), (high, high_pair), containment = figures(rows, students, planted)
            ratio = low / high if high > 0 else float("inf")
            mark = "" if run == "a" or ratio >= TARGET else f"   under the target {TARGET:g}"
            failed = failed or bool(mark)
            print(f"({run}) {title}: lowest planted {low:.4f} ({short(low_pair)}), "
                  f"highest innocent {high:.4f} ({short(high_pair)}), ratio {ratio:.2f}{mark}")
            if containment:
                pasted = tuple(sorted(planted[-1]))
                innocent = max((v for p, v in containment.items() if p not in set(planted)), default=0.0)
                print(f"    containment of the pasted pair {containment.get(pasted, 0.0):.4f}, "
                      f"highest of an innocent pair {innocent:.4f}")
                # The pasted body is wholly in the other: its side reads 1.00 to two places (only
                # the chunks across its own header's end are not).
                if run == "b" and containment.get(pasted, 0.0) < 0.99:
                    print("    the pasted essay's side should read 1.00")
                    failed = True
            if run == "b":
                problems = check_groups(os.path.join(folder, "run-" + run), planted)
                for problem in problems:
                    print(f"    {problem}")
                if not problems:
                    print(f"    groups: the {len(planted_groups(planted))} planted ones, no other")
                if not os.path.exists(os.path.join(folder, "run-b", "html", "index.html")):
                    problems.append("no index.html")
                    print("    no index.html")
                failed = failed or bool(problems)
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

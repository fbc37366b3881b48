#!/usr/bin/env python3
"""Checks that every plug-in method the wrappers call exists in the compiled classes exactly:
the class, a public static method of that name and its JNI signature, as `javap -s` reads them.

Usage: check_plugin_methods.py JAVAP CLASSES_DIR TABLE_PROGRAM
"""
import re
import subprocess
import sys


def declared_methods(javap, classes, class_name):
    """{(name, descriptor)} of the public static methods of a class; None when it is missing."""
    run = subprocess.run([javap, "-s", "-public", "-cp", classes, class_name],
                         capture_output=True, text=True)
    if run.returncode != 0:
        return None
    methods = set()
    pending = None
    for line in run.stdout.splitlines():
        line = line.strip()
        if line.startswith("descriptor:"):
            if pending is not None:
                methods.add((pending, line.split(":", 1)[1].strip()))
            pending = None
            continue
        match = re.match(r"public\s+(?:\w+\s+)*?static\s+.*?([\w$]+)\(", line)
        pending = match.group(1) if match else None
    return methods


def main():
    javap, classes, table = sys.argv[1:4]
    wanted = [line.split() for line in
              subprocess.run([table], capture_output=True, text=True, check=True).stdout.splitlines()]
    if not wanted:
        print("the wrappers' table of plug-in methods is empty")
        return 1
    found = {}
    problems = []
    for class_name, method, signature in wanted:
        if class_name not in found:
            found[class_name] = declared_methods(javap, classes, class_name)
        methods = found[class_name]
        if methods is None:
            problems.append(f"class {class_name} is missing")
        elif (method, signature) not in methods:
            same_name = sorted(d for n, d in methods if n == method)
            seen = f" (there is {method}{', '.join(same_name)})" if same_name else ""
            problems.append(f"{class_name} has no public static {method}{signature}{seen}")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{len(wanted)} plug-in methods found in {len(found)} classes")
    return 0


if __name__ == "__main__":
    sys.exit(main())

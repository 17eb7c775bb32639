#!/usr/bin/env python3
"""Checks that the includes between the folders of src/ follow the declared levels.

src/CMakeLists.txt lists the areas by level ("# Level N: ..." followed by the
add_subdirectory lines of that level); each folder's CMakeLists.txt declares
what its library links (kova_add_area(<name> DEPENDS ...)). Every
`#include "name.h"` in src/ is mapped to the folder that holds the header, and
the check fails, naming each offending include (file:line -> area), when

  - an area includes a folder its DEPENDS do not reach (directly or through
    what those link in turn);
  - a headless area includes a screens folder, controls or shell;
  - a screens folder includes the screens of an area that is not of a lower
    level than its own;
  - an area's DEPENDS name an area that its level does not allow (a headless
    area only headless areas of a lower level; a screens library, of the
    other screens, only those of an area of a lower level).

A screens folder stands at the level of its own area, so that two areas'
screens never build on each other both ways. A kit (listed under "# Kit:" in
src/CMakeLists.txt) is a screens library that links no other screens: any
area's screens may link it, whatever its area's level. --depends prints, for
each area, the DEPENDS its includes call for: the areas it includes directly.

Usage: checkincludes.py [--root DIR] [--depends]
"""

import argparse
import os
import re
import sys

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LEVEL_RE = re.compile(r'^\s*#\s*Level\s+(\d+)\b')
KIT_RE = re.compile(r'^\s*#\s*Kit:')
SUBDIR_RE = re.compile(r'^\s*add_subdirectory\(\s*([^\s)]+)\s*\)')
AREA_RE = re.compile(r'kova_add_area\(\s*([A-Za-z0-9_]+)(.*?)\)', re.S)
SCREEN_SIDE = ("controls", "shell")


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


KITS = set()


def read_levels(src):
    """Folder (relative to src/, e.g. "sales" or "sales/screens") -> level, in file order;
    the folders under "# Kit:" go to KITS."""
    levels = {}
    level = None
    kit = False
    with open(os.path.join(src, "CMakeLists.txt"), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = LEVEL_RE.match(line)
            if m:
                level = int(m.group(1))
                kit = False
                continue
            if KIT_RE.match(line):
                kit = True
                continue
            m = SUBDIR_RE.match(line)
            if m:
                folder = m.group(1).rstrip("/")
                if level is None:
                    sys.exit(f"src/CMakeLists.txt:{number}: {folder} stands before any '# Level N' comment")
                levels[folder] = level
                if kit:
                    KITS.add(folder)
    return levels


def read_areas(src):
    """Folder -> (library name, [declared DEPENDS])."""
    areas = {}
    for root, dirs, files in os.walk(src):
        dirs.sort()
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
            m = AREA_RE.search(strip_comments(f.read()))
        if not m:
            continue
        words = m.group(2).split()
        depends = []
        section = None
        for word in words:
            if word in ("DEPENDS", "LIBS"):
                section = word
            elif section == "DEPENDS":
                depends.append(word)
        folder = os.path.relpath(root, src).replace(os.sep, "/")
        areas[folder] = (m.group(1), depends)
    return areas


def is_screens(folder):
    return folder.endswith("/screens")


def folder_level(folder, levels):
    """A screens folder stands at its own area's level; a kit below every screens folder."""
    if folder in KITS:
        return 0
    if folder in levels and not is_screens(folder):
        return levels[folder]
    return levels.get(folder.rsplit("/", 1)[0] if is_screens(folder) else folder)


def scan_includes(src):
    """Header name -> folder, and [(folder, file, line, header)] for every quoted include."""
    headers = {}
    sources = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        folder = os.path.relpath(root, src).replace(os.sep, "/")
        for name in sorted(files):
            if name.endswith(".h"):
                headers.setdefault(name, folder)
            if name.endswith((".h", ".cpp")):
                sources.append((folder, os.path.join(root, name)))
    includes = []
    for folder, path in sources:
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE_RE.match(line)
                if m:
                    includes.append((folder, path, number, m.group(1)))
    return headers, includes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the checkout's root (default: the folder above scripts/)")
    parser.add_argument("--depends", action="store_true",
                        help="print the DEPENDS each area's includes call for, and stop")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    src = os.path.join(root, "src")

    levels = read_levels(src)
    areas = read_areas(src)
    by_name = {name: folder for folder, (name, _) in areas.items()}
    headers, includes = scan_includes(src)

    problems = []
    for folder in areas:
        if folder_level(folder, levels) is None:
            problems.append(f"src/{folder}: not listed under a level in src/CMakeLists.txt")
    for folder in levels:
        if folder not in areas:
            problems.append(f"src/CMakeLists.txt: {folder} has no kova_add_area")

    # What each folder includes directly, with the places that do it.
    uses = {folder: {} for folder in areas}
    for folder, path, number, header in includes:
        target = headers.get(header)
        if target is None or target == folder or folder not in areas or target not in areas:
            continue  # a system, generated or own header
        uses[folder].setdefault(target, []).append((os.path.relpath(path, root), number))

    if args.depends:
        for folder in sorted(areas, key=lambda a: (is_screens(a), folder_level(a, levels) or 0, a)):
            wanted = sorted(uses[folder], key=lambda a: (folder_level(a, levels) or 0, a))
            names = " ".join(areas[t][0] for t in wanted)
            print(f"{areas[folder][0]}: {names}")
        return 0

    def reach(folder, seen=None):
        seen = set() if seen is None else seen
        for name in areas[folder][1]:
            dep = by_name.get(name)
            if dep is not None and dep not in seen:
                seen.add(dep)
                reach(dep, seen)
        return seen

    for folder, (name, depends) in sorted(areas.items()):
        level = folder_level(folder, levels)
        if level is None:
            continue
        for dep_name in depends:
            dep = by_name.get(dep_name)
            if dep is None:
                problems.append(f"src/{folder}/CMakeLists.txt: DEPENDS {dep_name}, which no folder builds")
                continue
            dep_level = folder_level(dep, levels)
            if dep_level is None:
                continue
            if not is_screens(folder) and folder not in SCREEN_SIDE and (
                    is_screens(dep) or dep in SCREEN_SIDE):
                problems.append(f"src/{folder}/CMakeLists.txt: DEPENDS {dep_name}: a headless area links no screens, controls or shell")
            elif not is_screens(folder) and not is_screens(dep) and dep_level >= level:
                problems.append(f"src/{folder}/CMakeLists.txt: DEPENDS {dep_name} (level {dep_level}) from level {level}")
            elif is_screens(folder) and is_screens(dep) and dep != folder and dep_level >= level:
                problems.append(f"src/{folder}/CMakeLists.txt: DEPENDS {dep_name}: screens of level {dep_level}, not below {level}")

        reachable = reach(folder)
        for target, places in sorted(uses[folder].items()):
            target_level = folder_level(target, levels)
            reason = None
            if not is_screens(folder) and folder not in SCREEN_SIDE and (
                    is_screens(target) or target in SCREEN_SIDE):
                reason = "a headless area includes the screen side"
            elif is_screens(folder) and is_screens(target) and target_level is not None and level is not None \
                    and target_level >= level:
                reason = f"screens of level {target_level}, not below {level}"
            elif target not in reachable:
                reason = f"not in the DEPENDS of {name}"
            if reason:
                for path, number in places:
                    problems.append(f"{path}:{number} -> {target}: {reason}")

    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) or DEPENDS outside the declared levels", file=sys.stderr)
        return 1
    print(f"{len(includes)} includes in {len(areas)} areas follow the declared levels")
    return 0


if __name__ == "__main__":
    sys.exit(main())

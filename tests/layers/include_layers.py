#!/usr/bin/python3
"""include_layers.py — the folders of src/ are layers; every `#include "..."` must respect them.

    include_layers.py SRC_DIR

Each folder of SRC_DIR is one node. A folder may include its own headers and those of the
folders its rule below names; anything else is reported as the file and line of the
include, and the two folders. The rules, bottom first:

  platform                the interface: platform.h, the message numbers; includes nothing
  platform/common         what several backends share; the interface only
  platform/common/posix   the POSIX part of it
  backends                platform/headless, sdl, wayland, web, win32, xhack: the interface,
                          platform/common and its POSIX part, and themselves; no other backend
  core                    frame < shell < raster < space < sprite < particles < image < input
                          < controls < show: the interface, platform/common (never its POSIX
                          part), and the core folders below it; never a backend
  renderer, idle          the renderer's command line (the core, and the headless backend it
                          drives); the idle watcher (the POSIX part, and the Wayland saver's
                          output rules it starts the saver with)
  main                    the entry points and the binding files: anything

A folder missing from the table is an error too, and so is any cycle among the folders
(the rules forbid one; the check holds should the table ever allow one). Includes that
name no file under SRC_DIR (system and generated headers) are not edges. Exit code 0 when
every include keeps the rules, 1 otherwise.
"""
import os
import re
import sys

CORE = ["frame", "shell", "raster", "space", "sprite", "particles", "image", "input", "controls", "show"]
BACKENDS = ["platform/headless", "platform/sdl", "platform/wayland", "platform/web", "platform/win32",
            "platform/xhack"]
INTERFACE = ["platform", "platform/common"]
POSIX = "platform/common/posix"
PROGRAMS = ["renderer", "idle", "main"]


def rules():
    allowed = {"platform": set(), "platform/common": {"platform"}, POSIX: set(INTERFACE)}
    for backend in BACKENDS:
        allowed[backend] = set(INTERFACE) | {POSIX}
    for rank, module in enumerate(CORE):
        allowed[module] = set(INTERFACE) | set(CORE[:rank])
    allowed["renderer"] = set(INTERFACE) | set(CORE) | {"platform/headless"}
    allowed["idle"] = set(INTERFACE) | {POSIX, "platform/wayland"}
    allowed["main"] = set(allowed) | set(PROGRAMS)
    return allowed


def why(source, target):
    if source in BACKENDS:
        return "a backend includes only platform/, platform/common (and its posix part) and itself"
    if source in CORE and (target in BACKENDS or target == POSIX):
        return "the core includes no backend"
    if source in CORE and target in CORE:
        return "a lower layer includes a higher one"
    if target in PROGRAMS:
        return "only the entry points include a program's folder"
    return "not among the folders %s may include" % source


INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def edges(src):
    """(source folder, target folder, file, line number, include text) for every include
    between two folders."""
    found = []
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h", ".inc", ".c")):
                continue
            path = os.path.join(folder, name)
            source = os.path.relpath(folder, src)
            with open(path, errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    for candidate in (os.path.join(src, included), os.path.join(folder, included)):
                        if os.path.isfile(candidate):
                            target = os.path.relpath(os.path.dirname(candidate), src)
                            if target != source:
                                found.append((source, target, os.path.relpath(path, src), number, included))
                            break
    return found


def cycle(graph):
    """One cycle of the folder graph as a list of folders (first == last), or None."""
    state = {}

    def visit(node, path):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path)
                if found:
                    return found
        state[node] = "done"
        path.pop()
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        sys.exit("usage: include_layers.py SRC_DIR")
    src = sys.argv[1]
    allowed = rules()
    problems = []
    folders = sorted({os.path.relpath(d, src) for d, _, names in os.walk(src)
                      if any(n.endswith((".cpp", ".h", ".inc", ".c")) for n in names)})
    for folder in folders:
        if folder not in allowed:
            problems.append("src/%s: a folder with no place among the layers (tests/layers/include_layers.py)" % folder)
    all_edges = edges(src)
    graph = {}
    for source, target, path, number, included in all_edges:
        graph.setdefault(source, {}).setdefault(target, (path, number, included))
        if source in allowed and target not in allowed[source]:
            problems.append('src/%s:%d: #include "%s": %s -> %s: %s'
                            % (path, number, included, source, target, why(source, target)))
    loop = cycle(graph)
    if loop:
        for source, target in zip(loop, loop[1:]):
            path, number, included = graph[source][target]
            problems.append('src/%s:%d: #include "%s": %s -> %s: one edge of the cycle %s'
                            % (path, number, included, source, target, " -> ".join(loop)))
    for problem in problems:
        print(problem)
    if problems:
        print("include_layers: %d include(s) break the folders' layers" % len(problems))
        return 1
    print("include_layers: %d includes between %d folders keep the layers" % (len(all_edges), len(folders)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

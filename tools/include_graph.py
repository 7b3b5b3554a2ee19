#!/usr/bin/env python3
"""include_graph.py - finds include cycles among the headers of a source folder.

    tools/include_graph.py [--modules] [folder ...]     (default folder: game)

Reads the quoted includes ("x.h") of every header in the folders and prints each cycle
it finds, one per line as a -> b -> a, and the number found; exits 1 when there is any.
A header that needs another only by name takes a forward declaration instead, so
headers never include each other round.

With --modules a module is a header and its .cpp together, so that the list shows which
modules lean on each other through their sources as well. Those loops are allowed (the
game object and its modes call each other); the list is for reading, and the exit
status stays 0.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return [os.path.basename(name) for name in INCLUDE.findall(f.read())]


def graph_of(folders, modules):
    files = {}
    for folder in folders:
        for name in sorted(os.listdir(folder)):
            if name.endswith(".h") or (modules and name.endswith(".cpp")):
                files[name] = os.path.join(folder, name)
    headers = {name for name in files if name.endswith(".h")}
    graph = {}
    for name, path in files.items():
        node = os.path.splitext(name)[0] if modules else name
        targets = graph.setdefault(node, set())
        for inc in read_includes(path):
            if inc in headers:
                target = os.path.splitext(inc)[0] if modules else inc
                if target != node:
                    targets.add(target)
    return graph


def strong_components(graph):
    """Tarjan's algorithm, iterative so deep chains cannot hit the recursion limit."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for root in sorted(graph):
        if root in index:
            continue
        work = [(root, iter(sorted(graph[root])))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def one_cycle(graph, component):
    """A shortest way round from the component's first member back to itself."""
    members = set(component)
    start = component[0]
    previous = {start: None}
    queue = [start]
    for node in queue:
        for child in sorted(graph[node]):
            if child == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if child in members and child not in previous:
                previous[child] = node
                queue.append(child)
    return component + [start]


def main(argv):
    modules = "--modules" in argv
    folders = [a for a in argv if not a.startswith("--")] or ["game"]
    for folder in folders:
        if not os.path.isdir(folder):
            print(f"include_graph: no folder {folder}", file=sys.stderr)
            return 2
    graph = graph_of(folders, modules)
    components = strong_components(graph)
    for component in components:
        line = " -> ".join(one_cycle(graph, component))
        if len(component) > 2:
            line += f"   (all of: {' '.join(component)})"
        print(line)
    what = "module" if modules else "header"
    print(f"{len(components)} {what} cycle{'s' if len(components) != 1 else ''} in {' '.join(folders)}")
    return 1 if components and not modules else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

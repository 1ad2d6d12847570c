"""The folder graph: which folder's files include which folder's, and the cycles in it.

The Core's includes of the leaf headers it gathers are drawn apart and close no cycle: a leaf
reaches nothing in core/, so the loop exists only in the folder names, not in the code.
"""
from collections import defaultdict


class FolderGraph:
    def __init__(self):
        self.edges = defaultdict(dict)  # node → {node: the first Include seen between them}
        self.leaves = defaultdict(dict)  # core's node → {node: Include} for gathered leaves

    def add(self, here, there, include, leaf):
        if here == there:
            return
        table = self.leaves if leaf else self.edges
        table[here].setdefault(there, include)

    def nodes(self):
        found = set(self.edges) | set(self.leaves)
        for table in (self.edges, self.leaves):
            for targets in table.values():
                found |= set(targets)
        return found

    def lines(self, order):
        """One line per node: node -> the folders it includes (leaves the Core gathers apart)."""
        rank = {node: number for number, node in enumerate(order)}
        key = lambda n: (rank.get(n, len(rank)), n)
        nodes = sorted((n for n in self.nodes() if n in self.edges or n in self.leaves), key=key)
        width = max((len(n) for n in nodes), default=0)
        out = []
        for node in nodes:
            targets = " ".join(sorted(self.edges.get(node, {}), key=key)) or "(nothing)"
            line = f"  {node:<{width}} -> {targets}"
            if self.leaves.get(node):
                line += "; leaf headers of " + " ".join(sorted(self.leaves[node], key=key))
            out.append(line)
        return out

    def cycles(self, order):
        """For each set of folders that reach each other: the shortest cycle through its highest
        folder, and the other folders of the set."""
        rank = {node: number for number, node in enumerate(order)}
        key = lambda n: (rank.get(n, len(rank)), n)
        found = []
        for component in self._components():
            if len(component) < 2:
                continue
            top = min(component, key=key)
            cycle = self._shortest_cycle(top, component)
            found.append((cycle, sorted(component - set(cycle), key=key)))
        return sorted(found, key=lambda c: key(c[0][0]))

    def witness(self, here, there):
        return self.edges[here][there]

    def _shortest_cycle(self, start, component):
        came = {start: None}
        frontier = [start]
        while frontier:
            following = []
            for node in frontier:
                for target in sorted(self.edges.get(node, {})):
                    if target == start:
                        path = [node]
                        while came[path[-1]] is not None:
                            path.append(came[path[-1]])
                        return list(reversed(path)) + [start]
                    if target in component and target not in came:
                        came[target] = node
                        following.append(target)
            frontier = following
        return []

    def _components(self):
        # Tarjan's strongly connected components, without recursion.
        index, low, on_stack, stack, out = {}, {}, set(), [], []
        counter = 0
        for root in sorted(self.nodes()):
            if root in index:
                continue
            work = [(root, iter(sorted(self.edges.get(root, {}))))]
            index[root] = low[root] = counter
            counter += 1
            stack.append(root)
            on_stack.add(root)
            while work:
                node, targets = work[-1]
                advanced = False
                for target in targets:
                    if target not in index:
                        index[target] = low[target] = counter
                        counter += 1
                        stack.append(target)
                        on_stack.add(target)
                        work.append((target, iter(sorted(self.edges.get(target, {})))))
                        advanced = True
                        break
                    if target in on_stack:
                        low[node] = min(low[node], index[target])
                if advanced:
                    continue
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    component = set()
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        component.add(member)
                        if member == node:
                            break
                    out.append(component)
        return out

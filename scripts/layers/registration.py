"""Checks that the composition root registers every folder once, bottom-up, and that the kinds
src/README.md lists are the kinds the code declares.

Every folder that adds commands, steps or checks has `<folder>/registration.hpp` declaring
`register_<folder>(runtime::Registry&)`; `app/registration.cpp`'s `register_all` calls each of
them once, in the order of the layers, `register_app` last. A kind is a struct of a seam header
with a `using Entry`; the README's table of kinds names each of them, and nothing else.
"""
import os
import re

ROOT_FILE = os.path.join("src", "app", "registration.cpp")
CALL = re.compile(r"^\s*(?:(\w+)::)?register_(\w+)\(registry\);", re.M)
KIND = re.compile(r"struct (\w+) \{\s*using Entry = ", re.M)
TABLE_KIND = re.compile(r"`(\w+::\w+)`")


def registering_folders(root):
    src = os.path.join(root, "src")
    if not os.path.isdir(src):
        return []
    return sorted(name for name in os.listdir(src)
                  if name != "app" and os.path.isfile(os.path.join(src, name, "registration.hpp")))


def order_faults(root, layers):
    path = os.path.join(root, ROOT_FILE)
    if not os.path.exists(path) and not registering_folders(root):
        return []
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        return [f"{ROOT_FILE}: {e.strerror}"]
    body = text[text.find("void register_all("):]
    body = body[:body.find("\n}\n")]
    calls = [(ns or "app", name) for ns, name in CALL.findall(body)]
    lines = []
    seen = set()
    last = None
    for ns, name in calls:
        if ns != name:
            lines.append(f"{ROOT_FILE}: register_all calls {ns}::register_{name}, not a folder's"
                         f" own register_{ns}")
            continue
        if name in seen:
            lines.append(f"{ROOT_FILE}: register_all calls {name}::register_{name} twice")
        seen.add(name)
        rank = layers.rank(name)
        if rank is None:
            lines.append(f"{ROOT_FILE}: {name}/ is listed in no layer of src/README.md")
        elif last is not None and rank < last[1]:
            lines.append(f"{ROOT_FILE}: register_all calls {name}::register_{name} after"
                         f" {last[0]}::register_{last[0]}, of a layer above it")
        if rank is not None:
            last = (name, rank)
    for folder in registering_folders(root):
        if folder not in seen:
            lines.append(f"src/{folder}/registration.hpp: register_{folder} is not called from"
                         f" {ROOT_FILE}")
    if "app" not in seen:
        lines.append(f"{ROOT_FILE}: register_all does not call register_app")
    return lines


def declared_kinds(root):
    kinds = {}
    src = os.path.join(root, "src")
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith(".hpp"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                text = re.sub(r"//[^\n]*", "", f.read())
            namespace = os.path.relpath(path, src).split(os.sep)[0]
            for kind in KIND.findall(text):
                kinds[f"{namespace}::{kind}"] = os.path.relpath(path, root)
    return kinds


def table_faults(root):
    readme = os.path.join(root, "src", "README.md")
    if not os.path.exists(readme):
        return []
    with open(readme, encoding="utf-8") as f:
        rows = [line for line in f if line.startswith("| `")]
    listed = {kind for row in rows for kind in TABLE_KIND.findall(row.split("|")[1])}
    declared = declared_kinds(root)
    lines = [f"{path}: the kind {kind} is missing from src/README.md's table of kinds"
             for kind, path in sorted(declared.items()) if kind not in listed]
    lines += [f"src/README.md: the table of kinds names {kind}, which no header declares"
              for kind in sorted(listed - set(declared))]
    return lines


def check(root, layers):
    """A line for each fault of the registration list and the table of kinds."""
    return order_faults(root, layers) + table_faults(root)

#!/usr/bin/env python3
"""Holds every source folder to the "May include" line of its README.

Each folder's README.md says which other folders its files may include ("May include core/ and engine/.",
"May include every other folder.", "May include nothing of the game ..."). This script reads those lines and
fails, naming file and line, on any #include "<folder>/..." that its folder does not allow.

Usage: tools/check_layers.py [ROOT]   (default: the repository this script lives in)
"""
import pathlib
import re
import sys

FOLDERS = ["numbers", "engine", "platform", "services", "core", "tables", "ui", "audio", "analytics", "floor",
           "rewards", "screens", "tutorial", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def allowed_folders(readme: pathlib.Path, folder: str) -> set[str]:
    text = readme.read_text(encoding="utf-8") if readme.exists() else ""
    m = re.search(r"May include (.*?)(?:;|\.(?:\s|$)|$)", text, re.S)
    if not m:
        raise SystemExit(f"{readme}: no 'May include' line")
    said = m.group(1).strip()
    if said.startswith("every other folder"):
        return set(FOLDERS) - {folder}
    if said.startswith("nothing"):
        return set()
    return {f for f in re.findall(r"\b([a-z]+)/", said) if f in FOLDERS}


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    violations = []
    checked = 0
    for folder in FOLDERS:
        base = root / folder
        if not base.is_dir():
            continue
        allowed = allowed_folders(base / "README.md", folder)
        for path in sorted(base.rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            checked += 1
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                if target in FOLDERS and target != folder and target not in allowed:
                    rel = path.relative_to(root)
                    violations.append(f"{rel}:{number}: includes {target}/, which {folder}/README.md does not allow")
    for v in violations:
        print(v)
    print(f"layers: {checked} files checked, {len(violations)} includes across a layer")
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that no source under src/ includes a header of a layer above its
own. The layers, bottom to top, are the folders under src/ in LAYERS; a
header is found by its file name. Prints every upward include and exits 1
when there is one."""
import os
import re
import sys

LAYERS = ['core', 'shell', 'db', 'export', 'session', 'link', 'planning', 'panels', 'interface', 'race',
          'practice', 'corrections', 'standings', 'launch', 'workspace', 'app']


def main(root):
    src = os.path.join(root, 'src')
    rank = {name: i for i, name in enumerate(LAYERS)}
    where = {}
    files = []
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith(('.h', '.cpp')):
                path = os.path.join(folder, name)
                where.setdefault(name, []).append(path)
                files.append(path)
    layer = lambda path: os.path.relpath(path, src).split(os.sep)[0]
    unknown = sorted({layer(p) for p in files} - set(LAYERS))
    if unknown:
        print('folders under src/ in no layer:', ', '.join(unknown))
        return 1
    upward = []
    for path in files:
        with open(path, encoding='utf-8') as f:
            text = f.read()
        for header in re.findall(r'#include "([^"]+)"', text):
            for target in where.get(os.path.basename(header), []):
                if rank[layer(target)] > rank[layer(path)]:
                    upward.append(f'{os.path.relpath(path, root)} includes {os.path.relpath(target, root)}')
    for line in upward:
        print(line)
    print(f'{len(files)} sources, {len(upward)} upward includes')
    return 1 if upward else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')))

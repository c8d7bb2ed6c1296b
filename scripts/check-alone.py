#!/usr/bin/env python3
"""Checks that every source of the tree compiles on its own, from its own
includes: the unity batches of the regular builds (cmake/Unity.cmake) hand a
source the headers that the sources before it in its batch included, so a
source that forgot an include still builds there.

Reads the compile commands of a build configured without batches (its
build.ninja only) and runs each source's own command through the compiler's
syntax check, in parallel. Prints each source that fails with the compiler's
errors and exits 1 when there is one.

The build folder is configured with the precompiled headers (cmake/Pch.cmake),
as a build by hand compiles each source: the standard library's, Qt's and
GoogleTest's common headers then come from them. A source that forgot one of
the program's own headers, or a library header outside the precompiled ones,
still fails. The three precompiled headers are built first (their targets
alone). ./test.sh configures the folder under Clang (configure_alone_build in
scripts/deps.sh), whose precompiled headers keep their templates' instances:
a check then costs a second or two, where GCC instantiates them again for
every source. A folder configured without them (-DVELKOR_PCH=OFF) checks each
source against nothing but its own includes, at several times the cost.

With --built BUILD, the sources that a build already made with the
precompiled headers compiled on their own (a source compiled by itself, or the
first of its unity batch, with nothing before it) are not checked again:
./test.sh names its sanitizer build, which leaves about two thirds to check.

A source that includes its own moc output ("Name.moc") has it made first,
as the build would (its target's automoc step, run alone).

    check-alone.py BUILD_DIR [-j JOBS] [--built BUILD] [SOURCE...]
"""
import argparse
import json
import os
import re
import resource
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor


def syntax_command(entry):
    """The entry's compile command, checking the syntax only: no object
    file, no dependency file."""
    args = entry['arguments'] if 'arguments' in entry else shlex.split(entry['command'])
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ('-o', '-MF', '-MT', '-MQ'):
            skip = True
            continue
        if a in ('-c', '-MD', '-MMD'):
            continue
        out.append(a)
    return out + ['-fsyntax-only']


def make_own_mocs(build, config, jobs):
    """Runs the automoc step of each target with a source that includes its
    own moc output, without the rest of the build (its libraries)."""
    infos = set()
    for _, _, cmd, path in jobs:
        with open(path, errors='replace') as f:
            if not re.search(r'^\s*#\s*include\s*"[^"]*\.moc"', f.read(), re.M):
                continue
        for a in cmd:
            m = re.fullmatch(r'-I(.*)/([^/]+)_autogen/include', a)
            if m:
                infos.add(os.path.join(m.group(1), 'CMakeFiles', m.group(2) + '_autogen.dir', 'AutogenInfo.json'))
    for info in sorted(infos):
        subprocess.run(['cmake', '-E', 'cmake_autogen', info, config], cwd=os.path.dirname(os.path.dirname(
            os.path.dirname(info))), check=True, stdout=subprocess.DEVNULL)


def compiled_alone(build, root):
    """The tree's sources that the build made in BUILD compiled on their own,
    with its precompiled headers: each source compiled by itself, and the
    first source of each unity batch, which has nothing before it but the
    precompiled header. Only the objects the build made count."""
    cache = open(os.path.join(build, 'CMakeCache.txt')).read()
    if 'VELKOR_PCH:BOOL=OFF' in cache:
        return set()
    with open(os.path.join(build, 'compile_commands.json')) as f:
        entries = json.load(f)
    done = set()
    for e in entries:
        args = e['arguments'] if 'arguments' in e else shlex.split(e['command'])
        if '-o' not in args:
            continue
        obj = os.path.join(e['directory'], args[args.index('-o') + 1])
        if not os.path.exists(obj):
            continue
        path = os.path.realpath(os.path.join(e['directory'], e['file']))
        if re.search(r'/Unity/unity_[^/]*\.(cxx|cpp)$', path):
            with open(path, errors='replace') as u:
                first = re.search(r'^\s*#\s*include\s*"([^"]+)"', u.read(), re.M)
            if not first:
                continue
            path = os.path.realpath(os.path.join(os.path.dirname(path), first.group(1)))
        if path.startswith(root + os.sep) and not path.startswith(build + os.sep):
            done.add(os.path.relpath(path, root))
    return done


def build_precompiled_headers(build):
    """Builds the precompiled headers the sources' commands include (the
    targets that make them, nothing else)."""
    targets = ['velkor_pch_core', 'velkor_pch_widgets', 'velkor_pch_tests']
    subprocess.run(['cmake', '--build', build, '--target'] + targets, check=True, stdout=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('build', help='build folder configured with -DVELKOR_UNITY=OFF')
    parser.add_argument('-j', '--jobs', type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument('--built', metavar='BUILD', help='a build folder already built with the precompiled '
                        'headers: the sources it compiled on their own (alone, or first in their unity batch) '
                        'are not checked again')
    parser.add_argument('sources', nargs='*', help='only these sources (paths from the top of the tree)')
    opts = parser.parse_intermixed_args()

    root = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    build = os.path.realpath(opts.build)
    with open(os.path.join(build, 'compile_commands.json')) as f:
        entries = json.load(f)
    cache = open(os.path.join(build, 'CMakeCache.txt')).read()
    if 'VELKOR_UNITY:BOOL=ON' in cache:
        print(f'{build} is configured with VELKOR_UNITY=ON: its sources do not compile alone there')
        return 2

    # The tree's own sources; the build's generated ones (the moc's) are left out.
    jobs = []
    for e in entries:
        path = os.path.realpath(os.path.join(e['directory'], e['file']))
        if path.startswith(build + os.sep) or not path.startswith(root + os.sep):
            continue
        name = os.path.relpath(path, root)
        if opts.sources and name not in opts.sources:
            continue
        jobs.append((name, e['directory'], syntax_command(e), path))
    jobs.sort()
    if not jobs:
        print(f'no sources in {build}/compile_commands.json')
        return 2
    proven = 0
    if opts.built:
        done = compiled_alone(os.path.realpath(opts.built), root)
        proven = sum(1 for j in jobs if j[0] in done)
        jobs = [j for j in jobs if j[0] not in done]
        if not jobs:
            print(f'all {proven} sources compiled on their own in {opts.built}')
            return 0

    config = re.search(r'^CMAKE_BUILD_TYPE:\w+=(.*)$', cache, re.M)
    make_own_mocs(build, config.group(1) if config else '', jobs)
    if 'VELKOR_PCH:BOOL=OFF' not in cache:
        build_precompiled_headers(build)

    def check(job):
        name, directory, cmd, _ = job
        r = subprocess.run(cmd, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return name, r.returncode, r.stdout

    start = time.monotonic()
    failed = []
    with ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        for name, code, output in pool.map(check, jobs):
            if code != 0:
                failed.append(name)
                print(f'--- {name} does not compile on its own:', flush=True)
                print(output, flush=True)
    took = time.monotonic() - start
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    took = f'{took:.0f} s, {used.ru_utime + used.ru_stime:.0f} s of CPU'
    if proven:
        took += f'; {proven} more compiled on their own in {opts.built}'
    if failed:
        print(f'{len(failed)} of {len(jobs)} sources do not compile on their own ({took}):')
        for name in failed:
            print('  ' + name)
        return 1
    print(f'all {len(jobs)} sources compile on their own ({took})')
    return 0


if __name__ == '__main__':
    sys.exit(main())

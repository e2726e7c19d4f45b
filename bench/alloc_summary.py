#!/usr/bin/env python3
"""Groups the allocations a benchmark traced (MINER_ALLOC_TRACE=FILE, see
AllocationCounter.h) by their callers in the program.

    MINER_ALLOC_TRACE=/tmp/trace build/bench/bench_GameBench --benchmark_filter=BM_FrameAllocations
    bench/alloc_summary.py /tmp/trace build/bench/bench_GameBench [DEPTH] [PATTERN]

Prints each group's count and its first DEPTH callers (default 3) outside
the standard library; with PATTERN, only allocations whose stack matches it
(a regular expression), each group with its whole stack. Allocations of the
frames the benchmark marked as loading ("== frame loading", written after
each frame of BM_FrameAllocations) are left out, as the benchmark counts
them apart.
"""
import collections
import re
import subprocess
import sys


def main():
    trace, binary = sys.argv[1], sys.argv[2]
    depth = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    pattern = re.compile(sys.argv[4]) if len(sys.argv) > 4 else None
    name = binary.split('/')[-1]
    blocks = []
    frame_start = 0  # the first allocation of the frame not yet marked
    for line in open(trace, errors='replace'):
        if line.startswith('== frame'):
            if 'loading' in line:
                del blocks[frame_start:]
            frame_start = len(blocks)
        elif line.startswith('== alloc'):
            blocks.append([])
        elif blocks:
            m = re.match(r'(.*?)\((.*?)\)\[(0x[0-9a-f]+)\]', line.strip())
            if m:
                blocks[-1].append((m.group(1), m.group(2)))
    offsets = sorted({s[1:] for b in blocks for lib, s in b if lib.endswith(name) and s.startswith('+')})
    out = subprocess.run(['addr2line', '-f', '-C', '-e', binary] + offsets, capture_output=True,
                         text=True).stdout.splitlines() if offsets else []
    where = {o: (out[2 * i], out[2 * i + 1].split('/')[-1]) for i, o in enumerate(offsets)}
    groups = collections.Counter()
    for b in blocks:
        frames = [where.get(s[1:], (s, lib)) if lib.endswith(name) and s.startswith('+')
                  else (s, lib.split('/')[-1]) for lib, s in b[2:]]  # past the counter itself
        if not any('engine::' in f or 'Routine' in f for f, _ in frames):
            continue  # the benchmark library's own
        if pattern:
            text = '\n'.join(f'    {f[:160]} @{l}' for f, l in frames)
            if pattern.search(text):
                groups[text] += 1
            continue
        own = [f"{f.split('(')[0]} @{l}" for f, l in frames
               if not re.match(r'(void )?(std::|__gnu|nlohmann|_Z|decltype)', f) and 'libstdc' not in l]
        groups[' <- '.join(own[:depth])] += 1
    print('allocations:', sum(groups.values()))
    for key, count in groups.most_common():
        print(count, key, sep='\n' if pattern else ' ')


if __name__ == '__main__':
    main()

"""What a batch takes from the process: threads (a cap on what may be asked,
never more than the CPUs, none left once idle, the same bits for any count)
and memory (a result too large says so; chunks hold their chunk alone, and
a finished batch gives back what it took)."""

import os
import subprocess
import sys
import textwrap
import tracemalloc

import numpy as np
import pytest

import kestrum
import marlux
from conftest import same_bits

DAY = np.arange("2026-06-21T00:00", "2026-06-22T00:00", 20, dtype="datetime64[m]")


def _run_python(*parts):
    code = "".join(textwrap.dedent(part) for part in parts)
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=dict(os.environ),
                          timeout=240)


# What a thread count may be.

@pytest.mark.parametrize("threads", [0, kestrum.MAX_THREADS + 1, 10**6])
def test_threads_beyond_the_cap_are_refused(threads):
    assert kestrum.MAX_THREADS == marlux.MAX_THREADS == 4096
    with pytest.raises(ValueError, match="4096"):
        kestrum.sun_position(43.61, 3.88, 1.0, DAY, threads=threads)
    with pytest.raises(ValueError, match="4096"):
        marlux.spectrum(43.61, 3.88, 1.0, DAY, threads=threads)


# The process's threads: the pool runs a batch on at most the CPUs, and its
# workers end once idle, taking their stacks with them.

_STATUS = """
    import os, threading, time
    import numpy as np, kestrum, marlux
    def status(name):
        for line in open("/proc/self/status"):
            if line.startswith(name + ":"):
                return int(line.split()[1])
    def settled(before):
        for _ in range(400):
            if status("Threads") <= before:
                break
            time.sleep(0.025)
        return status("Threads")
    def watched(call):
        peak, running = [0], threading.Event()
        running.set()
        def watch():
            while running.is_set():
                peak[0] = max(peak[0], status("Threads") - 1)   # less the watcher
                time.sleep(0.0005)
        watcher = threading.Thread(target=watch)
        watcher.start()
        result = call()
        running.clear()
        watcher.join()
        return peak[0], result
    cpus = len(os.sched_getaffinity(0))
"""


def test_no_more_threads_than_cpus_and_none_left_when_idle():
    """A batch asking for 4096 threads runs on at most the CPUs; once idle
    the workers end, and the address space is back to what it was (the C
    library keeps at most 40 MB of ended threads' stacks for reuse, and an
    arena, 64 MB of address space, for a thread that allocated; what the
    bound catches is a pool that keeps its threads: gigabytes of stacks)."""
    run = _run_python(_STATUS, """
        minutes = np.arange("2026-01-01T00:00", "2030-01-01T00:00", dtype="datetime64[m]")[:2_000_000]
        kestrum.sun_position(43.6, 3.9, 1.0, minutes[:10], threads=1)
        watched(lambda: time.sleep(0.01))   # the watcher's own thread and heap, once
        before, size = status("Threads"), status("VmSize")
        for call in (lambda: kestrum.sun_position(43.6, 3.9, 1.0, minutes, threads=4096),
                     lambda: marlux.spectrum(43.6, 3.9, 1.0, minutes[:40_000], tracking="single-axis",
                                             threads=4096)):
            peak, result = watched(call)
            del result
            print(peak - before <= cpus - 1, settled(before) <= before, status("VmSize") - size < 256 << 10)
    """)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["True"] * 6, run.stdout


def test_threads_are_shared_and_a_refused_thread_is_not_a_failure():
    """Batches share one pool (a second batch starts no threads beside those
    of the first), and where the system refuses threads (an address-space
    limit) the batch still completes on those it got, with the same bits."""
    run = _run_python(_STATUS, """
        import resource
        hours = np.arange("2026-01-01", "2027-01-01", dtype="datetime64[m]")[:400_000]
        alone = kestrum.sun_position(43.61, 3.88, 1.0, hours, threads=1)
        before = status("Threads")
        peak = max(watched(lambda: kestrum.sun_position(43.61, 3.88, 1.0, hours, threads=8))[0]
                   for _ in range(2))
        print("pool", peak - before <= min(8, cpus) - 1)
        settled(before)
        size = status("VmSize") << 10
        resource.setrlimit(resource.RLIMIT_AS, (size + (40 << 20), resource.RLIM_INFINITY))
        many = kestrum.sun_position(43.61, 3.88, 1.0, hours, threads=390)
        print("same", all(np.array_equal(np.asarray(getattr(alone, f)).view(np.uint8),
                                         np.asarray(getattr(many, f)).view(np.uint8)) for f in alone._fields))
    """)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["pool", "True", "same", "True"]


# Memory: a batch too large says how large; a chunked one holds its chunk.

def test_a_result_too_large_for_memory_says_so_with_its_size():
    big = np.zeros(10**7)
    with pytest.raises(MemoryError, match=r"shape \(10000000, 10000000, 10000000\).*bytes.*sun_position_chunks"):
        kestrum.sun_position(big[:, None, None], big[None, :, None], 1.0,
                             np.zeros((1, 1, 10**7), "datetime64[s]"))
    with pytest.raises(MemoryError, match=r"TB .*spectrum_chunks"):
        marlux.spectrum(np.zeros((10**5, 1)), np.zeros(10**5), 1.0, "2026-06-21T12:00")
    # Inputs that really do not broadcast are still told apart.
    with pytest.raises(ValueError, match="do not broadcast"):
        kestrum.sun_position(np.zeros(3), np.zeros(4), 1.0, "2026-06-21T12:00")


_HOURS = np.array([f"2026-06-21T{h:02d}:{m:02d}" for h in range(24) for m in range(0, 60, 15)] * 42)[:4000]

# (what, the chunked call of 4000 x 4000 elements whose instants the time layer
# converts, the same call for whole rows of the grid)
CHUNKED = [
    ("aware instants, an offset per row",
     lambda rows, **k: kestrum.sun_position_chunks(45.0, 3.0, np.linspace(-11.5, 11.5, 4000)[rows, None],
                                                   np.char.add(_HOURS, "Z")[None, :], **k),
     lambda rows: kestrum.sun_position(45.0, 3.0, np.linspace(-11.5, 11.5, 4000)[rows, None],
                                       np.char.add(_HOURS, "Z")[None, :])),
    ("offsets beyond 12 hours per row",
     lambda rows, **k: kestrum.sun_position_chunks(45.0, 170.0, np.linspace(12.5, 14.0, 4000)[rows, None],
                                                   _HOURS.astype("datetime64[m]")[None, :], **k),
     lambda rows: kestrum.sun_position(45.0, 170.0, np.linspace(12.5, 14.0, 4000)[rows, None],
                                       _HOURS.astype("datetime64[m]")[None, :])),
    ("a zone's wall clock, spectra",
     lambda rows, **k: marlux.spectrum_chunks(np.linspace(36.0, 43.0, 4000)[rows, None], -3.7, "Europe/Madrid",
                                              _HOURS.astype("datetime64[m]")[None, :], **k),
     lambda rows: marlux.spectrum(np.linspace(36.0, 43.0, 4000)[rows, None], -3.7, "Europe/Madrid",
                                  _HOURS.astype("datetime64[m]")[None, :])),
]


@pytest.mark.parametrize("chunked, whole", [c[1:] for c in CHUNKED], ids=[c[0] for c in CHUNKED])
def test_chunks_of_instants_the_time_layer_converts_hold_their_chunk(chunked, whole):
    """16 M elements whose instants must be converted (an aware instant, or
    a clock the libraries cannot take as it is): the chunks convert their own
    elements, never the whole broadcast, and give that batch's results."""
    tracemalloc.start()
    try:
        taken = []
        for _, (index, part) in zip(range(3), chunked(slice(None), chunk_elements=8000)):
            taken.append((index, {field: getattr(part, field).copy() for field in ("zenith", "azimuth", "status")}))
            del part
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    assert peak < 40e6, peak
    expected = whole(slice(0, 6))
    assert [index for index, _ in taken] == [(slice(0, 2),), (slice(2, 4),), (slice(4, 6),)]
    for index, part in taken:
        for field, values in part.items():
            assert same_bits(values, getattr(expected, field)[index]), (index, field)

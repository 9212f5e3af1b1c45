// The process's worker threads, shared by every batch loop of a front end.
//
// run_on_threads(threads, task) calls task() on several threads at once (the
// caller's thread is one of them) and returns when every call has returned.
// The count is what was asked for, but never more than the machine can run
// at once (the CPUs this process may use): asking for more gives the same
// work on fewer threads. Work is handed out by the task itself (an atomic
// counter of blocks, say), so which thread computes which element never
// changes a result.
//
// Threads are started when a batch needs them and end on their own after a
// short idle time, so a process that has finished its batches holds none of
// them (nor their stacks). Where the system refuses another thread (a limit
// on processes or address space), the batch runs on those it has, at worst
// on the caller's thread alone. Two callers at once take turns.
//
// A process made by fork() inherits the pool's bookkeeping but not its
// threads; the pool notices the new process id and starts afresh.
#pragma once

#include <functional>

namespace products {

// The most threads a caller may ask one batch for (the front ends reject a
// larger count); the pool itself never runs more than machine_threads().
inline constexpr int max_batch_threads = 4096;

// The threads this process can run at once: the CPUs it may use, at least 1.
int machine_threads();

// How long an idle worker waits for the next batch before it ends.
inline constexpr int worker_idle_milliseconds = 200;

void run_on_threads(int threads, const std::function<void()>& task);

}  // namespace products

#pragma once

// Independent tasks run side by side, each in a worker process of its own
// (a copy of the tool made by fork), at most `jobs` at a time. Processes,
// not threads: the player core keeps its state in globals (it is written
// for a real-mode DOS build, with no heap and no thread-local storage) and
// the emulated PC it runs on is reached through one current machine, so a
// presentation played headless owns the whole process while it plays. A
// lock around the play would leave nothing to share out: playing is some
// nine tenths of a gallery's work.
//
// What a task writes on the error output is kept, and handed on with the
// task's result in the tasks' order, so the caller shows the same lines in
// the same order as a run of one task after another. With `jobs` 1 the
// tasks run in this process, in turn, their error output kept the same way.

#include <cstddef>
#include <functional>
#include <string>

namespace author {

struct TaskOutput {
    std::string result;    // what the task returned
    std::string messages;  // what it wrote on the error output
};

// Does task `task` and returns its result (in a worker: the worker's only
// way back, besides the files it writes).
using TaskWork = std::function<std::string(std::size_t task)>;
// Takes task `task`'s output, in order; false stops: no later task is
// taken, and the workers still running are ended.
using TaskTaker = std::function<bool(std::size_t task, const TaskOutput& output)>;

// Runs tasks 0 to count - 1. False, with `error` saying why, when a worker
// could not be started or ended without returning (a crash); the tasks
// before it have been taken.
bool runTasksInOrder(std::size_t count, unsigned jobs, const TaskWork& work, const TaskTaker& take,
                     std::string& error);

}  // namespace author

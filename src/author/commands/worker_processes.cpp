#include "author/commands/worker_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "common/termination.h"

namespace author {

namespace {

// Tasks started ahead of the first one not yet taken, for each job: enough
// that one slow task does not leave the others idle for long, few enough
// that the outputs waiting behind it stay small.
constexpr std::size_t kTasksAheadPerJob = 4;

// A task's error output goes to an anonymous file in memory, not a pipe:
// a pipe could fill while the task waits its turn to be taken.
int openMessagesFile(std::string& error) {
    const int file = memfd_create("textshow-task-messages", MFD_CLOEXEC);
    if (file < 0) {
        error = std::string("cannot keep a task's messages: ") + std::strerror(errno);
    }
    return file;
}

std::string readWhole(int file) {
    std::string text;
    lseek(file, 0, SEEK_SET);
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(file, buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            return text;
        }
    }
}

void writeWhole(int file, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = write(file, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;  // the parent is gone, or has given up on this task
        }
        done += static_cast<std::size_t>(count);
    }
}

// Runs `work` with the error output sent to `messages` for the call.
std::string withMessagesTo(int messages, const TaskWork& work, std::size_t task) {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(messages, STDERR_FILENO);
    std::string result = work(task);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    return result;
}

bool runHere(std::size_t count, const TaskWork& work, const TaskTaker& take, std::string& error) {
    for (std::size_t task = 0; task < count; ++task) {
        const int messages = openMessagesFile(error);
        if (messages < 0) {
            return false;
        }
        TaskOutput output;
        output.result = withMessagesTo(messages, work, task);
        output.messages = readWhole(messages);
        close(messages);
        if (!take(task, output)) {
            break;
        }
    }
    return true;
}

struct Worker {
    std::size_t task = 0;
    pid_t process = -1;
    int resultPipe = -1;
    int messages = -1;
    TaskOutput output;
    bool finished = false;
    std::string failure;  // why it ended without its result
};

// Starts `task` in a worker; false with `error` when no worker can be made.
bool startWorker(std::size_t task, const TaskWork& work, Worker& worker, std::string& error) {
    worker.task = task;
    worker.messages = openMessagesFile(error);
    int result[2] = {-1, -1};
    if (worker.messages < 0 || pipe2(result, O_CLOEXEC) != 0) {
        error = error.empty() ? std::string("cannot start a worker: ") + std::strerror(errno) : error;
        return false;
    }
    // Nothing buffered is to be written twice, once by each copy.
    std::fflush(nullptr);
    int failure = 0;
    worker.process = common::forkChild(failure);
    if (worker.process == 0) {
        close(result[0]);
        dup2(worker.messages, STDERR_FILENO);
        const std::string returned = work(task);
        std::fflush(stderr);
        writeWhole(result[1], returned);
        _exit(0);
    }
    close(result[1]);
    if (worker.process < 0) {
        close(result[0]);
        error = std::string("cannot start a worker: ") + std::strerror(failure);
        return false;
    }
    worker.resultPipe = result[0];
    return true;
}

// Reads what the worker has sent; at its end, waits for it and keeps its
// messages.
void readFromWorker(Worker& worker) {
    char buffer[4096];
    const ssize_t count = read(worker.resultPipe, buffer, sizeof buffer);
    if (count > 0) {
        worker.output.result.append(buffer, static_cast<std::size_t>(count));
        return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    close(worker.resultPipe);
    worker.resultPipe = -1;
    const int status = common::waitForChild(worker.process);
    worker.process = -1;
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        worker.failure = status >= 0 && WIFSIGNALED(status)
                             ? std::string("a worker ended by a signal (") + strsignal(WTERMSIG(status)) + ")"
                             : std::string("a worker ended without finishing its task");
    }
    worker.output.messages = readWhole(worker.messages);
    close(worker.messages);
    worker.messages = -1;
    worker.finished = true;
}

void endWorker(Worker& worker) {
    if (worker.process > 0) {
        kill(worker.process, SIGTERM);
        common::waitForChild(worker.process);
    }
    for (const int file : {worker.resultPipe, worker.messages}) {
        if (file >= 0) {
            close(file);
        }
    }
}

// Waits until a running worker has something to say, and reads it.
void serveWorkers(std::deque<Worker>& workers) {
    std::vector<pollfd> waiting;
    std::vector<Worker*> owners;
    for (Worker& worker : workers) {
        if (!worker.finished) {
            waiting.push_back(pollfd{worker.resultPipe, POLLIN, 0});
            owners.push_back(&worker);
        }
    }
    if (waiting.empty() || poll(waiting.data(), waiting.size(), -1) <= 0) {
        return;
    }
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (waiting[i].revents != 0) {
            readFromWorker(*owners[i]);
        }
    }
}

}  // namespace

bool runTasksInOrder(std::size_t count, unsigned jobs, const TaskWork& work, const TaskTaker& take,
                     std::string& error) {
    if (jobs <= 1) {
        return runHere(count, work, take, error);
    }
    // The tasks started and not yet taken, in order.
    std::deque<Worker> workers;
    std::size_t started = 0;
    bool ok = true;
    bool stopped = false;
    while (!stopped && (started < count || !workers.empty())) {
        std::size_t running = 0;
        for (const Worker& worker : workers) {
            running += worker.finished ? 0 : 1;
        }
        while (started < count && running < jobs && workers.size() < kTasksAheadPerJob * jobs) {
            workers.emplace_back();
            if (!startWorker(started, work, workers.back(), error)) {
                endWorker(workers.back());
                workers.pop_back();
                ok = false;
                stopped = true;
                break;
            }
            ++started;
            ++running;
        }
        while (!stopped && !workers.empty() && workers.front().finished) {
            const Worker& first = workers.front();
            if (!first.failure.empty()) {
                error = first.failure;
                ok = false;
                stopped = true;
            } else if (!take(first.task, first.output)) {
                stopped = true;
            }
            workers.pop_front();
        }
        if (!stopped && !workers.empty()) {
            serveWorkers(workers);
        }
    }
    for (Worker& worker : workers) {
        endWorker(worker);
    }
    return ok;
}

}  // namespace author

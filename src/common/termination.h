#pragma once

// A program ended by INT, TERM or HUP leaves nothing behind: the temporary
// files and folders it registered are removed, the children it started are
// ended (each asked with TERM, then killed if it has not gone within two
// seconds), and it exits with 128 + the signal's number. The signals are
// taken by a thread of their own (sigwait), so the cleaning runs as ordinary
// code while the rest of the program is left where it was.
//
// Children also never outlive the program, even a SIGKILL of it: they are
// started with the kernel's parent-death signal, TERM (see startChild).

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace common {

// Starts the watcher. Call it first thing in main, before any thread is
// made: the signals are blocked in the calling thread and so in every
// thread made after it.
void endCleanlyOnSignals();

// What the watcher removes when a signal ends the program. Registering is
// cheap; a path no longer there is skipped.
void registerTemporary(const std::string& path);
void unregisterTemporary(const std::string& path);

// Runs `arguments` (no shell between) as a child that the kernel kills when
// this program ends, and that a signal ending the program ends first.
// Returns its process id, or -1 with `failure` set to the errno of why not.
pid_t startChild(const std::vector<std::string>& arguments, int& failure);
// A copy of this program as a child (fork without exec), for work that
// must not share the program's process-wide state, under the same rules
// as startChild's: the kernel kills it when this program ends, a signal
// ending the program ends it first, and the ending signals end it at once
// (it has no watcher of its own: what it writes into a registered folder,
// the parent removes). Returns 0 in the child, which must leave by _exit
// (the parent's objects are not its to clean up); in the parent its
// process id, or -1 with `failure` set.
pid_t forkChild(int& failure);
// Waits for a child started so; its wait status, or -1 with errno set.
int waitForChild(pid_t child);

// Removes what a program killed outright (SIGKILL, a power cut) left in
// `folder`: entries named `prefix` then "<pid>." and more, whose process is
// gone. Each folder and prefix is looked at once in a run.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::string& prefix);

// The same for the atomic writer's files, "<name>.tmp.<pid>.<n>" (and
// ffmpeg's, with an extension after): each folder is looked at once in a
// run, however many files are written into it (a render's thousands of
// frames).
void removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace common

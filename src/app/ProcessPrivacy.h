#pragma once

#include <QString>

// Keeps the passwords this process holds in its memory: no core file is
// written when it crashes, and other processes of the same user (a debugger
// attached with gdb -p, a reader of /proc/<pid>/mem) cannot read it, since
// the process is not dumpable. Called first thing in main(). Returns what
// could not be done, empty when all was.
QString keepMemoryPrivate();

// Whether keepMemoryPrivate makes the process undumpable in this build: not
// under AddressSanitizer, whose leak check stops the process's threads with
// ptrace at exit and cannot once the process is undumpable.
bool undumpableInThisBuild();

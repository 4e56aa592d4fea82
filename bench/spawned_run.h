#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <QtGlobal>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// A program run as a child: how long it took and its own peak memory.
struct SpawnedRun {
    double seconds = 0;
    double peakMiB = 0;
};

// The kernel starts a child's peak at the peak of the process that spawned it, so the peak is the
// program's own only when that process is the smaller.
inline SpawnedRun spawned(const QStringList& arguments) {
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        qFatal("Can't run %s", argv[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s failed", argv[0]);
    return {double(timer.nsecsElapsed()) / 1e9, double(usage.ru_maxrss) / 1024.0};
}

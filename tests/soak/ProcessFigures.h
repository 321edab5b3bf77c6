#pragma once
// What the soak run reads about its own process from /proc: resident memory, open file
// descriptors and threads. Linux only; each value is -1 when /proc cannot be read.

#include <QDir>
#include <QFile>
#include <QStringList>

#include <malloc.h>
#include <unistd.h>

namespace td::soak {

// Resident set size in bytes.
inline long long ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields[1].toLongLong() * sysconf(_SC_PAGESIZE);
}

// Bytes the C allocator has handed out and not had back, over all its arenas: the memory in use,
// apart from what the allocator keeps free or the system has not taken back.
inline long long HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// Open file descriptors, not counting the one used to list them.
inline int OpenDescriptors()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    if (!fds.exists())
        return -1;
    return static_cast<int>(fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size()) - 1;
}

// What each open descriptor refers to (a path, "socket:[...]", "anon_inode:[eventfd]"), sorted,
// so that a count that differs can be told apart.
inline QStringList DescriptorTargets()
{
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        // The listing's own descriptor is gone by now.
        if (!target.isEmpty())
            targets << target;
    }
    targets.sort();
    return targets;
}

inline int Threads()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    if (!tasks.exists())
        return -1;
    return static_cast<int>(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The names of the threads, as the kernel knows them, sorted.
inline QStringList ThreadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
    names.sort();
    return names;
}

// Threads of libmpv's worker pool ("mpv/worker").
inline int PoolWorkers()
{
    return static_cast<int>(ThreadNames().count(QStringLiteral("mpv/worker")));
}

// Threads other than libmpv's worker pool.
inline int ThreadsOutsidePool()
{
    return Threads() - PoolWorkers();
}

}  // namespace td::soak

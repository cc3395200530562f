// The hashing workers: a queue under one lock, a condition the workers wait on, and an
// eventfd that tells the poll loop results are in.
#include "server_hash_pool.h"
#include "server_store.h"

#include <sodium.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lobbysrv {

namespace {
// Hashes and checks passwords on worker threads, so that the poll loop does not stall on them.
// HashPoolSubmit copies a job into waiting and wakes a worker; Work runs it with the lock
// released, puts it in done and writes to wakeFd, and HashPoolTake collects it. The lock guards
// waiting, done and stopping while workers run. Each copy of a password is wiped once it has been
// passed on or used.
void RunJob(HashJob* job) {
    if (job->create) {
        job->ok = HashPassword(job->password, &job->hash) == 1;
    } else {
        job->ok = PasswordMatchesHash(job->hash, job->password) == 1;
        job->hash.clear();
    }
    sodium_memzero(job->password, sizeof job->password);
}

void Work(HashPool* pool) {
    for (;;) {
        HashJob job;
        {
            std::unique_lock<std::mutex> held(pool->lock);
            pool->wake.wait(held, [pool] { return pool->stopping || !pool->waiting.empty(); });
            // Tested before the queue is touched, so workers leave at once even if jobs are
            // waiting.
            if (pool->stopping) return;
            job = pool->waiting.front();
            // Wiped before the pop, which would release the memory without clearing it.
            sodium_memzero(pool->waiting.front().password, sizeof job.password);
            pool->waiting.pop_front();
        }
        RunJob(&job);
        {
            std::lock_guard<std::mutex> held(pool->lock);
            pool->done.push_back(job);
        }
        // Written after the result is in done, so a woken loop finds it there.
        uint64_t one = 1;
        while (write(pool->wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
}
} // namespace

int HashPoolStart(HashPool* pool, unsigned workers, std::string* error) {
    pool->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (pool->wakeFd < 0) {
        *error = strerror(errno);
        return 0;
    }
    pool->stopping = false;
    for (unsigned i = 0; i < workers; ++i)
        pool->workers.emplace_back(Work, pool);
    return 1;
}

bool HashPoolRunning(const HashPool* pool) {
    return !pool->workers.empty();
}

void HashPoolSubmit(HashPool* pool, HashJob* job) {
    {
        std::lock_guard<std::mutex> held(pool->lock);
        pool->waiting.push_back(*job);
    }
    sodium_memzero(job->password, sizeof job->password);
    pool->wake.notify_one();
}

void HashPoolTake(HashPool* pool, std::vector<HashJob>* out) {
    uint64_t count;
    // Reset before done is emptied: a result arriving in between makes wakeFd readable again,
    // while the reverse order could swallow its signal.
    while (read(pool->wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> held(pool->lock);
    out->insert(out->end(), pool->done.begin(), pool->done.end());
    pool->done.clear();
}

void HashPoolStop(HashPool* pool) {
    {
        std::lock_guard<std::mutex> held(pool->lock);
        pool->stopping = true;
        for (HashJob& job : pool->waiting)
            sodium_memzero(job.password, sizeof job.password);
        pool->waiting.clear();
    }
    pool->wake.notify_all();
    for (std::thread& t : pool->workers)
        t.join();
    pool->workers.clear();
    pool->done.clear();
    // Closed only after the joins, as a worker finishing its job still writes to it.
    if (pool->wakeFd >= 0) close(pool->wakeFd);
    pool->wakeFd = -1;
}

} // namespace lobbysrv

// The password hashes, off the poll loop: a few worker threads take login checks and account
// creations in the order they are given and hand the results back. The loop polls wakeFd,
// which is readable while results wait to be taken.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lobbysrv {

struct HashJob {
    uint64_t session = 0;   // the serial of the session that asked
    std::string name;       // the account name, for the loop
    bool create = false;    // make a new account's hash; else check the stored one
    std::string hash;       // the stored hash to check, or the hash made
    char password[17] = {}; // cleared once hashed
    bool ok = false;        // the password matched, or its hash was made
};

struct HashPool {
    std::vector<std::thread> workers;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<HashJob> waiting;
    std::vector<HashJob> done;
    bool stopping = false;
    int wakeFd = -1;
};

// Starts the workers; 0 with the reason in error.
int HashPoolStart(HashPool* pool, unsigned workers, std::string* error);
bool HashPoolRunning(const HashPool* pool);
// Queues a job; its password is cleared here once copied.
void HashPoolSubmit(HashPool* pool, HashJob* job);
// Moves the finished jobs to out, oldest first.
void HashPoolTake(HashPool* pool, std::vector<HashJob>* out);
// Ends the workers once their current job is done; queued jobs are dropped.
void HashPoolStop(HashPool* pool);

} // namespace lobbysrv

// A fixed set of database connections shared by the server's threads: a thread leases one,
// uses it alone and hands it back; when all are out, the next thread waits for one.
//
// Leasing takes no mutex while a connection is free: each thread first tries a slot of its
// own choosing and then the others, claiming one with an atomic flag.  A thread blocked on a
// mutex costs a wake-up far dearer than the query it waits to run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace server {

template <class Connection>
class ConnectionPool {
    struct Slot {
        std::atomic<bool> leased = false;
        std::unique_ptr<Connection> connection;
    };

public:
    // A connection held by one thread until the lease ends.  The held pointer may be reset
    // or replaced (a slot to reconnect later, or a fresh connection).
    class Lease {
    public:
        Lease(ConnectionPool& pool, Slot& slot) : pool(&pool), slot(&slot) {}
        Lease(Lease&& other) noexcept
            : pool(std::exchange(other.pool, nullptr)), slot(std::exchange(other.slot, nullptr)) {}
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (pool) pool->Release(*slot);
        }

        std::unique_ptr<Connection>& Get() { return slot->connection; }
        Connection* operator->() { return slot->connection.get(); }

    private:
        ConnectionPool* pool;
        Slot* slot;
    };

    // Adds a connection, or a null slot for one to be opened on first use.  All are added
    // before the first lease.
    void Add(std::unique_ptr<Connection> connection) {
        slots.emplace_back().connection = std::move(connection);
    }

    Lease Acquire() {
        // Each thread starts at a slot of its own, so threads seldom contend for one.
        thread_local const std::size_t home = nextHome++;
        for (;;) {
            for (std::size_t k = 0; k < slots.size(); ++k) {
                Slot& slot = slots[(home + k) % slots.size()];
                if (!slot.leased.load() && !slot.leased.exchange(true)) return Lease(*this, slot);
            }
            std::unique_lock lock(mutex);
            ++waiters;
            available.wait(lock, [&] { return AnyFree(); });
            --waiters;
        }
    }

    // For the metrics: the connections, and those leased now (a glance, not a lease).
    std::size_t Size() const { return slots.size(); }
    std::size_t InUse() const {
        std::size_t leased = 0;
        for (const Slot& slot : slots) leased += slot.leased.load(std::memory_order_relaxed) ? 1 : 0;
        return leased;
    }

private:
    bool AnyFree() const {
        for (const Slot& slot : slots) {
            if (!slot.leased.load()) return true;
        }
        return false;
    }

    void Release(Slot& slot) {
        slot.leased.store(false);
        if (waiters.load() > 0) {
            std::lock_guard lock(mutex);
            available.notify_one();
        }
    }

    static inline std::atomic<std::size_t> nextHome = 0;

    std::deque<Slot> slots;  // a deque: slots never move
    std::mutex mutex;
    std::condition_variable available;
    std::atomic<int> waiters = 0;
};

}  // namespace server

// A fixed set of database connections shared by the server's threads: a thread leases one,
// uses it alone and hands it back; when all are out, the next thread waits for one.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace server {

template <class Connection>
class ConnectionPool {
public:
    // A connection held by one thread until the lease ends.  The held pointer may be reset
    // or replaced (a slot to reconnect later, or a fresh connection).
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool(&pool), connection(std::move(connection)) {}
        Lease(Lease&& other) noexcept
            : pool(std::exchange(other.pool, nullptr)), connection(std::move(other.connection)) {}
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (pool) pool->Release(std::move(connection));
        }

        std::unique_ptr<Connection>& Get() { return connection; }
        Connection* operator->() { return connection.get(); }

    private:
        ConnectionPool* pool;
        std::unique_ptr<Connection> connection;
    };

    // Adds a connection, or a null slot for one to be opened on first use.
    void Add(std::unique_ptr<Connection> connection) { idle.push_back(std::move(connection)); }

    Lease Acquire() {
        std::unique_lock lock(mutex);
        available.wait(lock, [&] { return !idle.empty(); });
        auto connection = std::move(idle.back());
        idle.pop_back();
        return Lease(*this, std::move(connection));
    }

private:
    void Release(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard lock(mutex);
            idle.push_back(std::move(connection));
        }
        available.notify_one();
    }

    std::mutex mutex;
    std::condition_variable available;
    std::vector<std::unique_ptr<Connection>> idle;
};

}  // namespace server

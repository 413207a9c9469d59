// routine: timed routines as C++20 coroutines, and the scheduler that resumes them.
//
//   engine::Routine OpenMesh() {
//       co_await engine::WaitSeconds{1.0f};   // game time (slowed by the time scale)
//       mesh->SetActive(true);
//       co_await engine::NextFrame{};
//   }
//   StartRoutine(OpenMesh());
//
// StartRoutine runs the body at once up to its first suspension. Later resumes happen at the
// frame's routine stage, never in the frame stage that suspended (a zero wait still waits for
// the next routine stage). A routine ends at co_return, when stopped, or when its component or
// object is removed (its frame is destroyed; locals are destroyed normally).
// `co_await OtherRoutine()` runs the other routine as a child and goes on when it ends.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ref.h"

namespace engine {

class Component;
class Routine;

namespace detail {
enum class WaitKind : std::uint8_t { None, GameSeconds, RealSeconds, NextFrame, Until, Child };
struct RoutinePromise;
}  // namespace detail

// Waits this many seconds of game time.
struct WaitSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits this many seconds of real time (not slowed by the time scale).
struct WaitRealSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits until the next frame's routine stage.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits until the condition holds; checked once per frame at the routine stage.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept;
    void await_resume() const noexcept {}
};

namespace detail {
struct RoutinePromise {
    Routine get_return_object() noexcept;
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    WaitKind waitKind = WaitKind::None;
    double waitSeconds = 0.0;
    const std::function<bool()>* condition = nullptr;
    std::coroutine_handle<RoutinePromise> child;
};
}  // namespace detail

// The return type of a timed routine. Owns the coroutine until StartRoutine takes it.
class Routine {
public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    // Gives up ownership of the coroutine (the scheduler owns it from then on).
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !handle_; }
    void await_suspend(std::coroutine_handle<detail::RoutinePromise> h) noexcept;
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

// Resumes the routines and the delayed calls (Invoke) of one scene. Owned by the scene.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Takes the routine, runs it up to its first suspension and schedules the rest.
    void Start(Component& owner, Routine routine);
    // Ends every routine of the owner (a running one ends at its next suspension).
    void StopAll(Component& owner);
    // Calls the operation `op` of the owner after `delaySeconds` of game time.
    void Invoke(Component& owner, std::string op, float delaySeconds);
    void CancelInvokes(Component& owner);
    bool IsInvoking(const Component& owner) const;

    // Frame start: the clocks new waits count from. What is scheduled from now on waits at least
    // until the next frame's routine stage.
    void BeginFrame(double gameTime, double realTime);
    // The frame's routine stage: resumes what is due and calls the delayed calls that are due.
    void RunDue();
    // Destroys every routine frame (scene tear-down).
    void DestroyAll();

    std::size_t routineCount() const { return liveRoutines_; }

private:
    struct Record {
        Routine::Handle handle;
        Ref<Component> owner;
        Component* ownerRaw = nullptr;  // to unlink while the owner is being removed
        std::uint32_t generation = 1;
        std::uint32_t prevOwned = 0;
        std::uint32_t nextOwned = 0;
        std::uint32_t parent = 0;  // record waiting on this one as its child
        std::uint32_t parentGen = 0;
        bool running = false;
        bool stopRequested = false;
        bool inUse = false;
        std::uint32_t nextFree = 0;
    };
    struct Timed {
        double due;
        std::uint64_t seq;
        std::uint32_t record;      // routine record, or 0 for a delayed call
        std::uint32_t generation;  // record generation, or index into calls_
    };
    struct DelayedCall {
        Ref<Component> owner;
        std::string op;
        std::uint32_t epoch = 0;
        bool inUse = false;
    };
    struct Pending {
        std::uint32_t record;
        std::uint32_t generation;
        std::uint64_t seq;
    };

    std::uint32_t NewRecord(Component& owner, Routine::Handle h);
    void FreeRecord(std::uint32_t index);
    void Resume(std::uint32_t index);
    void AfterResume(std::uint32_t index);
    void Park(std::uint32_t index);
    bool Valid(std::uint32_t index, std::uint32_t generation) const;
    void PushTimed(std::vector<Timed>& heap, double due, std::uint32_t record, std::uint32_t generation);
    void RunHeap(std::vector<Timed>& heap, double now);
    void RunList(std::vector<Pending>& list, bool checkCondition);

    std::vector<Record> records_{1};  // index 0 unused
    std::uint32_t freeRecords_ = 0;
    std::size_t liveRoutines_ = 0;
    std::vector<Timed> gameHeap_;
    std::vector<Timed> realHeap_;
    std::vector<Pending> nextFrame_;
    std::vector<Pending> waitingUntil_;
    std::vector<Pending> running_;
    std::vector<DelayedCall> calls_;
    std::vector<std::uint32_t> freeCalls_;
    std::uint64_t seq_ = 0;
    std::uint64_t frameStartSeq_ = 0;
    double gameNow_ = 0.0;
    double realNow_ = 0.0;
};

}  // namespace engine

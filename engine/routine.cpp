// routine: the awaitables, and the scheduler that resumes routines and makes delayed calls.
#include "engine/routine.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/operations.h"

namespace engine {

// ---- awaitables

void WaitSeconds::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept {
    // Nothing is scheduled here: the wait is only noted in the promise, and Park reads it once
    // h.resume() has returned to the scheduler.
    h.promise().waitKind = detail::WaitKind::GameSeconds;
    h.promise().waitSeconds = seconds;
}

void WaitRealSeconds::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept {
    h.promise().waitKind = detail::WaitKind::RealSeconds;
    h.promise().waitSeconds = seconds;
}

void NextFrame::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept {
    h.promise().waitKind = detail::WaitKind::NextFrame;
}

void WaitUntil::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) const noexcept {
    h.promise().waitKind = detail::WaitKind::Until;
    // Keeps a pointer, not a copy, so the WaitUntil must outlive the wait. A temporary in the
    // co_await expression does, since it lives in the suspended coroutine's frame.
    h.promise().condition = &condition;
}

void Routine::await_suspend(std::coroutine_handle<detail::RoutinePromise> h) noexcept {
    h.promise().waitKind = detail::WaitKind::Child;
    // The awaited Routine lets go of the coroutine, so its destructor will not destroy the child;
    // Park takes the handle from the promise and gives it a record.
    h.promise().child = Release();
}

Routine detail::RoutinePromise::get_return_object() noexcept {
    return Routine(Routine::Handle::from_promise(*this));
}

void detail::RoutinePromise::unhandled_exception() noexcept {
    // The exception stops here. The coroutine then reaches its final suspension, so AfterResume
    // sees it as done, and a waiting parent goes on as after a normal end.
    Log::Error("a routine ended with an exception");
    waitKind = WaitKind::None;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    // Without this test a self-move would destroy the coroutine and keep a dangling handle.
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    // After Release the handle is null, so this destroys only a coroutine that was never started
    // or awaited.
    if (handle_) handle_.destroy();
}

// ---- scheduler: records

namespace {
// The std heap functions keep the greatest element in front, so ordering by "later" puts the
// earliest there. Equal times go by seq: of two entries due at 2.0 with seq 5 and 7, 5 runs first.
bool Later(const auto& a, const auto& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    DestroyAll();
}

std::uint32_t RoutineScheduler::NewRecord(Component& owner, Routine::Handle h) {
    std::uint32_t index;
    // Index 0 means "none" in the free list and in the owner and parent links, which is why
    // records_ starts with one unused entry.
    if (freeRecords_ != 0) {
        index = freeRecords_;
        freeRecords_ = records_[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[index];
    r.handle = h;
    r.owner = Ref<Component>(&owner);
    r.ownerRaw = &owner;
    r.prevOwned = 0;
    // The new record becomes the head of the owner's doubly linked list, which StopAll walks.
    r.nextOwned = owner.firstRoutine_;
    r.parent = 0;
    r.parentGen = 0;
    r.running = false;
    r.stopRequested = false;
    r.inUse = true;
    if (r.nextOwned != 0) records_[r.nextOwned].prevOwned = index;
    owner.firstRoutine_ = index;
    ++liveRoutines_;
    return index;
}

void RoutineScheduler::FreeRecord(std::uint32_t index) {
    Record& r = records_[index];
    if (!r.inUse) return;
    r.inUse = false;
    // Queue entries are not searched for on removal; the new generation makes them stale. An entry
    // holding record 3, generation 1 fails Valid once the record is at generation 2.
    ++r.generation;
    if (r.prevOwned != 0)
        records_[r.prevOwned].nextOwned = r.nextOwned;
    else if (r.ownerRaw != nullptr)
        r.ownerRaw->firstRoutine_ = r.nextOwned;
    if (r.nextOwned != 0) records_[r.nextOwned].prevOwned = r.prevOwned;
    Routine::Handle h = r.handle;
    r.handle = {};
    r.owner.Reset();
    r.ownerRaw = nullptr;
    r.nextFree = freeRecords_;
    freeRecords_ = index;
    --liveRoutines_;
    if (h) h.destroy();  // may run destructors of the routine's locals; the record is already free
}

bool RoutineScheduler::Valid(std::uint32_t index, std::uint32_t generation) const {
    return index < records_.size() && records_[index].inUse && records_[index].generation == generation;
}

// ---- scheduler: running

void RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    Resume(NewRecord(owner, h));
}

void RoutineScheduler::Resume(std::uint32_t index) {
    // The handle is copied out because the body may start other routines, which can grow records_
    // and move its elements.
    Routine::Handle h = records_[index].handle;
    // While this is set, StopAll only asks for a stop, since destroying a coroutine that is
    // executing is undefined behaviour.
    records_[index].running = true;
    // Cleared so that a suspension on an awaitable that sets no kind shows up as None in Park, not
    // as the previous wait.
    h.promise().waitKind = detail::WaitKind::None;
    h.resume();
    AfterResume(index);
}

void RoutineScheduler::AfterResume(std::uint32_t index) {
    Record& r = records_[index];
    r.running = false;
    if (r.stopRequested || r.handle.done()) {
        const bool finished = !r.stopRequested;
        // Read before FreeRecord, whose destruction of the routine's locals can run code that
        // reuses this record or moves the vector.
        const std::uint32_t parent = r.parent;
        const std::uint32_t parentGen = r.parentGen;
        FreeRecord(index);
        // A child that ran to its end lets its parent go on at once.
        if (finished && parent != 0 && Valid(parent, parentGen) && records_[parent].owner &&
            !records_[parent].stopRequested)
            Resume(parent);
        return;
    }
    Park(index);
}

void RoutineScheduler::Park(std::uint32_t index) {
    Record& r = records_[index];
    detail::RoutinePromise& p = r.handle.promise();
    const std::uint32_t gen = r.generation;
    switch (p.waitKind) {
        case detail::WaitKind::GameSeconds:
            // Due times count from the frame's clock, not the moment of the call: with gameNow_ at
            // 10.0, a wait of 1.5 is due at 11.5.
            PushTimed(gameHeap_, gameNow_ + p.waitSeconds, index, gen);
            break;
        case detail::WaitKind::RealSeconds:
            PushTimed(realHeap_, realNow_ + p.waitSeconds, index, gen);
            break;
        case detail::WaitKind::Until:
            waitingUntil_.push_back(Pending{index, gen, seq_++});
            break;
        case detail::WaitKind::Child: {
            Routine::Handle child = p.child;
            p.child = {};
            Component* owner = r.ownerRaw;
            // NewRecord can reallocate records_, so r must not be used after it; owner and gen
            // were copied for that reason. Sharing the owner lets StopAll end parent and child
            // together.
            const std::uint32_t childIndex = NewRecord(*owner, child);
            records_[childIndex].parent = index;
            records_[childIndex].parentGen = gen;
            // The parent gets no queue entry. It goes on from the child's AfterResume, which
            // happens right here if the child ends without suspending.
            Resume(childIndex);
            break;
        }
        case detail::WaitKind::NextFrame:
        case detail::WaitKind::None:  // suspended on a foreign awaitable: treat as one frame
            nextFrame_.push_back(Pending{index, gen, seq_++});
            break;
    }
}

void RoutineScheduler::PushTimed(std::vector<Timed>& heap, double due, std::uint32_t record,
                                 std::uint32_t generation) {
    heap.push_back(Timed{due, seq_++, record, generation});
    std::push_heap(heap.begin(), heap.end(), [](const Timed& a, const Timed& b) { return Later(a, b); });
}

void RoutineScheduler::StopAll(Component& owner) {
    std::uint32_t index = owner.firstRoutine_;
    while (index != 0) {
        const std::uint32_t next = records_[index].nextOwned;
        if (records_[index].running)
            records_[index].stopRequested = true;  // ends when it next suspends
        else
            FreeRecord(index);
        index = next;
    }
}

// ---- delayed calls

void RoutineScheduler::Invoke(Component& owner, std::string op, float delaySeconds) {
    std::uint32_t slot;
    if (!freeCalls_.empty()) {
        slot = freeCalls_.back();
        freeCalls_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(calls_.size());
        calls_.emplace_back();
    }
    // The epoch is the owner's at the time of the call; CancelInvokes raises it, so a call stored
    // with epoch 0 no longer matches an owner at 1.
    calls_[slot] = DelayedCall{Ref<Component>(&owner), std::move(op), owner.invokeEpoch_, true};
    // Record 0 marks a delayed call, and the generation field then carries the slot in calls_. The
    // slot is not reused until this entry is popped.
    PushTimed(gameHeap_, gameNow_ + delaySeconds, 0, slot);
}

void RoutineScheduler::CancelInvokes(Component& owner) {
    // Cancelled calls keep their slot and heap entry until they fall due, when RunHeap drops them.
    ++owner.invokeEpoch_;
}

bool RoutineScheduler::IsInvoking(const Component& owner) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const DelayedCall& c) {
        return c.inUse && c.owner.Get() == &owner && c.epoch == owner.invokeEpoch_;
    });
}

// ---- the frame's routine stage

void RoutineScheduler::BeginFrame(double gameTime, double realTime) {
    gameNow_ = gameTime;
    realNow_ = realTime;
    // Splits old entries from new: if seq_ is 40 here, entries 0 to 39 may run in this frame and
    // those from 40 on wait for a later one.
    frameStartSeq_ = seq_;
}

void RoutineScheduler::RunHeap(std::vector<Timed>& heap, double now) {
    auto later = [](const Timed& a, const Timed& b) { return Later(a, b); };
    // Stopping at a new entry skips no older due one: with a wait of zero or more it is due no
    // earlier than now, and ties put older entries first.
    while (!heap.empty() && heap.front().due <= now && heap.front().seq < frameStartSeq_) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const Timed entry = heap.back();
        heap.pop_back();
        if (entry.record != 0) {
            if (Valid(entry.record, entry.generation) && records_[entry.record].owner &&
                !records_[entry.record].stopRequested)
                Resume(entry.record);
            continue;
        }
        // The call is moved out and its slot freed first, because the operation may call Invoke
        // itself and so reuse the slot or grow calls_.
        DelayedCall call = std::move(calls_[entry.generation]);
        calls_[entry.generation] = DelayedCall{};
        freeCalls_.push_back(entry.generation);
        Component* owner = call.owner.Get();
        if (owner == nullptr || call.epoch != owner->invokeEpoch_) continue;
        CallResult result = OperationRegistry::Instance().Call(*owner, call.op, {});
        if (!result.ok)
            Log::Warning("delayed call " + std::string(owner->TypeName()) + "." + call.op +
                         " failed: " + result.error);
    }
}

void RoutineScheduler::RunList(std::vector<Pending>& list, bool checkCondition) {
    // Routines that wait again during the walk are added to the emptied list, not to the one being
    // walked.
    running_.swap(list);
    for (std::size_t i = 0; i < running_.size(); ++i) {
        const Pending entry = running_[i];
        if (!Valid(entry.record, entry.generation) || !records_[entry.record].owner) continue;
        bool ready = entry.seq < frameStartSeq_;
        if (ready && checkCondition) {
            const std::function<bool()>* condition = records_[entry.record].handle.promise().condition;
            // A missing or empty condition counts as true, so the routine goes on instead of
            // waiting forever.
            ready = condition == nullptr || !*condition || (*condition)();
            if (!Valid(entry.record, entry.generation)) continue;  // the condition stopped it
        }
        if (ready)
            Resume(entry.record);
        else
            list.push_back(entry);
    }
    running_.clear();
}

void RoutineScheduler::RunDue() {
    // Conditions come last, so they see what the routines and delayed calls resumed earlier in
    // this stage have changed.
    RunList(nextFrame_, false);
    RunHeap(gameHeap_, gameNow_);
    RunHeap(realHeap_, realNow_);
    RunList(waitingUntil_, true);
}

void RoutineScheduler::DestroyAll() {
    for (std::size_t i = 1; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (!r.inUse) continue;
        // Links to owners and neighbours are cut in a first pass, so FreeRecord in the second has
        // nothing to unlink. The owners must still be in memory here.
        if (r.ownerRaw != nullptr) r.ownerRaw->firstRoutine_ = 0;
        r.ownerRaw = nullptr;
        r.prevOwned = r.nextOwned = 0;
    }
    for (std::size_t i = 1; i < records_.size(); ++i)
        if (records_[i].inUse) FreeRecord(static_cast<std::uint32_t>(i));
    gameHeap_.clear();
    realHeap_.clear();
    nextFrame_.clear();
    waitingUntil_.clear();
    // Heap entries refer to calls_ by index, so the heaps and the calls are emptied together.
    calls_.clear();
    freeCalls_.clear();
}

}  // namespace engine

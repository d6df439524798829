#pragma once
// The time-driven scheduler of the main loop. update(dt) runs, in order: the
// pre-frame jobs; the scheduled jobs (one-shot after a delay, or repeating at
// a frequency) in due-time order as they come due within the step, clamped
// to maxDelta; then the post-frame jobs.

#include "zq/core/Delegate.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace zq::core {

class IJob {
public:
    virtual ~IJob() = default;
    virtual void run() = 0;
};

// Runs a delegate.
class DelegateWrapper : public IJob {
public:
    explicit DelegateWrapper(Delegate delegate) : delegate_(std::move(delegate)) {}
    void run() override { delegate_(); }
    const Delegate& delegate() const { return delegate_; }

private:
    Delegate delegate_;
};

// Runs a plain function.
class FunctionWrapper : public IJob {
public:
    explicit FunctionWrapper(void (*function)()) : function_(function) {}
    void run() override { function_(); }

private:
    void (*function_)();
};

// A job that knows when it is done; the hub does not read the flag.
class Process : public IJob {
public:
    bool finished() const { return finished_; }
    void finish() { finished_ = true; }

private:
    bool finished_ = false;
};

struct ScheduledJob {
    float time = std::numeric_limits<float>::quiet_NaN();   // seconds until due, from the start of the (next) step
    float period = std::numeric_limits<float>::quiet_NaN(); // seconds between runs; 0 for a one-shot job
    std::shared_ptr<IJob> job;
    bool oneShot = false;
    bool addedDuringUpdate = true;
    std::int32_t next = 0; // next due job in the chain of this step, -1 at its end

    friend bool operator<(const ScheduledJob& a, const ScheduledJob& b) { return a.time < b.time; }
};

class JobHub {
public:
    using JobPtr = std::shared_ptr<IJob>;
    using Function = void (*)();

    // The time a one-shot job gets once it has run.
    static constexpr float finishedMark = std::numeric_limits<float>::max();

    JobHub() = default;
    JobHub(const JobHub&) = delete;
    JobHub& operator=(const JobHub&) = delete;
    virtual ~JobHub() = default;

    virtual void execJob(const JobPtr& job);
    // One-shot job due delay seconds after the start of the next update (or,
    // when added by a running job, after the moment that job runs at).
    virtual void addJob(JobPtr job, float delay);
    // Removes the first scheduled job, one-shot or repeating, that runs this
    // delegate; throws Exception when there is none.
    virtual void removeJob(const Delegate& delegate);
    virtual void addJob(const Delegate& delegate, float delay);
    virtual void addJob(Function function, float delay);
    // Repeating job, first due in the next update, then every 1 / frequency seconds.
    virtual void addRepeatableJob(JobPtr job, float frequency);
    virtual void addRepeatableJob(const Delegate& delegate, float frequency);
    virtual void removeRepeatableJob(const Delegate& delegate);
    virtual void addRepeatableJob(Function function, float frequency);
    virtual void addPreFrameJob(JobPtr job);
    virtual void addPreFrameJob(const Delegate& delegate);
    virtual void addPreFrameJob(Function function);
    virtual void addPostFrameJob(JobPtr job);
    virtual void addPostFrameJob(const Delegate& delegate);
    virtual void addPostFrameJob(Function function);
    // Advances by dt seconds; a zero (or NaN) step does nothing. An exception
    // of a job leaves at once, with the rest of the update undone.
    virtual void update(float dt);

    float maxDelta = 0.3f; // the largest step one update advances the scheduled jobs by

    const std::vector<ScheduledJob>& scheduled() const { return scheduled_; }
    bool listChanged() const { return listChanged_; }

private:
    void insertScheduled(const ScheduledJob& record);
    void sortSchedule(float dt);
    void removeDelegate(const Delegate& delegate, const char* operation);
    void runDueJobs(float dt);

    std::vector<ScheduledJob> scheduled_;
    std::vector<JobPtr> preFrameJobs_;
    std::vector<JobPtr> postFrameJobs_;
    bool listChanged_ = false;
};

// The one hub of the program, created on first use.
JobHub& jobHub();

} // namespace zq::core

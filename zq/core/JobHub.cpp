#include "zq/core/JobHub.hpp"

#include "zq/core/Exception.hpp"
#include "zq/utils/Meta.hpp"

#include <algorithm>
#include <cmath>

namespace zq::core {

namespace {

std::shared_ptr<IJob> wrap(const Delegate& delegate, const char* operation) {
    if (!delegate) throw Exception(utils::format("{}: the delegate is empty", operation));
    return std::make_shared<DelegateWrapper>(delegate);
}

std::shared_ptr<IJob> wrap(JobHub::Function function, const char* operation) {
    if (!function) throw Exception(utils::format("{}: the function is null", operation));
    return std::make_shared<FunctionWrapper>(function);
}

void checkJob(const JobHub::JobPtr& job, const char* operation) {
    if (!job) throw Exception(utils::format("{}: the job is null", operation));
}

// Runs the jobs the list holds now; jobs added while they run wait for the next update.
void runAll(const std::vector<JobHub::JobPtr>& jobs) {
    for (std::size_t i = 0, n = jobs.size(); i < n; ++i) {
        JobHub::JobPtr job = jobs[i]; // the list may grow while the job runs
        job->run();
    }
}

} // namespace

void JobHub::execJob(const JobPtr& job) {
    checkJob(job, "execJob");
    job->run();
}

void JobHub::addJob(JobPtr job, float delay) {
    checkJob(job, "addJob");
    if (std::isnan(delay)) throw Exception("addJob: the delay is not a number");
    ScheduledJob record;
    record.time = delay;
    record.period = 0;
    record.job = std::move(job);
    record.oneShot = true;
    insertScheduled(record);
}

void JobHub::addJob(const Delegate& delegate, float delay) { addJob(wrap(delegate, "addJob"), delay); }
void JobHub::addJob(Function function, float delay) { addJob(wrap(function, "addJob"), delay); }

void JobHub::addRepeatableJob(JobPtr job, float frequency) {
    checkJob(job, "addRepeatableJob");
    float period = 1.0f / frequency;
    // A period that is not positive and finite would never let the step end.
    if (!(frequency > 0) || !std::isfinite(period) || !(period > 0))
        throw Exception(
            utils::format("addRepeatableJob: the frequency must be a positive finite number, not {}", frequency));
    ScheduledJob record;
    record.time = 0;
    record.period = period;
    record.job = std::move(job);
    record.oneShot = false;
    insertScheduled(record);
}

void JobHub::addRepeatableJob(const Delegate& delegate, float frequency) {
    addRepeatableJob(wrap(delegate, "addRepeatableJob"), frequency);
}
void JobHub::addRepeatableJob(Function function, float frequency) {
    addRepeatableJob(wrap(function, "addRepeatableJob"), frequency);
}

void JobHub::removeJob(const Delegate& delegate) { removeDelegate(delegate, "removeJob"); }
void JobHub::removeRepeatableJob(const Delegate& delegate) { removeDelegate(delegate, "removeRepeatableJob"); }

void JobHub::addPreFrameJob(JobPtr job) {
    checkJob(job, "addPreFrameJob");
    preFrameJobs_.push_back(std::move(job));
}
void JobHub::addPreFrameJob(const Delegate& delegate) { addPreFrameJob(wrap(delegate, "addPreFrameJob")); }
void JobHub::addPreFrameJob(Function function) { addPreFrameJob(wrap(function, "addPreFrameJob")); }

void JobHub::addPostFrameJob(JobPtr job) {
    checkJob(job, "addPostFrameJob");
    postFrameJobs_.push_back(std::move(job));
}
void JobHub::addPostFrameJob(const Delegate& delegate) { addPostFrameJob(wrap(delegate, "addPostFrameJob")); }
void JobHub::addPostFrameJob(Function function) { addPostFrameJob(wrap(function, "addPostFrameJob")); }

void JobHub::insertScheduled(const ScheduledJob& record) {
    scheduled_.push_back(record);
    listChanged_ = true;
}

void JobHub::removeDelegate(const Delegate& delegate, const char* operation) {
    for (std::size_t i = 0; i < scheduled_.size(); ++i) {
        auto* wrapper = dynamic_cast<const DelegateWrapper*>(scheduled_[i].job.get());
        if (wrapper && wrapper->delegate() == delegate) {
            scheduled_[i] = scheduled_.back();
            scheduled_.pop_back();
            listChanged_ = true;
            return;
        }
    }
    throw Exception(utils::format("{}: the delegate is not scheduled", operation));
}

void JobHub::sortSchedule(float dt) {
    std::sort(scheduled_.begin(), scheduled_.end());
    std::size_t n = scheduled_.size();
    for (std::size_t i = 0; i < n; ++i)
        scheduled_[i].next = i + 1 < n && !(scheduled_[i + 1].time > dt) ? static_cast<std::int32_t>(i + 1) : -1;
}

void JobHub::update(float dt) {
    if (dt == 0 || std::isnan(dt)) return;
    listChanged_ = false;
    runAll(preFrameJobs_);
    if (dt > maxDelta) dt = maxDelta;
    for (ScheduledJob& e : scheduled_) e.addedDuringUpdate = false;
    runDueJobs(dt);
    for (ScheduledJob& e : scheduled_)
        if (e.time != finishedMark) e.time -= dt;
    for (std::size_t i = 0; i < scheduled_.size();) {
        if (scheduled_[i].oneShot && scheduled_[i].time == finishedMark) {
            scheduled_[i] = scheduled_.back();
            scheduled_.pop_back();
        } else {
            ++i;
        }
    }
    runAll(postFrameJobs_);
}

// Walks the chain of jobs due within the step, in time order. A repeating
// job due again within the step is moved along the chain behind the jobs
// due no later than its new time. Any change of the list re-sorts it and
// restarts the walk.
void JobHub::runDueJobs(float dt) {
    sortSchedule(dt);
    std::int32_t i = scheduled_.empty() || !(scheduled_[0].time <= dt) ? -1 : 0;
    while (i != -1 && scheduled_[static_cast<std::size_t>(i)].time <= dt) {
        ScheduledJob& due = scheduled_[static_cast<std::size_t>(i)];
        float s = due.time;
        if (due.oneShot) {
            due.time = finishedMark;
        } else {
            due.time = s + due.period;
            // A period lost in the rounding of a large time would repeat forever.
            if (!(due.time > s)) due.time = std::nextafter(s, finishedMark);
        }
        std::shared_ptr<IJob> job = due.job; // the job may remove itself
        job->run();

        if (listChanged_) {
            for (ScheduledJob& e : scheduled_)
                if (e.addedDuringUpdate) {
                    e.time += s;
                    e.addedDuringUpdate = false;
                }
            if (scheduled_.empty()) {
                i = -1;
            } else {
                sortSchedule(dt);
                i = 0;
            }
            continue;
        }

        ScheduledJob& ran = scheduled_[static_cast<std::size_t>(i)];
        if (ran.time > dt) {
            i = ran.next;
            continue;
        }
        std::int32_t n = ran.next;
        if (n == -1 || scheduled_[static_cast<std::size_t>(n)].time > ran.time) continue; // the same job runs again
        std::int32_t at = n;
        while (true) {
            std::int32_t following = scheduled_[static_cast<std::size_t>(at)].next;
            if (following == -1 || scheduled_[static_cast<std::size_t>(following)].time > ran.time) break;
            at = following;
        }
        ran.next = scheduled_[static_cast<std::size_t>(at)].next;
        scheduled_[static_cast<std::size_t>(at)].next = i;
        i = n;
    }
}

JobHub& jobHub() {
    // Created once under a lock that is taken only while no hub exists yet;
    // it lives for the rest of the run.
    static JobHub* hub = new JobHub;
    return *hub;
}

} // namespace zq::core

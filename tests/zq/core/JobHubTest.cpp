/*
 * Drives a JobHub with hand-picked time steps and checks which jobs run, how often and in what
 * order. An update is expected to run pre-frame jobs, then scheduled jobs by due time, then
 * post-frame jobs, and to subtract the step from the times left. Trail and Counter record the
 * runs, and scheduled() shows what is still waiting.
 */
#include "zq/core/Exception.hpp"
#include "zq/core/JobHub.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using zq::core::Delegate;
using zq::core::JobHub;

namespace {

// Records which job ran, in order.
struct Trail {
    std::string text;
    Delegate mark(char c) {
        // The delegate keeps a pointer to this Trail, so the Trail must stay in place for as long
        // as the job can run.
        return Delegate([this, c] { text += c; });
    }
};

struct Counter {
    int runs = 0;
    void tick() { ++runs; }
};

struct DerivedCounter : Counter {};

// Shared by the tests in this file, so a test that checks it sets it to 0 first.
int plainRuns = 0;
void plainFunction() { ++plainRuns; }

} // namespace

TEST(JobHub, ZeroStepRunsNothing) {
    JobHub hub;
    Trail t;
    hub.addPreFrameJob(t.mark('p'));
    hub.addPostFrameJob(t.mark('q'));
    hub.addRepeatableJob(t.mark('r'), 60);
    hub.update(0.0f);
    // Negative zero and NaN count as no step too: none of the three jobs is used up, and all of
    // them run at the first real step.
    hub.update(-0.0f);
    hub.update(std::nanf(""));
    EXPECT_EQ(t.text, "");
    hub.update(0.01f);
    EXPECT_EQ(t.text, "prq");
}

TEST(JobHub, RepeatingJobRunsPerPeriodAndCarriesTheRemainder) {
    JobHub hub;
    Counter c;
    hub.addRepeatableJob(Delegate(c, &Counter::tick), 60);
    hub.update(0.05f);
    EXPECT_EQ(c.runs, 3); // due at 0, 1/60, 2/60
    ASSERT_EQ(hub.scheduled().size(), 1u);
    // The time left until the next run: 0.05 - 3/60 is 0 apart from float rounding, hence the
    // small range instead of an exact value.
    float remainder = hub.scheduled()[0].time;
    EXPECT_GE(remainder, 0.0f);
    EXPECT_LT(remainder, 1e-6f);
    hub.update(1.0f / 60.0f);
    EXPECT_EQ(c.runs, 4);

    c.runs = 0;
    hub.update(1.0f); // clamped to 0.3 s
    // From a remainder near 0, runs fall at 0, 1/60 and so on up to 17/60, which makes 18 in 0.3
    // s; rounding may cost one.
    EXPECT_GE(c.runs, 17);
    EXPECT_LE(c.runs, 18);
    EXPECT_EQ(hub.maxDelta, 0.3f);
}

TEST(JobHub, OneShotJobWaitsForItsDelayAndIsRemoved) {
    JobHub hub;
    Counter c;
    hub.addJob(Delegate(&c, &Counter::tick), 0.1f);
    hub.update(0.05f);
    EXPECT_EQ(c.runs, 0);
    ASSERT_EQ(hub.scheduled().size(), 1u);
    EXPECT_FLOAT_EQ(hub.scheduled()[0].time, 0.05f);
    // 0.1f is exactly twice 0.05f, so the time left equals this step: a job due at the very end of
    // a step still runs in it.
    hub.update(0.05f);
    EXPECT_EQ(c.runs, 1);
    EXPECT_TRUE(hub.scheduled().empty());
    hub.update(0.05f);
    EXPECT_EQ(c.runs, 1);
}

TEST(JobHub, DueTimeOrderAndFrameJobOrder) {
    JobHub hub;
    Trail t;
    hub.addPreFrameJob(t.mark('1'));
    hub.addPreFrameJob(t.mark('2'));
    hub.addPostFrameJob(t.mark('8'));
    hub.addPostFrameJob(t.mark('9'));
    hub.addJob(t.mark('c'), 0.03f);
    hub.addJob(t.mark('a'), 0.01f);
    hub.addRepeatableJob(t.mark('r'), 50); // at 0, 0.02, 0.04
    hub.addJob(t.mark('b'), 0.025f);
    hub.addJob(t.mark('z'), 0.2f); // beyond the step
    hub.update(0.05f);
    // By due time: r 0, a 0.01, r 0.02, b 0.025, c 0.03, r 0.04. Frame jobs keep the order in
    // which they were added.
    EXPECT_EQ(t.text, "12rarbcr89");
}

TEST(JobHub, JobAddedDuringTheWalkCountsFromItsMoment) {
    JobHub hub;
    Trail t;
    Delegate second = t.mark('s');
    hub.addJob(Delegate([&] {
                   t.text += 'f';
                   hub.addJob(second, 0.02f);       // due at 0.01 + 0.02, within the 0.05 step
                   hub.addJob(t.mark('x'), 0.045f); // due at 0.055, next update
               }),
               0.01f);
    hub.addJob(t.mark('l'), 0.04f);
    hub.update(0.05f);
    EXPECT_EQ(t.text, "fsl");
    // x had 0.055 - 0.05 = 0.005 left, so this step reaches it.
    hub.update(0.01f);
    EXPECT_EQ(t.text, "fslx");
}

TEST(JobHub, RemovingJobsByDelegate) {
    JobHub hub;
    Counter a, b;
    Delegate tickA(a, &Counter::tick);
    hub.addRepeatableJob(tickA, 100);
    hub.addRepeatableJob(Delegate(b, &Counter::tick), 100);
    // Another delegate of the same object and function matches.
    hub.removeRepeatableJob(Delegate(a, &Counter::tick));
    hub.update(0.015f);
    EXPECT_EQ(a.runs, 0);
    // At 100 runs per second the job is due at 0 and 0.01 within the 0.015 step.
    EXPECT_EQ(b.runs, 2);
    try {
        // The job of tickA is already gone and the one left belongs to b, so nothing matches and
        // the call must throw.
        hub.removeJob(tickA);
        FAIL() << "no exception";
    } catch (const zq::core::Exception& e) {
        EXPECT_STREQ(e.typeName(), "zq.core.Exception.Exception");
    }
    EXPECT_EQ(hub.scheduled().size(), 1u);

    JobHub empty;
    EXPECT_THROW(empty.removeJob(tickA), zq::core::Exception);
    // Jobs added as plain functions cannot be removed by delegate.
    empty.addJob(&plainFunction, 1);
    EXPECT_THROW(empty.removeJob(Delegate(a, &Counter::tick)), zq::core::Exception);
    // A lambda delegate matches its own copies only.
    Trail t;
    Delegate mine = t.mark('m');
    empty.addJob(mine, 1);
    // This call of mark builds a new lambda, which does not match mine although it would do the
    // same.
    EXPECT_THROW(empty.removeJob(t.mark('m')), zq::core::Exception);
    empty.removeJob(mine);
    EXPECT_EQ(empty.scheduled().size(), 1u);

    // A base-class member named through a derived object is the same delegate.
    DerivedCounter d;
    empty.addJob(Delegate(d, &Counter::tick), 1);
    // tick is declared in Counter, so &DerivedCounter::tick has the type of a Counter member
    // pointer.
    empty.removeJob(Delegate(&d, &DerivedCounter::tick));
    EXPECT_EQ(empty.scheduled().size(), 1u);
}

TEST(JobHub, RepeatingJobRemovingItselfStopsAndTheWalkGoesOn) {
    JobHub hub;
    std::string trail;
    // Declared before it is assigned because the lambda refers to it by name; it is read only when
    // the job runs, and the hub's copy then still matches it.
    Delegate self;
    self = Delegate([&] {
        trail += 's';
        hub.removeRepeatableJob(self);
    });
    hub.addRepeatableJob(self, 100);
    hub.addRepeatableJob(Delegate([&] { trail += 'o'; }), 100);
    hub.update(0.025f);
    // The other job runs at 0, 0.01, 0.02; the removed one once.
    EXPECT_EQ(std::count(trail.begin(), trail.end(), 's'), 1);
    EXPECT_EQ(std::count(trail.begin(), trail.end(), 'o'), 3);
    EXPECT_EQ(hub.scheduled().size(), 1u);
}

TEST(JobHub, ExceptionLeavesTheUpdateAtOnce) {
    JobHub hub;
    Trail t;
    hub.addPostFrameJob(t.mark('q'));
    hub.addJob(Delegate([] { throw zq::core::Exception("job failed"); }), 0.0f);
    hub.addJob(t.mark('b'), 0.01f);
    // The first job throws at time 0, so neither b at 0.01 nor the post-frame job q gets its turn.
    EXPECT_THROW(hub.update(0.05f), zq::core::Exception);
    EXPECT_EQ(t.text, "");
    // The job that threw keeps its finished mark, nothing was decremented.
    ASSERT_EQ(hub.scheduled().size(), 2u);
    EXPECT_EQ(hub.scheduled()[0].time, JobHub::finishedMark);
    EXPECT_EQ(hub.scheduled()[1].time, 0.01f);
    // The job that threw is dropped without a second run, while b still has its full 0.01 to wait
    // and runs now.
    hub.update(0.05f);
    EXPECT_EQ(t.text, "bq");
    EXPECT_TRUE(hub.scheduled().empty());
}

TEST(JobHub, FunctionFormsAndBadArguments) {
    JobHub hub;
    plainRuns = 0;
    hub.addPreFrameJob(&plainFunction);
    hub.addRepeatableJob([] { ++plainRuns; }, 10); // a lambda without captures is a plain function
    // execJob runs the job at once, without an update, so the count is 1 before any step.
    hub.execJob(std::make_shared<zq::core::FunctionWrapper>(&plainFunction));
    EXPECT_EQ(plainRuns, 1);
    hub.update(0.01f);
    // The earlier 1, plus the pre-frame job, plus the repeating job due at 0; its next run would
    // be at 0.1.
    EXPECT_EQ(plainRuns, 3);

    // Bad rates, delays and empty jobs are refused when added, not when an update reaches them.
    EXPECT_THROW(hub.addRepeatableJob(&plainFunction, 0), zq::core::Exception);
    EXPECT_THROW(hub.addRepeatableJob(&plainFunction, -5), zq::core::Exception);
    EXPECT_THROW(hub.addRepeatableJob(&plainFunction, INFINITY), zq::core::Exception);
    EXPECT_THROW(hub.addJob(&plainFunction, NAN), zq::core::Exception);
    EXPECT_THROW(hub.addJob(Delegate(), 1), zq::core::Exception);
    EXPECT_THROW(hub.addPostFrameJob(JobHub::JobPtr()), zq::core::Exception);
}

TEST(JobHub, OneHubForTheProgram) { EXPECT_EQ(&zq::core::jobHub(), &zq::core::jobHub()); }

TEST(JobHub, ProcessFlag) {
    struct Job : zq::core::Process {
        // finished() turns true because run calls finish itself.
        void run() override { finish(); }
    } job;
    EXPECT_FALSE(job.finished());
    job.run();
    EXPECT_TRUE(job.finished());
}

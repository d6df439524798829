// The GL context's stored values, chaining, and use() with its lock.

#include "zq/brenn/GLContext.hpp"
#include "zq/utils/Use.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>

namespace zq::brenn {
namespace {

// A context that only counts what is asked of it.
class CountingContext : public GLContext {
public:
    GLContext& create() override { return *this; }
    GLContext& destroy() override { return *this; }
    GLContext& swapBuffers() override { return *this; }
    GL getGL() override {
        ++gets;
        return gl;
    }
    void releaseGL() override { ++releases; }

    // Whether another thread can take the lock right now.
    bool lockIsFree() {
        // The probe needs a thread of its own, because the lock is re-entrant and a try_lock on
        // the owning thread would succeed. The get() call waits for the answer, so nothing is
        // still running when this returns.
        return std::async(std::launch::async,
                          [this] {
                              bool free = lock_.try_lock();
                              // The probing thread must give back what it took, or the next use()
                              // on the test's thread would block.
                              if (free) lock_.unlock();
                              return free;
                          })
            .get();
    }

    GL gl = makeGL(std::make_shared<GLHandle>());
    int gets = 0;
    int releases = 0;
};

TEST(GLContext, NewContextHoldsTheDefaults) {
    CountingContext context;
    EXPECT_EQ(context.width(), 640);
    EXPECT_EQ(context.height(), 480);
    EXPECT_EQ(context.colorBits(), 0);
    EXPECT_EQ(context.depthBits(), 16);
    EXPECT_EQ(context.alphaBits(), 0);
    EXPECT_EQ(context.stencilBits(), 0);
    EXPECT_FALSE(context.created());
}

TEST(GLContext, SettersStoreAndReturnTheSameObject) {
    CountingContext context;
    EXPECT_EQ(&context.setWidth(800).setHeight(600).setColorBits(24).setDepthBits(24).setAlphaBits(8).setStencilBits(8),
              &context);
    EXPECT_EQ(context.width(), 800);
    EXPECT_EQ(context.height(), 600);
    EXPECT_EQ(context.colorBits(), 24);
    EXPECT_EQ(context.depthBits(), 24);
    EXPECT_EQ(context.alphaBits(), 8);
    EXPECT_EQ(context.stencilBits(), 8);
    EXPECT_EQ(&context.setResizeHandler([](std::int32_t, std::int32_t) {}), &context);
}

TEST(GLContext, UseRunsTheBlockWithTheValueUnderTheLock) {
    CountingContext context;
    int runs = 0;
    context.use([&](GL gl) {
        EXPECT_EQ(gl.handle, context.gl.handle);
        EXPECT_FALSE(context.lockIsFree());
        // The lock is re-entrant: use may nest.
        context.use([&](GL) { ++runs; });
        // The outer count is added after the nested use() has returned, so runs is 2 only if both
        // blocks ran. The two gets and two releases show that nesting does not share one pair.
        ++runs;
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(context.gets, 2);
    EXPECT_EQ(context.releases, 2);
    EXPECT_TRUE(context.lockIsFree());
}

TEST(GLContext, ThrowingBlockSkipsReleaseAndFreesTheLock) {
    CountingContext context;
    // The value was fetched before the block threw, hence one get, while the exception passes over
    // releaseGL. The lock still has to be given up on that path.
    EXPECT_THROW(context.use([](GL) { throw std::runtime_error("block"); }), std::runtime_error);
    EXPECT_EQ(context.gets, 1);
    EXPECT_EQ(context.releases, 0);
    EXPECT_TRUE(context.lockIsFree());
}

TEST(GLContext, UseBindingKeepsTheContextItWasMadeFrom) {
    auto first = std::make_shared<CountingContext>();
    std::shared_ptr<CountingContext> holder = first;
    auto bound = zq::utils::use(holder);
    // Pointing holder at another context after binding tells a kept copy from a reference to the
    // variable. With a reference, the count would land on the new context.
    holder = std::make_shared<CountingContext>();
    bound([](GL) {});
    EXPECT_EQ(first->gets, 1);
    EXPECT_EQ(holder->gets, 0);

    GLContext* plain = first.get();
    // A raw pointer can be bound too; the same context's count goes from 1 to 2.
    zq::utils::use(plain)([](GL) {});
    EXPECT_EQ(first->gets, 2);
}

} // namespace
} // namespace zq::brenn

#include "support/closure.h"

#include <gtest/gtest.h>
#include <string>

namespace {

int twice(int x) {
    return 2 * x;
}

struct counter {
    int calls = 0;
    null count(int) {
        ++calls;
        return null();
    }
    std::string mutate(std::string text) {
        text += "!";
        return text;
    }
};

// A member that takes itself out of the sequence while being called.
struct selfRemover : closure<null, int> {
    clSeq<int>* seq = nullptr;
    int calls = 0;
    null operator()(int) override {
        ++calls;
        seq->remove(this);
        return null();
    }
};

} // namespace

TEST(closure, functionAndMethodPassTheirResultThrough) {
    clFunction<int, int> f(twice);
    closure<int, int>& asBase = f;
    EXPECT_EQ(asBase(21), 42);

    counter c;
    clMethod<counter, std::string, std::string> m(&c, &counter::mutate);
    std::string original = "value";
    EXPECT_EQ(m(original), "value!");
    EXPECT_EQ(original, "value") << "the method works on its own copy";
}

TEST(closure, sequenceCallsMembersInOrderAndRemovesEveryOccurrence) {
    counter a, b;
    clMethod<counter, null, int> ma(&a, &counter::count), mb(&b, &counter::count);
    clSeq<int> seq;
    seq(1); // empty: nothing happens

    seq.members = {&ma, &mb, &ma};
    seq(1);
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 1);

    seq.remove(&ma);
    seq.remove(&ma); // absent now: no change
    seq(1);
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 2);
    EXPECT_EQ(seq.members.size(), 1u);
}

TEST(closure, memberMayRemoveItselfDuringItsCall) {
    counter after;
    clMethod<counter, null, int> tail(&after, &counter::count);
    selfRemover remover;
    clSeq<int> seq;
    remover.seq = &seq;
    seq.members = {&remover, &tail};
    seq(0);
    seq(0);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(after.calls, 2);
}

/*
 * Checks the closure templates: wrapped functions and methods pass their results through the base
 * call, and a clSeq calls its members in list order with the caller's value, drops every
 * occurrence on remove, and keeps going when a member removes itself.
 */
#include "support/closure.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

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
    // Takes its text by value, so the appended mark changes only the method's own copy.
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

// Appends its name to a shared journal, and changes its own copy of the argument.
struct journalEntry : closure<null, std::string> {
    journalEntry(std::string n, std::vector<std::string>* j) : name(std::move(n)), journal(j) {}
    null operator()(std::string argument) override {
        journal->push_back(name + ":" + argument);
        argument += "changed";
        return null();
    }
    std::string name;
    std::vector<std::string>* journal;
};

} // namespace

TEST(closure, functionAndMethodPassTheirResultThrough) {
    clFunction<int, int> f(twice);
    // The call goes through a base reference yet still reaches twice: 21 gives 42.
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

    // ma is listed twice, so one call of the sequence counts a twice and b once.
    seq.members = {&ma, &mb, &ma};
    seq(1);
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 1);

    // One remove drops both entries of ma, leaving mb as the only member.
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
    // The first call runs the remover, which takes itself out, and still reaches tail; the second
    // reaches only tail, so remover counts 1 and after counts 2.
    seq(0);
    seq(0);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(after.calls, 2);
}

TEST(closure, sequenceCallsFromFirstToLastEachWithTheCallersValue) {
    std::vector<std::string> journal;
    journalEntry first("first", &journal), second("second", &journal), third("third", &journal);
    clSeq<std::string> seq;
    seq.members = {&second, &first, &third, &first};
    std::string argument = "x";
    // Each member changes only its own copy, so every entry records "x" and the caller's string
    // stays "x".
    seq(argument);
    EXPECT_EQ(journal, (std::vector<std::string>{"second:x", "first:x", "third:x", "first:x"}));
    EXPECT_EQ(argument, "x");
}

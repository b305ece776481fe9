/*
 * Checks that varSubst replaces $c and ${name} references in place from a map, a chain of sources
 * or an unknown-name fallback. Each case runs through applyCase against a fixed expected text and
 * throw flag. A randomized run checks that only varSubstException ever escapes apply.
 */
#include "support/varSubst.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

// Some values look like references ("$b", "${name}") to show that inserted text is not scanned
// again. Keys "", "$", "{" and " x " show that names are taken literally: "$$" gives "dollar".
const std::map<std::string, std::string> variables = {
    {"a", "A"},        {"b", "$b"},    {"$", "dollar"},    {"", "empty"},  {"name", "value"},
    {" x ", "spaced"}, {"{", "brace"}, {"ref", "${name}"}, {"r", "${a}$a"}};

struct substitutionCase {
    const char* text;
    const char* expected; // the text afterwards
    bool throws;
};

// The text is compared even after a throw, so replacements made before the failing reference must
// stay, as "$a$" leaves "A$".
void applyCase(varSubst& substituter, const substitutionCase& c) {
    std::string text = c.text;
    bool threw = false;
    try {
        substituter.apply(text);
    } catch (varSubstException&) {
        threw = true;
    }
    EXPECT_EQ(threw, c.throws) << "text: " << c.text;
    EXPECT_EQ(text, c.expected) << "text: " << c.text;
}

} // namespace

TEST(varSubst, mapSource) {
    const substitutionCase cases[] = {
        {"", "", false},
        {"plain text { } without variables", "plain text { } without variables", false},
        {"$a$a", "AA", false},
        {"x${name}y", "xvaluey", false},
        {"$$", "dollar", false},
        {"${}", "empty", false},
        {"${ x }", "spaced", false},
        {"${a}$a", "AA", false},
        {"${{}", "brace", false},
        {"$b$a", "$bA", false}, // an inserted value is not scanned again
        {"x${ref}y", "x${name}y", false},
        {"${ref}${name}", "${name}value", false},
        {"$r${a}", "${a}$aA", false},
        {"$a$", "A$", true}, // ends after a dollar, earlier replacement stays
        {"$a${name", "A${name", true},
        {"${a}${", "A${", true},
        {"$a$z$a", "A$z$a", true}, // unknown one-character name stops the scan there
        {"${a}${missing}${a}", "A${missing}${a}", true},
    };
    varSubstFn substituter(new varSubstitutionMap(&variables));
    for (const substitutionCase& c : cases) {
        applyCase(substituter, c);
    }
}

TEST(varSubst, chainWithAndWithoutFallback) {
    varSubstitutionMap first(&variables);
    const std::map<std::string, std::string> more = {{"z", "Z"}, {"a", "not asked"}};
    // The first source that answers wins: "a" comes from the first map, so "not asked" never
    // appears. varSubstitutionUnknown then answers every remaining name as <name>, as "$q" gives
    // "<q>".
    auto* withFallback = new varSubstitutionChain;
    withFallback->add(&first);
    withFallback->addOwned(new varSubstitutionMap(&more));
    withFallback->addOwned(new varSubstitutionUnknown);
    varSubstFn fallback(withFallback);
    applyCase(fallback, {"$a$z$q${long one}", "AZ<q><long one>", false});

    // With no fallback, an unknown name throws after earlier references are already replaced.
    auto* strict = new varSubstitutionChain;
    strict->add(&first);
    varSubstFn noFallback(strict);
    applyCase(noFallback, {"$a ${missing}", "A ${missing}", true});

    // An empty chain answers no name, so any reference throws, while text without one passes
    // unchanged.
    varSubstFn emptyChain(new varSubstitutionChain);
    applyCase(emptyChain, {"$a", "$a", true});
    applyCase(emptyChain, {"no variable", "no variable", false});
}

TEST(varSubst, mapAnswersOneCharacterAndBracedNameAlike) {
    varSubstitutionMap source(&variables);
    EXPECT_EQ(source.lookup('a'), source.lookup(std::string("a")));
}

// Whatever the text, the only thing that may leave apply is varSubstException.
TEST(varSubst, anyTextEitherSubstitutesOrThrowsItsOwnException) {
    // A fixed seed makes every run draw the same texts of 0 to 11 characters. The alphabet
    // includes NUL and a high byte.
    std::mt19937 random(20261213);
    const char alphabet[] = {'$', '{', '}', 'a', 'b', 'z', ' ', '\0', '\xff'};
    varSubstitutionMap map(&variables);
    varSubstitutionUnknown unknown;
    auto* chain = new varSubstitutionChain;
    chain->add(&map);
    chain->add(&unknown);
    varSubstFn withFallback(chain);
    varSubstFn strict(new varSubstitutionMap(&variables));
    for (int round = 0; round < 300000; ++round) {
        std::string text(random() % 12, ' ');
        for (char& c : text) {
            c = alphabet[random() % sizeof alphabet];
        }
        // Each text goes through both substituters. Any exception other than varSubstException
        // leaves the test and fails it.
        for (varSubst* substituter :
             {static_cast<varSubst*>(&strict), static_cast<varSubst*>(&withFallback)}) {
            std::string copy = text;
            try {
                substituter->apply(copy);
            } catch (varSubstException&) {
            }
        }
    }
}

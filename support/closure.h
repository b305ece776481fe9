#pragma once

#include <list>

// Callable objects with one argument and one result, used for callbacks everywhere. Callers hold
// a pointer to the abstract closure; behind it stands a plain function, a bound member function,
// or a sequence of closures. No closure owns what it calls.

// The result type of closures that return nothing.
class null {};

class closureBase {
public:
    virtual ~closureBase() {}
};

template <typename R, typename A> class closure : public closureBase {
public:
    virtual R operator()(A argument) = 0;
};

template <typename R, typename A> class clFunction : public closure<R, A> {
public:
    typedef R (*functionType)(A);

    constexpr explicit clFunction(functionType f) : function(f) {}

    R operator()(A argument) override { return function(argument); }

private:
    functionType function;
};

template <typename C, typename R, typename A> class clMethod : public closure<R, A> {
public:
    typedef R (C::*methodType)(A);

    constexpr clMethod(C* o, methodType m) : object(o), method(m) {}

    R operator()(A argument) override { return (object->*method)(argument); }

private:
    C* object;
    methodType method;
};

template <typename R, typename A> class clComposite : public closure<R, A> {
public:
    virtual void remove(closure<R, A>* member) = 0;
};

// Calls its members in order. The list owns its nodes, not the closures they point to.
template <typename A> class clSeq : public clComposite<null, A> {
public:
    null operator()(A argument) override {
        for (auto it = members.begin(); it != members.end();) {
            // Step on first: a member may remove itself from the sequence during its call.
            closure<null, A>* member = *it++;
            (*member)(argument);
        }
        return null();
    }

    void remove(closure<null, A>* member) override { members.remove(member); }

    // Filled by the users directly: the sequence has no add operation of its own.
    std::list<closure<null, A>*> members;
};

#pragma once

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <utility>

namespace context {

// The policy of a wrapper whose call only queues the real call and returns at once.
struct async {};

} // namespace context

namespace wrap_detail {

template <class Policy, class F, class Result> class wrapper;

// Calls of the wrapper post the wrapped function, together with copies of the arguments, to a
// task queue; the function runs later on the queue's thread, and its result is dropped.
template <class R, class... Args> class wrapper<context::async, boost::function<R(Args...)>, void> {
public:
    typedef boost::function<R(Args...)> functionType;
    typedef boost::function<void(boost::function<void()>)> posterType;

    wrapper(functionType function, posterType poster)
        : function(std::move(function)), poster(std::move(poster)) {}

    // The arguments are copied here, so the caller may change its own values at once.
    void operator()(Args... args) const {
        poster(boost::function<void()>(boost::bind(function, std::move(args)...)));
    }

private:
    functionType function;
    posterType poster;
};

} // namespace wrap_detail

namespace context {

// The asynchronous form of the function: calling it queues the call through the poster.
template <class F>
wrap_detail::wrapper<async, F, void> wrap(F function,
                                          boost::function<void(boost::function<void()>)> poster) {
    return wrap_detail::wrapper<async, F, void>(std::move(function), std::move(poster));
}

} // namespace context

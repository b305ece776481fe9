#pragma once

// Runs body(context) so that an exception that leaves it is caught by no caller: the C++ run-time
// finds no handler, calls std::terminate at the throw and leaves the thrower's stack as it is, so
// that the crash guard reports the exception with the frames that threw it.
//
// The toolkit's thread entry and its application entry catch every exception; a thread that lets
// one go there ends in silence (or the service's main function returns as if it had finished).
// Every thread body of the project runs through here, below those catches.
//
// The search for a handler fails at this function's frame (its personality routine says so);
// handlers inside body work as usual, and stack walks go through the frame.
extern "C" void callUncaught(void (*body)(void* context), void* context);

// The same for any callable without arguments.
template <class Function> void callUncaught(Function& body) {
    callUncaught([](void* context) { (*static_cast<Function*>(context))(); }, &body);
}

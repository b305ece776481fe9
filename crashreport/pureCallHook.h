#pragma once

typedef void (*purecallFunction)();

// Sets the function that a call of a pure virtual function runs, and returns the one set before.
// Null stands for the C++ run-time's own behaviour: a message on standard error, then
// std::terminate. Process-wide.
purecallFunction setPurecallHandler(purecallFunction handler);

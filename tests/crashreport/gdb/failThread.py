# Run by gdb attached to a running process: gdb -batch -nx -p PID -x failThread.py, with
# QV_FUNCTION and QV_FAILURE in its environment. Waits until a thread reaches the function, makes
# that thread fail there in the way QV_FAILURE names, and lets the process go on:
#   throw     once the function has returned, its caller calls std::__throw_bad_alloc() (the caller
#             at the instruction after its call: a place it can be unwound from);
#   overflow  the thread's stack pointer goes to the end of its stack, and it calls
#             std::__throw_bad_alloc(), whose first push then lands beyond that end;
#   execute-stack  the thread jumps to code 64 bytes below its stack pointer, where no code lies,
#             as through a smashed return address or function pointer.
#   jump-nowhere  the thread makes room for 64 bytes of locals that point into its stack, as a
#             function keeps them, and jumps (does not call) to address 0x10, where no code lies.
import os

import gdb

function = os.environ["QV_FUNCTION"]
failure = os.environ["QV_FAILURE"]

gdb.execute("set pagination off")
gdb.execute("set confirm off")
# The signals the service gets meanwhile are its own business.
gdb.execute("handle all nostop noprint pass")
gdb.Breakpoint(function)
gdb.execute("continue")
gdb.execute("delete")

if failure == "throw":
    gdb.execute("finish")

process = gdb.selected_inferior().pid
thrower = int(gdb.parse_and_eval("(long) &'std::__throw_bad_alloc()'"))
stack = int(gdb.parse_and_eval("(long) $sp"))


def stack_limit():
    with open("/proc/%d/limits" % process) as limits:
        for line in limits:
            if line.startswith("Max stack size"):
                return int(line.split()[3])
    raise RuntimeError("no stack limit")


def end_of_stack():
    with open("/proc/%d/maps" % process) as maps:
        for line in maps:
            fields = line.split()
            low, high = (int(bound, 16) for bound in fields[0].split("-"))
            if low <= stack < high:
                # The main thread's stack grows until its limit; a thread's ends at its mapping.
                return high - stack_limit() if fields[-1] == "[stack]" else low
    raise RuntimeError("the stack pointer lies in no mapping")


if failure == "throw":
    gdb.execute("set $sp = %d" % (stack - 8))
    gdb.execute("set *(long *) $sp = $pc")
    gdb.execute("set $pc = %d" % thrower)
elif failure == "overflow":
    gdb.execute("set $sp = %d" % end_of_stack())
    gdb.execute("set $pc = %d" % thrower)
elif failure == "execute-stack":
    gdb.execute("set $pc = $sp - 64")
elif failure == "jump-nowhere":
    gdb.execute("set $sp = %d" % (stack - 64))
    for offset in range(0, 64, 8):
        gdb.execute("set *(long *) ($sp + %d) = %d" % (offset, stack))
    gdb.execute("set $pc = 0x10")
else:
    raise RuntimeError("unknown failure " + failure)
gdb.execute("detach")

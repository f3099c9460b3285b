/* Preloaded into the i386 root's programs when they run under qemu's user-mode emulator
 * (scripts/wine/emu32-setup.sh builds it). The emulator leaves the trap number of a fault's
 * signal context at -1, and Wine's 32-bit handlers tell a fault's kind by that number alone:
 * every access violation would become an illegal instruction, and Windows code that probes
 * memory would crash. The handlers that a program installs for SIGSEGV, SIGBUS, SIGFPE and
 * SIGTRAP are wrapped so that the number is filled in from the signal's code first. A trap
 * number that the kernel filled in is left as it is. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stddef.h>
#include <ucontext.h>

enum {
    kTrapDivide = 0,
    kTrapDebug = 1,
    kTrapBreakpoint = 3,
    kTrapOverflow = 4,
    kTrapProtection = 13,
    kTrapPageFault = 14,
    kTrapFloatingPoint = 16,
    kTrapAlignment = 17,
    kTrapUnknown = -1
};

typedef int (*SigactionFunction)(int, const struct sigaction*, struct sigaction*);
typedef void (*InfoHandler)(int, siginfo_t*, void*);

/* The program's own handlers; written before the wrapper is installed for their signal. */
static InfoHandler volatile program_handlers[NSIG];

static int IsFault(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGTRAP;
}

static int TrapNumber(int signal, int code) {
    switch (signal) {
        case SIGSEGV:
            /* A protection fault (privileged instruction, bad selector) comes from the kernel
             * itself; every other segmentation fault is a page fault. */
            return code == SI_KERNEL ? kTrapProtection : kTrapPageFault;
        case SIGBUS:
            return code == BUS_ADRALN ? kTrapAlignment : kTrapPageFault;
        case SIGFPE:
            if (code == FPE_INTDIV) {
                return kTrapDivide;
            }
            return code == FPE_INTOVF ? kTrapOverflow : kTrapFloatingPoint;
        case SIGTRAP:
            return code == TRAP_TRACE ? kTrapDebug : kTrapBreakpoint;
        default:
            return kTrapUnknown;
    }
}

static void FillTrapNumberThenHandle(int signal, siginfo_t* info, void* context) {
    ucontext_t* state = context;
    if (state->uc_mcontext.gregs[REG_TRAPNO] == kTrapUnknown) {
        state->uc_mcontext.gregs[REG_TRAPNO] = TrapNumber(signal, info->si_code);
    }
    program_handlers[signal](signal, info, context);
}

int sigaction(int signal, const struct sigaction* action, struct sigaction* previous) {
    static SigactionFunction next;
    if (next == NULL) {
        next = (SigactionFunction)dlsym(RTLD_NEXT, "sigaction");
    }
    if (signal <= 0 || signal >= NSIG || !IsFault(signal)) {
        return next(signal, action, previous);
    }
    const InfoHandler replaced = program_handlers[signal];
    struct sigaction wrapped;
    const struct sigaction* installed = action;
    if (action != NULL && (action->sa_flags & SA_SIGINFO) != 0) {
        program_handlers[signal] = action->sa_sigaction;
        wrapped = *action;
        wrapped.sa_sigaction = FillTrapNumberThenHandle;
        installed = &wrapped;
    }
    const int result = next(signal, installed, previous);
    if (result != 0) {
        program_handlers[signal] = replaced;
        return result;
    }
    if (previous != NULL && (previous->sa_flags & SA_SIGINFO) != 0 &&
        previous->sa_sigaction == FillTrapNumberThenHandle) {
        previous->sa_sigaction = replaced;
    }
    return result;
}

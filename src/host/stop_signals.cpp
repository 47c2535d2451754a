// The stop signals' handler and the box's child process.
#include "host/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>

namespace host {
namespace {

constexpr int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int STOP_SIGNAL_COUNT = sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0];

// A page shared with the processes forked while a box is up: the noted
// signal and the box's process.
struct BoxShare {
    std::atomic<int> signal{0};
    std::atomic<pid_t> child{0};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the handler reads and writes them");

BoxShare* share = nullptr;
// Read and written by the handler on any thread, and by the catching
// thread: one of the two always sees the other's store.
std::atomic<int> noted{0};
std::atomic<int> waits_open{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads and writes them");
volatile sig_atomic_t box_up = 0;
pid_t owner = 0;
bool caught = false;
struct sigaction previous[STOP_SIGNAL_COUNT];
bool installed[STOP_SIGNAL_COUNT] = {};

// The wake-up of the catching thread in a StopEndsWaits scope: a timer
// that sends SIGALRM to that thread alone, and a handler of SIGALRM without
// SA_RESTART, so that the call the thread is blocked in returns EINTR.
timer_t wake_timer{};
bool wake_timer_made = false;
struct sigaction previous_alarm;
bool alarm_installed = false;

void on_wake(int) {}

// Async-signal-safe.
void start_waking() {
    if (!wake_timer_made) return;
    struct itimerspec t {};
    t.it_value.tv_nsec = 1000000;
    t.it_interval.tv_nsec = STOP_WAKE_INTERVAL_MS * 1000000L;
    timer_settime(wake_timer, 0, &t, nullptr);
}

void stop_waking() {
    if (!wake_timer_made) return;
    struct itimerspec t {};
    timer_settime(wake_timer, 0, &t, nullptr);
}

void default_action_now(int sig) {
    struct sigaction a {};
    a.sa_handler = SIG_DFL;
    sigemptyset(&a.sa_mask);
    sigaction(sig, &a, nullptr);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
    raise(sig);
}

void on_stop_signal(int sig) {
    const int saved_errno = errno;
    if (getpid() != owner) {
        // A process forked from this one that has not yet run a program of
        // its own (the box's): it ends as the signal ends any program.
        default_action_now(sig);
    } else if (int none = 0; !noted.compare_exchange_strong(none, sig)) {
        // Again: the first one has not ended the run yet, whatever holds
        // it up (a box's wait, a blocking call).
        default_action_now(sig);
    } else {
        if (waits_open.load() > 0) start_waking();
        if (share) {
            int none = 0;
            share->signal.compare_exchange_strong(none, sig);
            if (box_up) {
                const pid_t child = share->child.load();
                if (child > 0) kill(child, SIGKILL);
            }
        }
    }
    errno = saved_errno;
}

// In a process forked while a box is up: make it known, and end at once
// when a stop signal came first.
void forked_during_box() {
    if (!box_up || !share) return;
    share->child.store(getpid());
    if (share->signal.load() != 0) _exit(1);
}

} // namespace

void catch_stop_signals() {
    if (caught) return;
    owner = getpid();
    noted.store(0);
    waits_open.store(0);
    if (!share) {
        void* page = mmap(nullptr, sizeof(BoxShare), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page != MAP_FAILED) {
            share = new (page) BoxShare;
            pthread_atfork(nullptr, nullptr, forked_during_box);
        }
    }
    if (share) {
        share->signal.store(0);
        share->child.store(0);
    }
    struct sigaction a {};
    a.sa_handler = on_stop_signal;
    sigemptyset(&a.sa_mask);
    for (int s : STOP_SIGNALS) sigaddset(&a.sa_mask, s);
    a.sa_flags = SA_RESTART;
    for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
        installed[i] = false;
        if (sigaction(STOP_SIGNALS[i], nullptr, &previous[i]) != 0) continue;
        if (previous[i].sa_handler == SIG_IGN) continue;
        installed[i] = sigaction(STOP_SIGNALS[i], &a, nullptr) == 0;
    }
    struct sigaction wake {};
    wake.sa_handler = on_wake;
    sigemptyset(&wake.sa_mask);
    wake.sa_flags = 0;  // no SA_RESTART: the blocking call returns EINTR
    alarm_installed = sigaction(SIGALRM, &wake, &previous_alarm) == 0;
    if (alarm_installed) {
        struct sigevent e {};
        e.sigev_notify = SIGEV_THREAD_ID;
        e.sigev_signo = SIGALRM;
        e._sigev_un._tid = gettid();
        wake_timer_made = timer_create(CLOCK_MONOTONIC, &e, &wake_timer) == 0;
    }
    caught = true;
}

void release_stop_signals() {
    if (!caught) return;
    for (int i = 0; i < STOP_SIGNAL_COUNT; ++i)
        if (installed[i]) sigaction(STOP_SIGNALS[i], &previous[i], nullptr);
    if (wake_timer_made) {
        stop_waking();
        timer_delete(wake_timer);
        wake_timer_made = false;
    }
    if (alarm_installed) {
        // A wake-up still pending is dropped, not taken by the old action.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGALRM, &ignore, nullptr);
        sigaction(SIGALRM, &previous_alarm, nullptr);
        alarm_installed = false;
    }
    caught = false;
    noted.store(0);
    waits_open.store(0);
    if (share) share->signal.store(0);
}

int stop_signal() { return noted.load(); }

StopEndsWaits::StopEndsWaits() {
    if (waits_open.fetch_add(1) == 0 && noted.load() != 0) start_waking();
}

StopEndsWaits::~StopEndsWaits() {
    if (waits_open.fetch_sub(1) == 1) stop_waking();
}

void die_of_signal(int sig) {
    std::fflush(nullptr);
    default_action_now(sig);
}

ModalBoxWait::ModalBoxWait() {
    if (share) share->child.store(0);
    box_up = 1;
}

ModalBoxWait::~ModalBoxWait() {
    box_up = 0;
    if (share) share->child.store(0);
}

} // namespace host

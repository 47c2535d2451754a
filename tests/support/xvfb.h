// An X server of a test's (or a measurement's) own: Xvfb on display :N,
// 1920 x 1080 x 24, no TCP, ended by its owner or with the process that
// started it.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

inline bool xvfb_installed() {
    struct stat st;
    return ::stat("/usr/bin/Xvfb", &st) == 0;
}

class Xvfb {
  public:
    Xvfb() = default;
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Starts the server and waits (at most 5 s) for its socket; false when
    // it did not come up.
    bool start(int display) {
        display_ = display;
        name_ = ":" + std::to_string(display);
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            execl("/usr/bin/Xvfb", "Xvfb", name_.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
        for (int i = 0; i < 100; ++i) {
            struct stat st;
            if (::stat(socket.c_str(), &st) == 0) return true;
            if (!running()) return false;
            usleep(50000);
        }
        return false;
    }

    // Whether the server is still there (false once it has ended).
    bool running() {
        if (pid_ <= 0) return false;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }

    int display() const { return display_; }
    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }

  private:
    pid_t pid_ = -1;
    int display_ = 0;
    std::string name_;
};

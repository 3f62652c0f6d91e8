// main() of the x11 test programs: the real windows on a real X server. Each program starts a
// private Xvfb display of 1600x1000 (or uses the display named by PALLET_X11_DISPLAY, to watch
// the tests on a desktop), runs Qt on the xcb platform, and installs no UI services double: the
// windows open Qt's real dialogs. Without an X server every test is skipped with the reason.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string g_skipReason;

class SkipWithoutDisplay : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!g_skipReason.empty()) GTEST_SKIP() << g_skipReason;
    }
};

// Starts Xvfb on a free display; returns its pid and sets `display`, or returns -1 and sets
// `why`. The server dies with this process (PR_SET_PDEATHSIG), whatever ends it.
pid_t startXvfb(std::string& display, std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = "no pipe for Xvfb";
        return -1;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        why = "could not start Xvfb";
        return -1;
    }
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        int status = 0;
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
        why = WIFEXITED(status) && WEXITSTATUS(status) == 127
                  ? "Xvfb is not installed (Debian package xvfb)"
                  : "Xvfb did not start a display";
        return -1;
    }
    display = ":" + number;
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // CTest's test discovery only lists the tests: no display needed.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    pid_t server = -1;
    std::string display;
    if (const char* given = std::getenv("PALLET_X11_DISPLAY"); given && *given)
        display = given;
    else
        server = startXvfb(display, g_skipReason);
    ::testing::AddGlobalTestEnvironment(new SkipWithoutDisplay);
    if (!g_skipReason.empty()) return RUN_ALL_TESTS();

    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    return result;
}

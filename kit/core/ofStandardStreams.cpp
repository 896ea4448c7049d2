#include "ofStandardStreams.h"

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

void ofGuardStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Those below are open by now, so this number is the lowest free one, which open() gives. Without
        // /dev/null it stays closed: there is nowhere to say so.
        ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
    ofIgnoreBrokenPipeSignal();
}

void ofIgnoreBrokenPipeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
}

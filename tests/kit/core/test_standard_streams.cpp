// The standard streams' start-up guard: closed ones are opened on /dev/null before any file can take their
// numbers, open ones are left as they are, and SIGPIPE is ignored unless the program handles it itself.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ofStandardStreams.h"
#include "process.h"

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void onBrokenPipe(int) {}

}  // namespace

// The child of the test below: closes the descriptors named in VELLOMAR_CLOSE ("12" closes 1 and 2), sets
// a SIGPIPE handler of its own when VELLOMAR_OWN_HANDLER is set, runs the guard, and reports through a
// copy of its output made before what each of 0, 1 and 2 is then ("null", "kept", "other" or "closed"),
// the number the next file opened gets, and what SIGPIPE does.
TEST(StandardStreamsChild, DISABLED_GuardsAfterClosing) {
    const char* closing = std::getenv("VELLOMAR_CLOSE");
    ASSERT_NE(closing, nullptr);
    if (std::getenv("VELLOMAR_OWN_HANDLER") != nullptr) ::signal(SIGPIPE, onBrokenPipe);
    const int report = ::fcntl(1, F_DUPFD_CLOEXEC, 10);
    struct stat before[3] = {};
    for (int fd = 0; fd <= 2; ++fd) ::fstat(fd, &before[fd]);
    for (const char* c = closing; *c != '\0'; ++c) ::close(*c - '0');

    ofGuardStandardStreams();

    struct stat null {};
    ::stat("/dev/null", &null);
    std::string facts = "facts:";
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat now {};
        const bool closed = std::strchr(closing, '0' + fd) != nullptr;
        if (::fstat(fd, &now) != 0) facts += " closed";
        else if (closed && S_ISCHR(now.st_mode) && now.st_rdev == null.st_rdev) facts += " null";
        else if (!closed && sameFile(now, before[fd])) facts += " kept";
        else facts += " other";
    }
    const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    facts += next > 2 ? " next-above-2" : " next-" + std::to_string(next);
    struct sigaction pipeAction {};
    ::sigaction(SIGPIPE, nullptr, &pipeAction);
    facts += pipeAction.sa_handler == SIG_IGN   ? " sigpipe-ignored"
             : pipeAction.sa_handler == SIG_DFL ? " sigpipe-default"
                                                : " sigpipe-own";
    facts += "\n";
    ASSERT_EQ(::write(report, facts.data(), facts.size()), ssize_t(facts.size()));
}

TEST(StandardStreams, ClosedOnesAreOpenedOnDevNullAndSigpipeIsIgnoredUnlessHandled) {
    const struct {
        const char* closing;
        bool ownHandler;
        const char* facts;
    } cases[] = {
        {"", false, "facts: kept kept kept next-above-2 sigpipe-ignored"},
        {"0", false, "facts: null kept kept next-above-2 sigpipe-ignored"},
        {"1", false, "facts: kept null kept next-above-2 sigpipe-ignored"},
        {"2", false, "facts: kept kept null next-above-2 sigpipe-ignored"},
        {"12", false, "facts: kept null null next-above-2 sigpipe-ignored"},
        {"02", false, "facts: null kept null next-above-2 sigpipe-ignored"},
        {"012", false, "facts: null null null next-above-2 sigpipe-ignored"},
        {"", true, "facts: kept kept kept next-above-2 sigpipe-own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("closed: \"") + c.closing + "\"" + (c.ownHandler ? ", own SIGPIPE handler" : ""));
        ProcessOptions options;
        options.setEnvironment = {std::string("VELLOMAR_CLOSE=") + c.closing};
        if (c.ownHandler) options.setEnvironment.push_back("VELLOMAR_OWN_HANDLER=1");
        options.timeoutSeconds = 60;
        const ProcessResult child = runChildTest("StandardStreamsChild.DISABLED_GuardsAfterClosing", options);
        EXPECT_NE(child.output.find(std::string(c.facts) + "\n"), std::string::npos) << child.output;
    }
}

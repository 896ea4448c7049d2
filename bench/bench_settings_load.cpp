// Loading the settings file at its worst, and saving over it as 'j' does: contents built to cost the
// reader most within the size limit, and files beyond it. Every run is a child process of its own, so its
// peak memory (ru_maxrss) is its own. The references come from the same run: the program's own 1.5 KB
// file, and for every case a plain read() of the same bytes (the least a load of them could cost).
// Prints the median time of the repetitions and the largest peak memory for each row.
//
//   bench_settings_load [repetitions]      (default 5)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "ofLog.h"
#include "ofXml.h"
#include "ofxGuiSettings.h"
#include "settings_default_file.h"
#include "soundmesh_parameters.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kLimit = ofXml::kMaxFileBytes;

// The default file with `inside` put just after the start tag of `group`, and `attributes` into that tag.
std::string defaultWith(const std::string& inside, const std::string& attributes = "") {
    std::string text = kDefaultFile;
    const std::string tag = "<group";
    const std::size_t at = text.find(tag) + tag.size();
    text.insert(at + 1, inside);  // after the '>'
    text.insert(at, attributes);
    return text;
}

// Repeats piece(i) for i = 0, 1, ... while the whole text (wrapped by `wrap`) stays within `bytes`.
std::string fill(std::size_t bytes, const std::function<std::string(std::size_t)>& piece,
                 const std::function<std::string(const std::string&)>& wrap) {
    const std::size_t frame = wrap("").size();
    std::string body;
    for (std::size_t i = 0;; ++i) {
        const std::string next = piece(i);
        if (frame + body.size() + next.size() > bytes) break;
        body += next;
    }
    return wrap(body);
}

std::string inGroup(const std::string& body) { return defaultWith(body); }

struct Case {
    std::string name;
    std::function<void(const std::string& path)> make;  // writes the file
    bool plainRead = true;  // false for a file only made (sparse), where a plain read makes no sense
};

void sparse(const std::string& path, off_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, bytes) != 0) std::perror("sparse file");
    if (fd >= 0) ::close(fd);
}

std::vector<Case> cases() {
    const std::size_t n = kLimit;
    std::vector<Case> all;
    auto text = [&all](std::string name, std::function<std::string()> make) {
        all.push_back({std::move(name), [make](const std::string& path) { writeBytes(path, make()); }, true});
    };
    text("the program's own file (reference)", [] { return kDefaultFile; });
    text("attributes, as many as allowed, on every element", [n] {
        std::string element = "<a";
        for (int i = 0; i < ofXml::kMaxAttributes; ++i) element += " a" + std::to_string(i) + "=\"\"";
        element += "/>";
        return fill(n, [element](std::size_t) { return element; }, inGroup);
    });
    text("attributes on one element (refused)", [n] {
        return fill(n, [](std::size_t i) { return " a" + std::to_string(i) + "=\"\""; },
                    [](const std::string& b) { return defaultWith("", b); });
    });
    text("attributes on one element hidden in UTF-7", [n] {
        // Not counted before parsing: only the size bounds them.
        static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const auto utf7 = [](const std::string& ascii) {
            std::string out = "+";
            unsigned bits = 0;
            int count = 0;
            for (const char c : ascii) {
                for (const unsigned byte : {0u, unsigned(static_cast<unsigned char>(c))}) {  // UTF-16BE
                    bits = (bits << 8) | byte;
                    for (count += 8; count >= 6; count -= 6) out += digits[(bits >> (count - 6)) & 63];
                }
            }
            if (count > 0) out += digits[(bits << (6 - count)) & 63];
            return out + "-";
        };
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>";
        std::string body;
        for (std::size_t i = 0;; ++i) {
            const std::string next = body + " a" + std::to_string(i) + "=\"\"";
            if (head.size() + utf7(next).size() + kDefaultFile.size() > n) break;
            body = next;
        }
        std::string text = defaultWith("", utf7(body));
        return head + text;
    });
    text("namespace declarations on one element (refused)", [n] {
        return fill(n, [](std::size_t i) { return " xmlns:p" + std::to_string(i) + "=\"u\""; },
                    [](const std::string& b) { return defaultWith("", b); });
    });
    text("namespaces in scope, prefixed elements", [n] {
        // Nested elements with all the declarations they may have, then prefixed elements inside the
        // innermost that name the outermost prefix: each looks past every declaration in scope.
        std::string open, close;
        for (int e = 0; open.size() < n / 2; ++e) {
            open += "<n";
            for (int i = 0; i < ofXml::kMaxAttributes; ++i) {
                open += " xmlns:p" + std::to_string(e * ofXml::kMaxAttributes + i) + "=\"u\"";
            }
            open += ">";
            close += "</n>";
        }
        return fill(n, [](std::size_t) { return std::string("<p0:a/>"); },
                    [open, close](const std::string& b) { return defaultWith(open + b + close); });
    });
    text("empty elements", [n] { return fill(n, [](std::size_t) { return std::string("<a/>"); }, inGroup); });
    text("elements named like a setting's group", [n] {
        return fill(n, [](std::size_t) { return std::string("<Sound_Params/>"); }, inGroup);
    });
    text("one long text in a setting", [n] {
        std::string text = kDefaultFile;
        const std::size_t at = text.find("<Type>") + 6;
        text.insert(at, std::string(n - text.size(), 'x'));
        return text;
    });
    text("character references", [n] {
        return fill(n, [](std::size_t) { return std::string("&#x41;"); }, [](const std::string& b) {
            std::string text = kDefaultFile;
            text.insert(text.find("<Type>") + 6, b);
            return text;
        });
    });
    text("comments", [n] { return fill(n, [](std::size_t) { return std::string("<!---->"); }, inGroup); });
    text("nesting as deep as it is read, repeated", [n] {
        std::string chain;
        for (int i = 0; i < 250; ++i) chain += "<a>";
        for (int i = 0; i < 250; ++i) chain += "</a>";
        return fill(n, [chain](std::size_t) { return chain; }, inGroup);
    });
    text("nesting deeper than it is read", [n] {
        return fill(n, [](std::size_t) { return std::string("<a>"); }, inGroup);
    });
    text("at the limit, one byte over", [n] {
        std::string text = kDefaultFile;
        text.insert(text.find("<Type>") + 6, std::string(n + 1 - text.size(), 'x'));
        return text;
    });
    text("100 MB of empty elements", [] {
        return fill(100u << 20, [](std::size_t) { return std::string("<a/>"); }, inGroup);
    });
    all.push_back({"2 GB sparse file", [](const std::string& path) { sparse(path, off_t(2) << 30); }, false});
    return all;
}

struct Run {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
    bool done = false;  // what the work returned
};

// Runs `work` in a child; its time as the child measured it, its peak memory as the kernel kept it.
Run inChild(const std::function<bool()>& work) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFd[0]);
        const auto start = Clock::now();
        const bool done = work();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        const bool written = ::write(pipeFd[1], &s, sizeof s) == ssize_t(sizeof s);
        ::_exit(!written ? 2 : done ? 0 : 1);
    }
    ::close(pipeFd[1]);
    Run run;
    const bool got = pid > 0 && ::read(pipeFd[0], &run.seconds, sizeof run.seconds) == ssize_t(sizeof run.seconds);
    ::close(pipeFd[0]);
    int status = 0;
    struct rusage usage {};
    if (pid > 0) ::wait4(pid, &status, 0, &usage);
    run.peakKiB = usage.ru_maxrss;
    run.ok = got && WIFEXITED(status) && WEXITSTATUS(status) < 2;
    run.done = run.ok && WEXITSTATUS(status) == 0;
    return run;
}

bool plainRead(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char chunk[65536];
    for (ssize_t got; fd >= 0 && (got = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, std::size_t(got));
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

// True when the file was read as XML.
bool load(const std::string& path) {
    PanelParameters params;
    return ofxGuiLoadFromFile(params.panel, path);
}

bool save(const std::string& path) {
    PanelParameters params;
    return ofxGuiSaveToFile(params.panel, path);
}

struct Row {
    double medianMs;
    double peakMiB;
    bool ok;
    bool done;
};

Row measure(int repetitions, const Case& c, const std::string& path, bool (*operation)(const std::string&)) {
    std::vector<double> times;
    long peak = 0;
    bool ok = true, done = true;
    for (int r = 0; r < repetitions; ++r) {
        c.make(path);  // afresh: a save replaces it
        const Run run = inChild([&] { return operation(path); });
        times.push_back(run.seconds * 1e3);
        peak = std::max(peak, run.peakKiB);
        ok = ok && run.ok;
        done = done && run.done;
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], double(peak) / 1024, ok, done};
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    ofSetLogLevel(OF_LOG_SILENT);
    TempFolder temp;
    const std::string path = temp.path("settings.xml");
    std::printf("settings file limit: %zu bytes; %d runs each, median time, largest peak memory of the process\n",
                kLimit, repetitions);
    std::printf("%-50s %10s | %8s %7s | %8s %7s %-7s | %8s %7s %-7s\n", "case", "bytes", "read ms", "peak MB",
                "load ms", "peak MB", "loaded", "save ms", "peak MB", "saved");
    for (const Case& c : cases()) {
        c.make(path);
        const auto bytes = std::uintmax_t(fs::file_size(path));
        const Row read = c.plainRead ? measure(repetitions, c, path, plainRead) : Row{0, 0, true, true};
        const Row loaded = measure(repetitions, c, path, load);
        const Row saved = measure(repetitions, c, path, save);
        // A save may be refused too: a compact file that the writer's indentation would take past the limit.
        std::printf("%-50s %10ju | %8.2f %7.1f | %8.2f %7.1f %-7s | %8.2f %7.1f %-7s%s\n", c.name.c_str(), bytes,
                    read.medianMs, read.peakMiB, loaded.medianMs, loaded.peakMiB, loaded.done ? "yes" : "refused",
                    saved.medianMs, saved.peakMiB, saved.done ? "yes" : "refused",
                    read.ok && loaded.ok && saved.ok ? "" : "  (a run failed)");
        std::fflush(stdout);
    }
    fs::remove(path);
    return 0;
}

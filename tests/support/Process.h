// Runs the built programs as a person or a script would: arguments, environment, standard input, and
// what they print, with a bound on how long they may take.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sarnevo::test {

struct Output {
    int exitCode = -1; // -1: ended by a signal or did not end in time
    bool timedOut = false;
    std::string out, err;
    std::vector<std::string> ErrLines() const {
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < err.size()) {
            const size_t nl = err.find('\n', at);
            lines.push_back(err.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
            if (nl == std::string::npos) break;
            at = nl + 1;
        }
        return lines;
    }
};

// A started program with pipes on its standard streams.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {}) {
        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, err[1], 2);
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            if (!env.count(kv.substr(0, kv.find('=')))) envs.push_back(kv);
        }
        for (const auto& [k, v] : env)
            envs.push_back(k + "=" + v);
        std::vector<char*> a, e;
        for (const auto& s : argv)
            a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        for (auto& s : envs)
            e.push_back(s.data());
        e.push_back(nullptr);
        if (posix_spawn(&pid_, a[0], &fa, nullptr, a.data(), e.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    ~Process() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0) ::close(fd);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    // Standard output read so far.
    const std::string& out() const { return result_.out; }
    void Write(const std::string& text) {
        if (in_ >= 0) (void)!::write(in_, text.data(), text.size());
    }
    void CloseInput() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }
    // Reads standard output until it holds a line starting with prefix; false at the end of the
    // output or after the bound.
    bool WaitForLine(const std::string& prefix, std::chrono::milliseconds bound) {
        const auto until = std::chrono::steady_clock::now() + bound;
        for (;;) {
            for (size_t at = 0; at < result_.out.size();) {
                if (result_.out.compare(at, prefix.size(), prefix) == 0) return true;
                const size_t nl = result_.out.find('\n', at);
                if (nl == std::string::npos) break;
                at = nl + 1;
            }
            if (!Pump(until, true)) return false;
        }
    }
    // Everything the program prints until it ends (killed after the bound).
    Output Finish(std::chrono::milliseconds bound) {
        CloseInput();
        const auto until = std::chrono::steady_clock::now() + bound;
        while (out_ >= 0 || err_ >= 0)
            if (!Pump(until, false)) {
                result_.timedOut = true;
                ::kill(pid_, SIGKILL);
                break;
            }
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
            reaped_ = true;
            result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return result_;
    }

private:
    // One wait on the output pipes; false when the bound is over (or, with stopAtEnd, at the end).
    bool Pump(std::chrono::steady_clock::time_point until, bool stopAtEnd) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) return false;
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? out_ : err_;
            if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? result_.out : result_.err).append(buf, static_cast<size_t>(n));
            } else {
                ::close(fd);
                fd = -1;
                if (stopAtEnd && i == 0) return false;
            }
        }
        return true;
    }

    pid_t pid_ = -1;
    bool reaped_ = false;
    int in_ = -1, out_ = -1, err_ = -1;
    Output result_;
};

inline Output RunProgram(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env = {}, const std::string& input = "",
                         std::chrono::milliseconds bound = std::chrono::seconds(120)) {
    Process p(argv, env);
    p.Write(input);
    return p.Finish(bound);
}

} // namespace sarnevo::test

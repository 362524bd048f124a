// Starting a program as a child of the test, so that a test can signal or
// kill it at a moment of its choosing (std::system would wait for it).
#pragma once

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <fcntl.h>

class TChildProcess {
public:
    // Runs Args[0] with Args in Folder, its standard output and error going
    // to Out and Err (paths relative to Folder).
    TChildProcess(const std::vector<std::string>& Args, const std::string& Folder, const std::string& Out,
                  const std::string& Err)
    {
        std::vector<char*> Argv;
        for (const std::string& Arg : Args)
            Argv.push_back(const_cast<char*>(Arg.c_str()));
        Argv.push_back(nullptr);
        Pid = ::fork();
        if (Pid == 0) {
            if (::chdir(Folder.c_str()) != 0)
                ::_exit(126);
            const int OutFd = ::open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int ErrFd = ::open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (OutFd < 0 || ErrFd < 0 || ::dup2(OutFd, 1) < 0 || ::dup2(ErrFd, 2) < 0)
                ::_exit(126);
            ::execv(Argv[0], Argv.data());
            ::_exit(127);
        }
    }
    ~TChildProcess()
    {
        if (Pid > 0 && !Ended) {
            ::kill(Pid, SIGKILL);
            Wait();
        }
    }
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    pid_t Id() const { return Pid; }
    void Signal(int Number) const { ::kill(Pid, Number); }
    // The exit status, or 128 plus the signal that ended it, as a shell reports.
    int Wait()
    {
        int Raw = 0;
        while (::waitpid(Pid, &Raw, 0) < 0 && errno == EINTR) { }
        Ended = true;
        return WIFEXITED(Raw) ? WEXITSTATUS(Raw) : 128 + WTERMSIG(Raw);
    }

private:
    pid_t Pid = -1;
    bool Ended = false;
};

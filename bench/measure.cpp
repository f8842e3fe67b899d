// Runs a command with the given standard input and reports its wall time and
// the peak resident memory of it and its children:  measure INPUT -- CMD ARGS...
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fprintf(stderr, "usage: measure INPUT -- CMD ARGS...\n");
    return 2;
  }
  const std::string input = argv[1];
  int in[2];
  if (pipe(in) != 0) return 2;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    close(in[0]);
    close(in[1]);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  close(in[0]);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) return 2;
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  std::fprintf(stderr, "wall %.3f s, peak RSS %.1f MB, exit %d\n", seconds,
               usage.ru_maxrss / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  std::printf("%.3f %ld\n", seconds, usage.ru_maxrss);
  return 0;
}

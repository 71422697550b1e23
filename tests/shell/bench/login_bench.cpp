// Time from starting the issuer to its login window on screen. Lays a program
// folder of its own (the issuer, its version file and the reference database),
// lets the first start set the installation up unattended, then starts the
// program again and again, each time until the login window shows.
// Usage: dunel_login_bench [runs]   (run by hand; prints min, median and max)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Milliseconds until the program reports its login window, or -1.
double UmaPartida(const fs::path& programa) {
  int canal[2];
  if (pipe(canal) != 0) return -1;
  const auto inicio = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(canal[1], STDOUT_FILENO);
    close(canal[0]);
    execl(programa.c_str(), programa.c_str(), nullptr);
    _exit(127);
  }
  close(canal[1]);
  std::string saida;
  char buf[256];
  double ms = -1;
  for (ssize_t n; (n = read(canal[0], buf, sizeof buf)) > 0;) {
    saida.append(buf, static_cast<size_t>(n));
    if (ms < 0 && saida.find("login-mostrado") != std::string::npos)
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
  }
  close(canal[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int vezes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const fs::path bin = DUNEL_BIN_DIR;
  char modelo[] = "/tmp/dunel-login-bench-XXXXXX";
  if (!mkdtemp(modelo)) return 1;
  const fs::path pasta = modelo;
  fs::copy_file(bin / "Dunel", pasta / "Dunel");
  fs::copy_file(bin / "versaoCTE.txt", pasta / "versaoCTE.txt");
  fs::copy(bin / "BaseNova", pasta / "BaseNova", fs::copy_options::recursive);
  fs::create_directories(pasta / "lock");
  setenv("FIREBIRD_LOCK", (pasta / "lock").c_str(), 1);
  setenv("FIREBIRD_TMP", pasta.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("DUNEL_MEDIR_LOGIN", "1", 1);
  setenv("DUNEL_ADMIN_USUARIO", "ADMIN", 1);
  setenv("DUNEL_ADMIN_SENHA", "medida-de-partida", 1);

  const double primeira = UmaPartida(pasta / "Dunel");  // lays the new installation
  std::vector<double> tempos;
  for (int i = 0; i < vezes; ++i) tempos.push_back(UmaPartida(pasta / "Dunel"));
  fs::remove_all(pasta);
  if (primeira < 0 || std::find(tempos.begin(), tempos.end(), -1.0) != tempos.end()) {
    std::fprintf(stderr, "the login window did not show\n");
    return 1;
  }
  std::sort(tempos.begin(), tempos.end());
  std::printf("first start (new installation) to login: %.0f ms\n", primeira);
  std::printf("start to login window, %d runs: min %.0f ms, median %.0f ms, max %.0f ms\n", vezes, tempos.front(),
              tempos[tempos.size() / 2], tempos.back());
  return 0;
}

#pragma once
// A program folder as the updater finds it, for tests that start the program
// itself: the settings, the version files, the customer's database and the
// reference database beside a copy of the program, read back with outside
// tools. The program is started with the folder as its current folder, so the
// files it writes there stay inside the test's temporary folder.
#include <QElapsedTimer>
#include <QProcess>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fb_test_db.h"

namespace updater_test {

class UpdaterFolder {
public:
  // `customerDdl` / `referenceDdl`: isql scripts run after the version table.
  UpdaterFolder(const std::string& customerDdl, const std::string& referenceDdl) {
    namespace fs = std::filesystem;
    fs::create_directories(dir.path + "/Dados");
    fs::create_directories(dir.path + "/BaseNova");
    customer = dir.path + "/Dados/DUNEL.FDB";
    reference = dir.path + "/BaseNova/BANCO.GDB";
    CreateDatabase(customer);
    CreateDatabase(reference);
    Isql(customer, std::string(kVersaoDDL) + customerDdl);
    Isql(reference, std::string(kVersaoDDL) + referenceDdl);
    dir.Write("zerivuzozav.ini", "[ConfiguracaoLocal]\r\nSERVIDOR=\r\nCaminhoBanco=Dados/DUNEL.FDB\r\n");
    dir.Write("versao.txt", "[Controle]\r\nSVN=1234\r\nversao=3.1\r\nRelease=7\r\nData_Compilacao=25/11/2020 14:30:05\r\n");
    dir.Write("versaoCTE.txt", "[Controle]\r\nSVN=99\r\nversao=4.0\r\nRelease=12\r\nData_Compilacao=01-02-2026 08:00:00\r\n");
  }

  void Start(QProcess& p, const QStringList& args) const {
    const std::string exe = dir.path + "/HalvorinAtualiza";
    std::filesystem::copy_file(UPDATER_EXE, exe, std::filesystem::copy_options::overwrite_existing);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setWorkingDirectory(QString::fromStdString(dir.path));
    p.start(QString::fromStdString(exe), args);
  }

  // Reads the program's step lines ("step | description") until one starts
  // with `prefix` and contains `text`; false when the program ends or the
  // time runs out first. `seen` gets every line read.
  static bool WaitForStep(QProcess& p, const std::string& prefix, const std::string& text, std::string& seen,
                          int ms = 120000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      while (p.canReadLine()) {
        const std::string line = p.readLine().toStdString();
        seen += line;
        if (line.rfind(prefix, 0) == 0 && line.find(text) != std::string::npos) return true;
      }
      if (p.state() != QProcess::Running) return false;
      p.waitForReadyRead(50);
    }
    return false;
  }

  // The files of the folder whose names start with `prefix`.
  std::vector<std::string> Files(const std::string& sub, const std::string& prefix = {}) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir.path + sub, ec)) {
      const std::string n = e.path().filename().string();
      if (n.rfind(prefix, 0) == 0) out.push_back(n);
    }
    return out;
  }

  static std::string ReadAll(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  test_support::TempDir dir;
  std::string customer, reference;
};

}  // namespace updater_test

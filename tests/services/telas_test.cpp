// The two windows offscreen: their controls reach the logic, and (under
// xvfb-run, with DUNEL_SCREENSHOTS set) pictures of them for people.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "backup_teste.h"
#include "services/frm_backup_banco.h"
#include "services/frm_backup_xml.h"
#include "shell/banco_shell.h"
#include "support/temp_dir.h"

namespace services_test {
namespace {

namespace fs = std::filesystem;

void Foto(QWidget& w, const char* nome) {
  const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
  if (pasta.isEmpty()) return;
  fs::create_directories(pasta.toStdString());
  QTest::qWait(100);
  w.grab().save(QString::fromUtf8(pasta) + "/" + nome + ".png");
}

class TelaBackup : public ProgramaTeste {};

TEST_F(TelaBackup, BackupButtonRunsOnceAndTheTreeListsPackages) {
  BancoEmbutido();
  fs::create_directories(backups_);
  std::ofstream(programa_ / "zerivuzozav.ini", std::ios::app)
      << "[ConfiguracaoBackup]\r\nLOCAL_BACKUP=" << backups_.string() << "\r\nDIAS=N\r\n";
  app::ScriptedAskInform ai;
  app::BancoShell banco(*db_);
  services::TfrmBackupBanco w(programa_, {db_.get(), {}}, ai, banco);
  w.resize(640, 480);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* local = w.findChild<QLineEdit*>("Local");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->text().toStdString(), backups_.string());
  auto* fazer = w.findChild<QPushButton*>("sSpeedButton1");
  ASSERT_TRUE(fazer);
  fazer->click();
  EXPECT_FALSE(fazer->isEnabled());
  EXPECT_TRUE(w.TextoStatus().contains("--> FIM DO BACKUP")) << w.TextoStatus().toStdString();
  Foto(w, "backup_banco");

  auto* paginas = w.findChild<QTabWidget*>("Paginas");
  paginas->setCurrentIndex(1);
  const QStringList arvore = w.TextoArvore();
  ASSERT_EQ(arvore.size(), 2);
  EXPECT_TRUE(arvore[0].startsWith("Dia "));
  Foto(w, "restaurar_backup");

  std::ofstream(backups_ / "BackupDUNEL_errado.vorq") << "x";
  w.findChild<QCheckBox*>("CheckDias")->click();
  EXPECT_EQ(w.TextoArvore(), QStringList(QString::fromUtf8(services::kErroHistorico.data())));
  w.close();
  std::string ini;
  std::getline(std::ifstream(programa_ / "zerivuzozav.ini"), ini, '\0');
  EXPECT_NE(ini.find("DIAS=S"), std::string::npos);
}

TEST_F(TelaBackup, UnattendedRunBacksUpByItselfAndEnds) {
  BancoEmbutido();
  fs::create_directories(backups_);
  std::ofstream(programa_ / "zerivuzozav.ini", std::ios::app)
      << "[ConfiguracaoBackup]\r\nLOCAL_BACKUP=" << backups_.string() << "\r\n";
  app::ScriptedAskInform ai;
  app::BancoShell banco(*db_);
  services::TfrmBackupBanco w(programa_, {db_.get(), {}}, ai, banco, 1);
  bool terminou = false;
  QObject::connect(&w, &services::TfrmBackupBanco::Terminado, [&] { terminou = true; });
  w.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return terminou; }, 60000));
  EXPECT_EQ(ai.Textos(), (std::vector<std::string>{std::string(services::kBackupConcluido),
                                                   std::string(services::kBackupFinalizado)}));
  int pacotes = 0;
  for (const auto& e : fs::directory_iterator(backups_)) pacotes += e.path().extension() == ".vorq";
  EXPECT_EQ(pacotes, 1);
  EXPECT_FALSE(w.isVisible());
}

TEST(TelaBackupXML, GenerateButtonWritesTheChosenMonth) {
  test_support::TempDir dir;
  const std::string chave = "3524031122233300018157001000000001100000000" "1";
  const fs::path xml = fs::path(dir.path) / "base/11222333000181/CTe/Transmitidas/CTe/202403/CTe" / (chave + "-cte.xml");
  fs::create_directories(xml.parent_path());
  std::ofstream(xml) << "<cte/>";
  app::ScriptedAskInform ai;
  services::TAcoesBackupXML a;
  a.origens = [&] {
    services::TOrigensXML o;
    o.base = dir.path + "/base";
    o.cnpj = "11222333000181";
    o.pathCTe = o.base + "/11222333000181/CTe/Transmitidas";
    return o;
  };
  services::TfrmBackupXML w(dir.path, ai, a);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_FALSE(w.findChild<QPushButton*>("btnEnviar")->isVisible());  // no e-mail window in this build
  EXPECT_EQ(w.Escolha().destino, (fs::path(dir.path) / "FISCAIS" / "XML").string() + "/");
  services::TEscolhaXML e = w.Escolha();
  e.mes = 3;
  e.ano = 2024;
  w.DefineEscolha(e);
  Foto(w, "backup_xml");
  w.findChild<QPushButton*>("btnBackup")->click();
  EXPECT_EQ(Entradas(e.destino + "202403_XML.zip"), std::vector<std::string>{chave + "-cte.xml"});
  EXPECT_EQ(ai.Textos(), std::vector<std::string>{std::string(services::kBackupXMLConcluido)});
  e.xml = e.pdf = false;
  w.DefineEscolha(e);
  w.findChild<QPushButton*>("btnBackup")->click();
  EXPECT_EQ(ai.Textos().back(), services::kNenhumTipoArquivo);
}

}  // namespace
}  // namespace services_test

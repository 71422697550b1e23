// A restore after a day's work on one workstation: every family of screens
// opened over the program's data module (the SPED screen making its file, the
// reports, trips, MDF-e, CT-e OS, correction letters and lookups), then the
// backup window restores on the embedded engine. Nothing of this program is
// taken for another workstation, and the restored database is the backup's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/emissao/menu_emissao.h"
#include "issuing/cteos/carta/frm_carta_cteos.h"
#include "issuing/cteos/tela/menu_cteos.h"
#include "issuing/mdfe/menu_mdfe.h"
#include "issuing/relatorios/frm_rel_status.h"
#include "platform/util/text/text.h"
#include "registry/frm_consulta.h"
#include "registry/menu_cadastros.h"
#include "registry/pessoas/cad_cliente.h"
#include "services/backup/backup_teste.h"
#include "services/backup/frm_backup_banco.h"
#include "services/registro_servicos.h"
#include "shell/banco_shell.h"
#include "shell/menu/frm_menu.h"
#include "sped/frm_gera_sped.h"
#include "sped/tela_sped.h"

namespace {

namespace fs = std::filesystem;
using app::EntradaMenu;

class RestauraDepoisDasTelas : public services_test::ProgramaTeste {
protected:
  void SetUp() override {
    ProgramaTeste::SetUp();
    BancoEmbutido();
    const platform::db::TConnectionParams params = db_->Params();
    db_.reset();
    dm_ = std::make_unique<data::TDM>(programa_.string(), ai_);
    dm_->Conectar(params);
    data::iEmp = 1;
    data::sRazaoEmp = "EMPRESA TESTE";
    data::sCNPJEmpresa = "11222333000181";
    banco_ = std::make_unique<app::BancoShell>(dm_->Conec());
    logic_ = std::make_unique<app::MenuLogic>(*banco_, *banco_, ai_, programa_);
    app::AcoesMenu acoes;
    acoes.empresaAtual = [] { return 1; };
    menu_ = std::make_unique<app::TfrmMenu>(*logic_, acoes);
    // As the program registers them.
    registry::RegistraCadastros(*menu_);
    services::RegistraServicos(*menu_, ai_, programa_);
    sped::RegistraTelaSped(*menu_);
    app::RegistraTelaCte(*menu_);
    app::RegistraTelaMDFe(*menu_);
    app::RegistraTelaCTeOS(*menu_);
    app::RegistraRelatoriosStatus(*menu_);
    menu_->resize(1024, 700);
    menu_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu_.get(), 60000));
  }
  void TearDown() override {
    menu_.reset();
    dm_.reset();
    data::LimpaContextoLogin();
    ProgramaTeste::TearDown();
  }
  // Runs `acao`, which opens modal windows; each is closed as a person
  // leaves it, and `ver` may act on it first (true: leave it open for now).
  void Modal(const std::function<void()>& acao, const std::function<bool(QWidget*)>& ver = {}) {
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || (ver && ver(w))) return;
      w->close();
    });
    t.start();
    acao();
  }
  services::TfrmBackupBanco* JanelaBackup() const {
    for (QMdiSubWindow* s : menu_->Area()->subWindowList())
      if (auto* b = qobject_cast<services::TfrmBackupBanco*>(s->widget())) return b;
    return nullptr;
  }

  app::ScriptedAskInform ai_;
  std::unique_ptr<data::TDM> dm_;
  std::unique_ptr<app::BancoShell> banco_;
  std::unique_ptr<app::MenuLogic> logic_;
  std::unique_ptr<app::TfrmMenu> menu_;
};

TEST_F(RestauraDepoisDasTelas, EveryFamilyOpenedThenTheRestoreGoesThrough) {
  menu_->Executa(EntradaMenu::BackupBanco);
  services::TfrmBackupBanco* backup = JanelaBackup();
  ASSERT_NE(backup, nullptr);
  backup->Logic().SetLocal(backups_.string());
  fs::create_directories(backups_);
  ASSERT_TRUE(backup->Logic().FazerBackup(QDateTime(QDate::currentDate(), QTime(7, 0))))
      << testing::PrintToString(ai_.Textos());
  {
    platform::db::TQuery q(dm_->Conec().DefaultTransaction(),
                           "INSERT INTO CFOP (COD_CFO, NOME_CFO) VALUES (9999, 'DEPOIS DO BACKUP')");
    q.ExecSQL();
  }

  // The tabs: registrations, trips, CT-e, MDF-e, CT-e OS.
  for (EntradaMenu e : {EntradaMenu::Clientes, EntradaMenu::Funcionarios, EntradaMenu::Veiculos, EntradaMenu::Siglas,
                        EntradaMenu::CFOP, EntradaMenu::CadastroUsuario, EntradaMenu::Viagem, EntradaMenu::CTe,
                        EntradaMenu::MDFe, EntradaMenu::CTeOS})
    Modal([&] { menu_->Executa(e); });
  // The reports, the trip report, a customer lookup and the CT-e OS letters.
  for (EntradaMenu e : {EntradaMenu::RelStatusCTe, EntradaMenu::RelStatusMDFe, EntradaMenu::RelStatusCTeOS,
                        EntradaMenu::RelViagem})
    Modal([&] { menu_->Executa(e); });
  Modal([&] {
    registry::TConsNovoLogic cons(*dm_, registry::ConfigConsCli());
    registry::TFrmConsNovo::Executa(cons, menu_.get());
  });
  Modal([&] { app::AbreCartaCorrecaoCTeOS(menu_.get(), *dm_, ai_, 1); });
  // The SPED screen makes its file, its end message is read and both close.
  bool gerou = false;
  Modal([&] { menu_->Executa(EntradaMenu::GeracaoSped); },
        [&](QWidget* w) {
          auto* sped = qobject_cast<sped::TfrmGeraSped*>(w);
          if (!sped || gerou) return false;
          gerou = true;
          QTimer::singleShot(0, sped, [sped] { QTest::mouseClick(sped->BtnGeraSpedEFD(), Qt::LeftButton); });
          return true;
        });
  ASSERT_TRUE(gerou);
  bool arquivo = false;
  for (const auto& e : fs::recursive_directory_iterator(programa_ / "SPED_EFD")) arquivo = arquivo || e.is_regular_file();
  EXPECT_TRUE(arquivo) << "the SPED screen made no file";

  auto h = backup->Logic().Historico();
  ASSERT_TRUE(h && h->size() == 1 && (*h)[0].pacotes.size() == 1);
  ai_.registros.clear();
  ai_.textos = {std::string("chefe")};
  ai_.respostas = {true, true};  // the restore, then the other windows closing
  ASSERT_TRUE(backup->Logic().Restaurar((*h)[0].pacotes[0].texto)) << testing::PrintToString(ai_.Textos());
  for (const std::string& t : ai_.Textos()) EXPECT_NE(t.rfind(std::string(services::kOutrasEstacoes), 0), 0u) << t;
  EXPECT_EQ(ai_.Textos().back(), services::kFimRestauracao);
  dm_->Conec().Close();
  EXPECT_EQ(platform::util::Trim(services_test::Isql(
                endereco_, "SET HEADING OFF;\nSELECT COUNT(*) FROM CFOP WHERE COD_CFO = 9999;\n")),
            "0");
}

}  // namespace

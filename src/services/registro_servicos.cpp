#include "services/registro_servicos.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "data/dm.h"
#include "data/login_context.h"
#include "data/pastas_documentos.h"
#include "platform/db/dataset.h"
#include "platform/db/local_config.h"
#include "platform/ui/tabbed_mdi_area.h"
#include "platform/util/ini/ini.h"
#include "services/backup/frm_backup_banco.h"
#include "services/arquivos/frm_backup_xml.h"
#include "services/email/frm_config_email.h"
#include "services/email/frm_send_email.h"
#include "services/receita/lista_threads.h"
#include "shell/banco_shell.h"
#include "shell/dialogos/frm_dialog.h"
#include "shell/menu/frm_menu.h"

namespace services {

namespace {

// What the entries share, living as long as the main window.
class Servicos : public QObject {
public:
  Servicos(app::TfrmMenu& menu, app::IAskInform& ai, std::filesystem::path pasta)
      : QObject(&menu), menu_(menu), ai_(ai), pasta_(std::move(pasta)), banco_(data::DM->Conec()) {}

  // The other windows of the work area close (each as its own close does)
  // before the engine takes the database; false when one stays open.
  // `avisa`: from the menu, the user is asked first, and may go back.
  bool FechaOutras(bool avisa, bool restauracao) {
    QWidget* atalhos = menu_.Atalhos();
    bool avisado = !avisa;
    for (QMdiSubWindow* s : menu_.Area()->subWindowList()) {
      QWidget* w = s->widget();
      if (w == atalhos || qobject_cast<TfrmBackupBanco*>(w) || !s->isVisible()) continue;
      if (!avisado) {
        if (!ai_.Pergunta(std::string(restauracao ? kFechaJanelasRestauracao : kFechaJanelasBackup),
                          std::string(kCaptionBackupBanco)))
          return false;
        avisado = true;
      }
      if (!s->close()) return false;
    }
    return true;
  }

  TConexaoBackup Conexao() {
    return {&data::DM->Conec(), [this](bool restauracao) { return FechaOutras(true, restauracao); }};
  }

  QWidget* NovaJanelaBackup() {
    return new TfrmBackupBanco(pasta_, Conexao(), ai_, banco_, 0);
  }

  // At exit: the backup window of the menu closes, and one runs by itself.
  void BackupSaida(QWidget* pai) {
    for (QMdiSubWindow* s : menu_.Area()->subWindowList())
      if (qobject_cast<TfrmBackupBanco*>(s->widget()) && !s->close()) return;
    if (!FechaOutras(false, false)) return;
    class Dialogo : public QDialog {
    public:
      using QDialog::QDialog;
      TfrmBackupBanco* form = nullptr;
      void reject() override {
        if (!form || !form->Logic().Ocupado()) QDialog::reject();
      }
    } d(pai);
    d.setWindowTitle(QString::fromUtf8(kCaptionBackupBanco.data(), static_cast<int>(kCaptionBackupBanco.size())));
    auto* l = new QVBoxLayout(&d);
    l->setContentsMargins(0, 0, 0, 0);
    d.form = new TfrmBackupBanco(pasta_, Conexao(), ai_, banco_, 1, &d);
    l->addWidget(d.form);
    QObject::connect(d.form, &TfrmBackupBanco::Terminado, &d, &QDialog::accept);
    d.resize(640, 480);
    d.exec();
  }

  TOrigensXML Origens() {
    TOrigensXML o;
    o.cnpj = data::sCNPJEmpresa;
    std::string base;
    try {
      platform::db::TDataSet& q = data::DM->QParametros();
      q.Close();
      q.ParamByName("COD_EMP") = data::iEmp;
      q.Open();
      if (!q.Eof()) base = q.FieldByName("PASTA_BASE").AsString();
      q.Close();
    } catch (const std::exception&) {
    }
    // The folders the parameter load gives the components, whichever folder
    // the program was started from.
    const data::TPastasDocumentos pastas = data::PastasDocumentos(base, data::DM->ProgramFolder(), o.cnpj);
    o.base = pastas.base;
    o.pathCTe = data::DM->CTe().Configuracoes().Arquivos().PathCTe;
    o.pathMDFe = data::DM->MDFe().Configuracoes().Arquivos().PathMDFe;
    // Before the first parameter load the components have no folders yet.
    if (o.pathCTe.empty()) o.pathCTe = pastas.cte + "/" + data::kPastaTransmitidas;
    if (o.pathMDFe.empty()) o.pathMDFe = pastas.mdfe + "/" + data::kPastaTransmitidas;
    return o;
  }

  QWidget* NovaJanelaXML() {
    TAcoesBackupXML a;
    a.origens = [this] { return Origens(); };
    a.ultimoPara = [] { return data::DM->LeIni(platform::db::kLocalIniFile, "PosicaoCombobox", "FrmSendEmail.edtPara"); };
    a.empresa = [] { return std::make_pair(data::sRazaoEmp, data::sCNPJEmpresa); };
    a.enviaEmail = [this](const TEmailXML& m) {
      TfrmSendEmail::EnviarEmail(*data::DM, ai_, m.para, m.anexos, m.assunto, m.mensagem, &menu_);
    };
    return new TfrmBackupXML(pasta_, ai_, std::move(a));
  }

private:
  app::TfrmMenu& menu_;
  app::IAskInform& ai_;
  std::filesystem::path pasta_;
  app::BancoShell banco_;
};

}  // namespace

void RegistraServicos(app::TfrmMenu& menu, app::IAskInform& ai, const std::filesystem::path& pastaPrograma) {
  if (!data::DM) return;
  auto* s = new Servicos(menu, ai, pastaPrograma);
  menu.Registra(app::EntradaMenu::BackupBanco, app::TelaMenu{[s] { return s->NovaJanelaBackup(); }, {}});
  menu.Registra(app::EntradaMenu::BackupXML, app::TelaMenu{[s] { return s->NovaJanelaXML(); }, {}});
  menu.Registra(app::EntradaMenu::ConfigEmail, app::TelaMenu{{}, [&ai](QWidget* pai) {
                  TfrmConfigEmail::ShowConfigEmail(*data::DM, ai, pai);
                }});
  menu.DefineBackup([s](QWidget* pai) { s->BackupSaida(pai); });
  // The registry lookups still running are stopped and awaited before the connection closes.
  menu.DefineSaida([] { ListaThreads().TerminarTodos(); });
}

void RegistraServicos(app::TfrmMenu& menu) {
  // The program's dialogs, parented to the main window.
  auto* ai = new app::QtAskInform(&menu);
  QObject::connect(&menu, &QObject::destroyed, [ai] { delete ai; });
  RegistraServicos(menu, *ai, QCoreApplication::applicationDirPath().toStdString());
}

}  // namespace services

#include "shell/inicio/inicio.h"

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <memory>

#include "platform/ui/aplicacao.h"
#include "platform/util/signals/stop_signals.h"
#include "platform/util/text/text.h"
#include "shell/banco_shell.h"
#include "shell/dialogos/frm_dialog.h"
#include "shell/menu/frm_menu.h"
#include "shell/empresa/frm_sel_emp.h"
#include "shell/empresa/frm_sel_certificado.h"
#include "shell/inicio/frm_senha.h"
#include "shell/inicio/inicio_dados.h"

namespace app {

namespace {

// Set by a measuring run: the login window, once on screen, says so on the
// standard output and the program ends there.
bool MedindoLogin() { return qEnvironmentVariableIsSet("DUNEL_MEDIR_LOGIN"); }

class FiltroLoginMostrado : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!visto_ && (e->type() == QEvent::Expose || e->type() == QEvent::Paint)) {
      visto_ = true;
      std::fputs("login-mostrado\n", stdout);
      std::fflush(stdout);
      auto* janela = static_cast<QDialog*>(o);
      QTimer::singleShot(0, janela, [janela] { janela->done(QDialog::Rejected); });
    }
    return QObject::eventFilter(o, e);
  }

private:
  bool visto_ = false;
};

}  // namespace

int ExecutaDunel(const RegistraTelas& registra) {
  QApplication::setApplicationName(QString::fromUtf8(kTituloAplicacao.data(), kTituloAplicacao.size()));
  QtAskInform ai;
  return Executa(QCoreApplication::applicationDirPath().toStdString(), ai, registra);
}

static int ExecutaPartida(const std::filesystem::path& pasta, IAskInform& ai, const RegistraTelas& registra,
                          const std::function<void(TfrmMenu&)>& aoMostrar);

int Executa(const std::filesystem::path& pasta, IAskInform& ai, const RegistraTelas& registra,
            const std::function<void(TfrmMenu&)>& aoMostrar) {
  // SIGTERM or SIGINT, wherever the start stands (a modal login, a message):
  // every window's loop ends, nothing more is asked, and the program leaves
  // through its normal end, closing the database, with the signalled status.
  std::atomic<int> sinal{0};
  QTimer encerra;
  encerra.setInterval(50);
  auto fecha = [&sinal] {
    if (QWidget* w = QApplication::activeModalWidget())
      if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
    QCoreApplication::exit(128 + sinal);
  };
  // Again until the program is out: a window opened on the way out closes too.
  QObject::connect(&encerra, &QTimer::timeout, fecha);
  platform::util::TStopSignalWatch parada([&sinal, &encerra, fecha](int sig) {
    sinal = sig;
    QMetaObject::invokeMethod(&encerra, [&encerra, fecha] {
      fecha();
      encerra.start();
    }, Qt::QueuedConnection);
  });
  const int codigo = ExecutaPartida(pasta, ai, registra, aoMostrar);
  return sinal ? 128 + sinal : codigo;
}

static int ExecutaPartida(const std::filesystem::path& pasta, IAskInform& ai, const RegistraTelas& registra,
                          const std::function<void(TfrmMenu&)>& aoMostrar) {
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own dialogs in Portuguese, Brazilian numbers on any machine.
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) platform::ui::PreparaAplicacao(*a);
  // What escapes a handler and what a box cannot hold are told through the same service.
  TLigaAvisos avisos(ai);
  // The certificate stores' picker, opened by the company wizard through the security facade.
  InstalaSeletorCertificado(ai);
  struct SemSeletor {
    ~SemSeletor() { platform::certstore::SetPicker(nullptr); }
  } semSeletor;

  // The data module: a new machine gets its configuration and database first.
  std::unique_ptr<DadosPrograma> dados = AbreDados(pasta, ai);
  if (!dados) return 1;
  BancoShell banco(dados->Banco());

  if (!VerificaVersao(pasta, banco, ai)) return 1;

  LoginLogic login(banco, ai, pasta);
  {
    TFrmSenha janela(login);
    FiltroLoginMostrado filtro;
    if (MedindoLogin()) janela.installEventFilter(&filtro);
    if (janela.exec() != QDialog::Accepted) return 0;
  }
  dados->EntraUsuario(login.Usuario());

  auto selecionaEmpresa = [&](int tag) {
    SelecaoEmpresaLogic logic(banco, ai, pasta, tag, login.Usuario().codigo, dados->Assistente());
    TFrmSelEmp janela(logic, QApplication::activeWindow());
    const bool entrou = janela.exec() == QDialog::Accepted && janela.Escolhida();
    if (entrou) dados->EntraEmpresa(*janela.Escolhida());
    return entrou;
  };
  if (!selecionaEmpresa(0)) return 0;

  MenuLogic menuLogic(banco, banco, ai, pasta);
  AcoesMenu acoes;
  acoes.empresaAtual = [&] { return dados->Empresa().codigo; };
  acoes.textoEmpresa = [&] { return TextoPainelEmpresa(dados->Empresa().codigo, dados->Empresa().razao); };
  acoes.textoUsuario = [&] {
    return TextoPainelUsuario(login.Usuario().codigo, login.Usuario().nome, login.Usuario().grupo);
  };
  acoes.carregaParametros = [&] { dados->CarregaParametros(); };
  EmpresaUsuario anterior;
  acoes.trocaEmpresa = [&] {
    anterior = dados->Empresa();
    return selecionaEmpresa(1);
  };
  acoes.desfazTroca = [&] { dados->EntraEmpresa(anterior); };
  acoes.desconecta = [&] { dados->Desconecta(); };
  TfrmMenu menu(menuLogic, acoes);
  if (auto* qt = dynamic_cast<QtAskInform*>(&ai)) qt->SetParent(&menu);
  if (IAssistenteEmpresa* assistente = dados->Assistente()) {
    TelaMenu config;
    config.modal = [&, assistente](QWidget*) { assistente->EditarEmpresa(dados->Empresa().codigo); };
    menu.Registra(EntradaMenu::ConfigEmpresa, std::move(config));
  }
  if (registra) registra(menu);
  menu.showMaximized();
  if (aoMostrar) QTimer::singleShot(0, &menu, [&] { aoMostrar(menu); });
  const int codigo = QApplication::exec();
  if (auto* qt = dynamic_cast<QtAskInform*>(&ai)) qt->SetParent(nullptr);
  return codigo;
}

}  // namespace app

#include "issuing/cte/emissao/menu_emissao.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QObject>
#include <memory>

#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/emissao/acoes_lista.h"
#include "issuing/cte/emissao/frm_emissao.h"
#include "issuing/cte/enviar_cte.h"
#include "issuing/cte/funcoes_cte.h"
#include "services/backup_segundo_plano.h"
#include "services/frm_progress_download.h"
#include "services/servicos_config.h"
#include "shell/frm_dialog.h"
#include "shell/frm_menu.h"
#include "shell/telas_dm.h"

namespace app {

namespace {

// The data module and "Enviar" live as long as the window. While a send
// waits on the authority the window stays painted but takes no input and
// does not close.
struct TEnvioDaJanela : QObject {
  TEnvioDaJanela(data::TDM& dm, TfrmEmissao* janela) : QObject(janela), funcoes(dm), enviar(dm, funcoes) {
    janela->installEventFilter(this);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (enviando && e->type() == QEvent::Close) {
      e->ignore();
      return true;
    }
    return QObject::eventFilter(o, e);
  }
  TdmFuncoesCte funcoes;
  TEnviarCte enviar;
  bool enviando = false;
};

}  // namespace

void RegistraTelaCte(TfrmMenu& menu) {
  menu.Registra(EntradaMenu::CTe, TelaFilhaDM([](data::TDM& dm, IAskInform& ai) -> QWidget* {
    auto* f = new TfrmEmissao(dm, ai);
    auto* envio = new TEnvioDaJanela(dm, f);
    envio->funcoes.Transmitir = [f, envio, &ai](const std::function<void()>& passo) {
      envio->enviando = true;
      f->setEnabled(false);
      ai.ShowStatus("Enviando CT-e...");
      struct TFim {
        TfrmEmissao* f;
        TEnvioDaJanela* e;
        IAskInform& ai;
        ~TFim() {
          ai.HideStatus();
          f->setEnabled(true);
          e->enviando = false;
        }
      } fim{f, envio, ai};
      services::RodaEmSegundoPlano([&](const services::TEnviaLinha&) { passo(); }, {},
                                   [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
    };
    envio->funcoes.AbreDownload =
        services::TfrmProgressDownload::Abridor(dm.ProgramFolder(), ai,
                                                services::TConfigServicos::Ler(dm.ProgramFolder()), f);
    f->Emissao().Enviar = [envio, &ai](int cod) {
      try {
        envio->enviar.btnValidarClick(cod);
      } catch (const std::exception& e) {
        ai.Inform(e.what(), "Emissor de CTe", data::TDialogKind::Erro);
      }
    };
    f->Emissao().Previsualizar = [envio, &ai](int cod) {
      try {
        envio->funcoes.Previsualizar(cod);
      } catch (const std::exception& e) {
        ai.Inform(e.what(), "Emissor de CTe", data::TDialogKind::Erro);
      }
    };
    AdicionaAcoesLista(*f, dm, ai);
    return f;
  }));
}

}  // namespace app

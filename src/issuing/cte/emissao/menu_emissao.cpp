#include "issuing/cte/emissao/menu_emissao.h"

#include <QObject>
#include <memory>

#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/emissao/acoes_lista.h"
#include "issuing/cte/emissao/frm_emissao.h"
#include "issuing/cte/enviar_cte.h"
#include "issuing/cte/funcoes_cte.h"
#include "services/frm_espera_rede.h"
#include "services/frm_progress_download.h"
#include "services/servicos_config.h"
#include "shell/frm_dialog.h"
#include "shell/frm_menu.h"

namespace app {

namespace {

// The data module and "Enviar" live as long as the window.
struct TEnvioDaJanela : QObject {
  TEnvioDaJanela(data::TDM& dm, TfrmEmissao* janela) : QObject(janela), funcoes(dm), enviar(dm, funcoes) {}
  TdmFuncoesCte funcoes;
  TEnviarCte enviar;
};

IAskInform& AI() {
  if (data::DM)
    if (auto* ai = dynamic_cast<IAskInform*>(&data::DM->UI())) return *ai;
  static QtAskInform padrao;
  return padrao;
}

}  // namespace

void RegistraTelaCte(TfrmMenu& menu) {
  TelaMenu t;
  t.filha = []() -> QWidget* {
    if (!data::DM) return nullptr;
    auto* f = new TfrmEmissao(*data::DM, AI());
    auto* envio = new TEnvioDaJanela(*data::DM, f);
    auto& ai = AI();
    // The send waits on the authority through the window's runner, as the list's actions do.
    envio->funcoes.Transmitir = services::TEsperaRede::DaJanela(*f, ai).Gancho();
    envio->funcoes.AbreDownload =
        services::TfrmProgressDownload::Abridor(data::DM->ProgramFolder(), ai,
                                                services::TConfigServicos::Ler(data::DM->ProgramFolder()), f);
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
    AdicionaAcoesLista(*f, *data::DM, ai);
    return f;
  };
  menu.Registra(EntradaMenu::CTe, t);
}

}  // namespace app

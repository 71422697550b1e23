/*
 * Puts the CT-e window in the menu and joins it to the objects that do the sending. Each opening
 * builds a TfrmEmissao and a TEnvioDaJanela parented to it, then fills the hooks for the network
 * wait, the validation errors, the download and the two actions "Enviar" and "Previsualizar". The
 * window calls those hooks with the row's code, and what they raise ends as an error message.
 */
#include "issuing/cte/emissao/menu_emissao.h"

#include <QObject>
#include <memory>

#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/emissao/acoes_lista.h"
#include "issuing/cte/emissao/frm_emissao.h"
#include "issuing/cte/enviar_cte.h"
#include "issuing/cte/frm_erros_validacao.h"
#include "issuing/cte/funcoes_cte.h"
#include "services/rede/frm_espera_rede.h"
#include "services/downloads/frm_progress_download.h"
#include "services/servicos_config.h"
#include "shell/dialogos/frm_dialog.h"
#include "shell/menu/frm_menu.h"
#include "shell/menu/telas_dm.h"

namespace app {

namespace {

// The data module and "Enviar" live as long as the window.
struct TEnvioDaJanela : QObject {
  TEnvioDaJanela(data::TDM& dm, TfrmEmissao* janela) : QObject(janela), funcoes(dm), enviar(dm, funcoes) {}
  // Declared before enviar because members are built in declaration order and enviar takes a
  // reference to this one.
  TdmFuncoesCte funcoes;
  TEnviarCte enviar;
};

}  // namespace

void RegistraTelaCte(TfrmMenu& menu) {
  menu.Registra(EntradaMenu::CTe, TelaFilhaDM([](data::TDM& dm, IAskInform& ai) -> QWidget* {
    auto* f = new TfrmEmissao(dm, ai);
    auto* envio = new TEnvioDaJanela(dm, f);
    // The send waits on the authority through the window's runner, as the list's actions do.
    envio->funcoes.Transmitir = services::TEsperaRede::DaJanela(*f, ai).Gancho();
    envio->funcoes.MostraErrosValidacao = [](const std::string& alertas, const std::string& erros,
                                             const std::string& msg) { TfrmErrosValidacao::ShowErros(alertas, erros, msg); };
    envio->funcoes.AbreDownload =
        services::TfrmProgressDownload::Abridor(dm.ProgramFolder(), ai,
                                                services::TConfigServicos::Ler(dm.ProgramFolder()), f);
    // The hook keeps a plain pointer to envio, valid because the window owns both. Exceptions stop
    // here since Qt does not support them passing through its event handlers.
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

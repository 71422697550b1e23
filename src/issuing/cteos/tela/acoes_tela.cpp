/*
 * Ties the document buttons of one CT-e OS window to the code that carries them out and returns
 * the set of callbacks the window calls. The window's own data module first receives its network
 * runner and error viewer; the actions object is then built over that same module, so sending and
 * later calls share both.
 */
#include "issuing/cteos/tela/acoes_tela.h"

#include <QObject>

#include "data/dm.h"
#include "issuing/cte/frm_erros_validacao.h"
#include "issuing/cteos/acoes_cteos.h"
#include "issuing/cteos/carta/frm_carta_cteos.h"
#include "issuing/cteos/tela/frm_cteos.h"
#include "services/rede/frm_espera_rede.h"
#include "services/email/frm_send_email.h"
#include "shell/dialogos/ask_inform.h"

namespace app {

namespace {

// The document actions over the window's data module, freed with the window.
struct TAcoesDaJanela : QObject {
  TAcoesDaJanela(data::TDM& dm, TDMCTeOS& os, IAskInform& ai, QObject* pai) : QObject(pai), acoes(dm, os, ai) {}
  TAcoesCTeOS acoes;
};

}  // namespace

TAcoesDocumentoCTeOS MontaAcoesCTeOS(TfrmCTeOS& janela, data::TDM& dm, IAskInform& ai) {
  TDMCTeOS& os = janela.CTeOS().DMCTeOS();
  // The send and every later call to the authority wait on the window's
  // runner, which keeps it painting.
  os.Transmitir = services::TEsperaRede::DaJanela(janela, ai).Gancho();
  os.MostraErrosValidacao = [](const std::string& alertas, const std::string& erros, const std::string& msg) {
    TfrmErrosValidacao::ShowErros(alertas, erros, msg);
  };
  // Parented to the window, so Qt deletes it along with the window; the callbacks below hold
  // references into it and must not run after that.
  auto* dono = new TAcoesDaJanela(dm, os, ai, &janela);
  TAcoesCTeOS& a = dono->acoes;
  TfrmCTeOS* f = &janela;
  a.AbrirEmail = [&dm, &ai, f](const std::string& para, const std::vector<std::string>& anexos) {
    services::TfrmSendEmail::EnviarEmail(dm, ai, para, anexos, f);
  };

  TAcoesDocumentoCTeOS t;
  // The send goes straight to the data module; the correction letter opens its own form.
  t.Enviar = [&os](int32_t cod) { os.EnviarCTeOS(cod); };
  t.StatusServico = [&a] { a.btnStatusClick(); };
  t.Consultar = [&a](int32_t cod) { a.btnConsultarClick(cod); };
  t.Cancelar = [&a](int32_t cod) { a.btnCancelarClick(cod); };
  t.Imprimir = [&a](int32_t cod) { a.btnImprimirClick(cod); };
  t.Email = [&a](int32_t cod) { a.btnEmailClick(cod); };
  t.Inutilizar = [&a](int32_t cod) { a.btnInutilizarClick(cod); };
  t.CartaCorrecao = [&dm, &ai, f](int32_t cod) { AbreCartaCorrecaoCTeOS(f, dm, ai, cod); };
  return t;
}

}  // namespace app

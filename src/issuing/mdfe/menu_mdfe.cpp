/*
 * Registers the main menu entry of the MDF-e window through a factory that builds the window and
 * connects its hooks. Sending, the later actions and the new-manifest wizard go through one helper
 * object per window, which holds the data module and the actions. The hooks set here are in place
 * before the window is handed back to the menu.
 */
#include "issuing/mdfe/menu_mdfe.h"

#include <QFileDialog>
#include <QObject>
#include <QPointer>

#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/frm_erros_validacao.h"
#include "issuing/mdfe/acoes_mdfe.h"
#include "issuing/mdfe/frm_cad_mdfe.h"
#include "issuing/mdfe/frm_novo_mdfe.h"
#include "issuing/mdfe/funcoes_mdfe.h"
#include "mdfe/manifestos.h"
#include "services/rede/frm_espera_rede.h"
#include "services/email/frm_send_email.h"
#include "shell/dialogos/frm_dialog.h"
#include "shell/menu/frm_menu.h"
#include "shell/menu/telas_dm.h"

namespace app {

namespace {

// The data module and the later actions live as long as the window.
struct TAcoesDaJanela : QObject {
  // Qt deletes a child with its parent, so the lambdas below may keep a raw pointer to this object
  // while the window exists.
  TAcoesDaJanela(data::TDM& dm, QObject* pai) : QObject(pai), funcoes(dm), acoes(dm) {}
  TDMFuncoesMDFe funcoes;
  TAcoesMDFe acoes;
};

}  // namespace

void RegistraTelaMDFe(TfrmMenu& menu) {
  menu.Registra(EntradaMenu::MDFe, TelaFilhaDM([](data::TDM& dm, IAskInform& ai) -> QWidget* {
    auto* f = new TfrmCadMDFe(dm, ai);
    auto* a = new TAcoesDaJanela(dm, f);
    a->funcoes.MostraErrosValidacao = [f](const std::string& alertas, const std::string& erros,
                                          const std::string& msg) {
      (void)f;
      TfrmErrosValidacao::ShowErros(alertas, erros, msg);
    };
    // A cancelled dialog gives an empty string, passed on as no value rather than as an empty
    // path.
    a->acoes.EscolheArquivo = [f]() -> std::optional<std::string> {
      const QString s = QFileDialog::getOpenFileName(f, {}, {}, "Arquivos XML (*.xml)");
      if (s.isEmpty()) return std::nullopt;
      return s.toStdString();
    };
    a->acoes.EditarDadosMDFe = [f, &dm] { return TfrmEncerrarPorEdicao::EditarDadosMDFe(dm, f); };
    a->acoes.EnviarEmail = [f, &dm](const std::vector<std::string>& anexos) {
      services::TfrmSendEmail::EnviarEmail(dm, AskInformDM(), {}, anexos, f);
    };
    // The send (the wizard's too) and the later actions wait on the authority
    // through the window's runner, which keeps the window painting.
    const auto rede = services::TEsperaRede::DaJanela(*f, ai).Gancho();
    a->funcoes.Transmitir = rede;
    a->acoes.Transmitir = rede;
    auto& l = f->CadMDFe();
    l.EnviaMDFe = [a](int32_t c) { return a->funcoes.EnviaMDFe(c); };
    l.Acoes = &a->acoes;
    // The QPointer turns null once the window is destroyed, so the wizard's callback shows the
    // manifest only in a window that still exists.
    QPointer<TfrmCadMDFe> janela(f);
    l.AbreAssistente = [a, janela, &dm] {
      TfrmNovoMDFe::NovoMDFe(
          dm, janela, [a](int32_t c) { return a->funcoes.EnviaMDFe(c); },
          [janela](int32_t codigo) {
            if (janela) janela->CadMDFe().MostraManifesto(codigo);
          });
    };
    return f;
  }));
}

}  // namespace app

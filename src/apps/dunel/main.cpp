// The issuer: the shell, with the menu entries of every family of screens.
#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/emissao/menu_emissao.h"
#include "issuing/cteos/tela/menu_cteos.h"
#include "issuing/mdfe/menu_mdfe.h"
#include "issuing/relatorios/frm_rel_status.h"
#include "platform/ui/aplicacao.h"
#include "platform/util/signals/stop_signals.h"
#include "registry/menu_cadastros.h"
#include "registry/pessoas/frm_cad_cliente.h"
#include "services/receita/consulta_cnpj.h"
#include "services/receita/frm_busca_cnpj.h"
#include "services/registro_servicos.h"
#include "shell/menu/frm_menu.h"
#include "shell/inicio/inicio.h"
#include "sped/tela_sped.h"

int main(int argc, char** argv) {
  // Before any thread: the database client would otherwise swallow SIGTERM.
  platform::util::BlockStopSignals();
  // The top of every window: what a handler fails to do is told, and the program goes on.
  platform::ui::TAplicacao aplicacao(argc, argv);
  // The customer screen's "(F2) Buscar Na Receita": the registry lookup of the outside services.
  registry::TfrmCadCliente::BuscaReceita() = [](QWidget* pai) {
    if (!data::DM) return registry::TDadosReceita{};
    const services::TDadosEmpresa d = services::TfrmBuscaCNPJ::LocalizarReceita(data::DM->ProgramFolder(), pai);
    registry::TDadosReceita r;
    r.Localizado = d.Localizado;
    if (d.Localizado) r.Colunas = services::ColunasCliente(d);
    return r;
  };
  return app::ExecutaDunel([](app::TfrmMenu& menu) {
    registry::RegistraCadastros(menu);
    services::RegistraServicos(menu);
    sped::RegistraTelaSped(menu);
    app::RegistraTelaCte(menu);
    app::RegistraTelaMDFe(menu);
    app::RegistraTelaCTeOS(menu);
    app::RegistraRelatoriosStatus(menu);
  });
}

// The windows while they wait on the authority: the CT-e list's consultation
// and the MDF-e send against a fake authority that answers late, offscreen.
// A timer of the window's thread keeps firing meanwhile, the window is off
// and a second click does nothing; a failed step still reaches the user.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <thread>

#include "acoes_fixture.h"
#include "issuing/cte/emissao/acoes_lista.h"
#include "issuing/cte/emissao/frm_emissao.h"
#include "issuing/mdfe/frm_cad_mdfe.h"
#include "mdfe_fixture.h"
#include "services/rede/frm_espera_rede.h"
#include "shell/dialogos/frm_dialog.h"
#include "shell/dialogos/frm_status.h"

namespace {

using namespace issuing_test;

// While `clique` waits: the ticks of a 50 ms timer, whether the window was off
// and the status line at the fifth tick, when `durante` runs (a second click).
struct TEspera {
  int batidas = 0;
  bool desligada = false;
  std::vector<std::string> status;
};

TEspera Espera(QWidget& janela, app::ScriptedAskInform& ai, QPushButton* botao, const std::function<void()>& durante) {
  TEspera r;
  QTimer relogio;
  relogio.setInterval(50);
  QObject::connect(&relogio, &QTimer::timeout, [&] {
    if (++r.batidas != 5) return;
    r.desligada = !janela.isEnabled();
    r.status = ai.status;
    if (durante) durante();
  });
  relogio.start();
  botao->click();
  relogio.stop();
  return r;
}

size_t PedidosDa(const TFakeAuthority& fake, const std::string& chave) {
  size_t n = 0;
  for (const auto& r : fake.Requests()) n += r.Meta.find("key=" + chave) != std::string::npos ? 1 : 0;
  return n;
}

class EsperaRedeCte : public Acoes {};

TEST_F(EsperaRedeCte, ConsultaDaListaDeixaAJanelaPintandoEUmSegundoCliqueNadaFaz) {
  Iniciar(false, {std::string(kConsulta) + ":delay:2", std::string(kStatus) + ":close"});
  dm->CTe().Configuracoes().WebServices().SetTimeOut(20000);
  Autorizar();
  Exec("update CTE set PROTOCOLO = null where COD = 1");
  Responder(kConsulta, Envelope("cteConsultaCTResult",
                                RetConsSit(100, "Autorizado o uso do CT-e",
                                           ProtCTe("4.00", chave, 100, "Autorizado o uso do CT-e", digest))));
  app::TfrmEmissao f(*dm, ai);
  f.Emissao().SetAcesso([](std::string_view, std::string_view) { return true; });
  app::AdicionaAcoesLista(f, *dm, ai).CarregaParametros = {};
  f.show();
  QApplication::processEvents();
  ASSERT_TRUE(f.Emissao().QCTe().Locate("COD", 1));
  auto* consultar = f.findChild<QPushButton*>("btnConsultar");
  ASSERT_NE(consultar, nullptr);

  QWidget outra;
  std::string recusa;
  const TEspera e = Espera(f, ai, consultar, [&] {
    consultar->click();
    // Another window's step waits for this one: the components are shared.
    try {
      services::TEsperaRede::DaJanela(outra, ai).Roda("x", [] {});
    } catch (const std::exception& x) {
      recusa = x.what();
    }
  });
  EXPECT_GE(e.batidas, 10);  // the answer took two seconds
  EXPECT_TRUE(e.desligada);
  EXPECT_EQ(e.status, std::vector<std::string>{"Consultando CT-e..."});
  EXPECT_EQ(recusa, services::kAguardeRede);
  EXPECT_EQ(PedidosDa(*fake, kConsulta), 1u);
  EXPECT_EQ(Ultima(), "INFO|Emissor de CTe|100: Autorizado o uso do CT-e|");
  EXPECT_EQ(Texto("PROTOCOLO"), "135260000012345");
  EXPECT_TRUE(f.isEnabled());
  EXPECT_EQ(ai.status, (std::vector<std::string>{"Consultando CT-e...", ""}));

  // The service status finds no answer: its failure reaches the error box.
  ai.registros.clear();
  f.findChild<QPushButton*>("btnStatus")->click();
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.back().tipo + "|" + ai.registros.back().titulo, "ERRO|Emissor de CTe");
  EXPECT_FALSE(ai.registros.back().texto.empty());
  EXPECT_TRUE(f.isEnabled());
  EXPECT_EQ(ai.status.back(), "");
}

class EsperaRedeMDFe : public MDFeBanco {
protected:
  app::ScriptedAskInform ai;
};

TEST_F(EsperaRedeMDFe, EnvioDeixaAJanelaPintandoEUmSegundoCliqueNadaFaz) {
  Iniciar({std::string(kSinc) + ":delay:2", std::string(kStatus) + ":close"});
  dm->MDFe().Configuracoes().WebServices().SetTimeOut(20000);
  protocolo = [] { return std::make_pair(100, std::string("Autorizado o uso do MDF-e")); };
  app::TfrmCadMDFe f(*dm, ai);
  f.CadMDFe().SetAcesso([](std::string_view, std::string_view) { return true; });
  // As the program binds the window.
  const auto rede = services::TEsperaRede::DaJanela(f, ai).Gancho();
  funcoesMDFe->Transmitir = rede;
  acoes->Transmitir = rede;
  int envios = 0;
  f.CadMDFe().EnviaMDFe = [&](int c) {
    ++envios;
    return funcoesMDFe->EnviaMDFe(c);
  };
  f.CadMDFe().Acoes = acoes.get();
  f.show();
  QApplication::processEvents();
  ASSERT_TRUE(f.CadMDFe().QMDFe().Locate("CODIGO", 1));
  auto* enviar = f.findChild<QPushButton*>("btnValidar");
  ASSERT_NE(enviar, nullptr);

  const TEspera e = Espera(f, ai, enviar, [&] { enviar->click(); });
  EXPECT_GE(e.batidas, 10);
  EXPECT_TRUE(e.desligada);
  EXPECT_EQ(e.status, std::vector<std::string>{"Enviando MDF-e..."});
  EXPECT_EQ(envios, 1);
  EXPECT_EQ(Pedidos("MDFeRecepcaoSinc"), 1u);
  EXPECT_EQ(MDFe("STATUS_GERAL"), "1") << Mostradas() << (viewer.empty() ? "" : viewer[0].completo);
  EXPECT_EQ(impressoes, 1);
  EXPECT_TRUE(f.isEnabled());

  ai.registros.clear();
  f.findChild<QPushButton*>("btnStatus")->click();
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.back().tipo + "|" + ai.registros.back().titulo, "ERRO|Emissor de MDFe");
  EXPECT_TRUE(f.isEnabled());
  EXPECT_EQ(ai.status, (std::vector<std::string>{"Enviando MDF-e...", "", "Consultando Status do Serviço...", ""}));
}

// The MDF-e component tells its stage from the worker: the status window is
// made and closed by the window's thread.
TEST(EsperaRedeStatus, AvisosDeOutroThreadChegamPeloThreadDaJanela) {
  app::QtAskInform ai;
  auto janela = [] {
    for (auto* w : QApplication::topLevelWidgets())
      if (auto* s = qobject_cast<app::TfrmStatus*>(w); s && s->isVisible()) return s;
    return static_cast<app::TfrmStatus*>(nullptr);
  };
  std::thread([&] { ai.ShowStatus("Consultando MDF-e..."); }).join();
  EXPECT_EQ(janela(), nullptr);
  QApplication::processEvents();
  ASSERT_NE(janela(), nullptr);
  EXPECT_EQ(janela()->Texto(), "Consultando MDF-e...");
  EXPECT_EQ(janela()->thread(), QApplication::instance()->thread());
  std::thread([&] { ai.HideStatus(); }).join();
  QApplication::processEvents();
  EXPECT_EQ(janela(), nullptr);
}

}  // namespace

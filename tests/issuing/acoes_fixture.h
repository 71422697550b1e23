#pragma once
// What the tests of the later actions share: the fake authority over TLS
// answering from files the test writes, CT-e 1 sent and authorised through
// it, and the actions bound to scripted answers.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "cte/conhecimentos.h"
#include "dfe/ssl/facade.h"
#include "cte/support/ws_servicos_test_support.h"
#include "issuing/cte/acoes_cte.h"
#include "issuing/cte/enviar_cte.h"
#include "issuing_fixture.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "shell/dialogos/ask_inform.h"
#include "support/fake_authority/fake_authority.h"
#include "support/fake_authority/test_pki.h"
#include "support/sem_proxy.h"

namespace issuing_test {

namespace pu = platform::util;
using namespace cte_ws_servicos_test;
using test_support::TFakeAuthority;


inline const char* const kSinc = "CTeRecepcaoSincV4_cteRecepcao";
inline const char* const kConsulta = "CTeConsultaV4_cteConsultaCT";
inline const char* const kEvento = "CTeRecepcaoEventoV4_cteRecepcaoEvento";
inline const char* const kStatus = "CTeStatusServicoV4_cteStatusServicoCT";

inline std::string Ler(const std::string& p) {
  auto b = pu::ReadFileBytes(p);
  return b ? *b : std::string();
}

// The service table of both environments at one address.
inline std::vector<std::string> TabelaDosDois(const std::string& base) {
  std::vector<std::string> t = TabelaCompleta(base);
  const size_t n = t.size();
  for (size_t i = 0; i < n; ++i) {
    std::string s = t[i];
    if (s.size() > 3 && s.front() == '[' && s.substr(s.size() - 3) == "_H]") s.replace(s.size() - 3, 3, "_P]");
    if (s.find("Usar=") == 0 && s.size() > 2 && s.substr(s.size() - 2) == "_H") s.replace(s.size() - 2, 2, "_P");
    t.push_back(s);
  }
  return t;
}

class Acoes : public Banco {
protected:
  // `producao`: the documents are issued in production, where the DACTE
  // shows the cancelled mark (the homologation print shows its own).
  void Iniciar(bool producao = false, const std::vector<std::string>& faults = {}) {
    if (!semProxy_) semProxy_.emplace();
    fs::create_directories(folder + "/pki");
    pki = test_support::TTestPki::Make(folder + "/pki", "server-only");
    respostas = folder + "/answers";
    fs::create_directories(respostas);
    // The authority reads its answers folder when it starts: every file is there from the beginning.
    for (const char* k : {kSinc, kConsulta, kEvento, kStatus}) Responder(k, "-");
    test_support::TFakeAuthorityOptions o;
    o.WorkFolder = folder + "/fake";
    fs::create_directories(o.WorkFolder);
    o.ServerCert = pki.ServerCert;
    o.ServerKey = pki.ServerKey;
    o.ClientCA = dunel::test::PkiFile("ca.pem");
    o.Answers = respostas;
    o.Faults = faults;
    o.MaxSeconds = 150;
    o.MaxRequests = 40;
    fake = std::make_unique<TFakeAuthority>(o);
    Estacao(*dm, producao);
    dm->CTe().OnStatusChange = [this](dfe::ZEVIrAZa&) {
      if (dm->CTe().Status() != cte::TStatusVAZaCTe::stCTeRecepcao) return;
      auto& c = dm->CTe().Conhecimentos().Items(0);
      chave = c.NumID();
      digest = c.CTe().signature.DigestValue;
      Responder(kSinc, Envelope("cteRecepcaoResult",
                                RetSincrono("retCTe", 100, "Autorizado o uso do CT-e",
                                            ProtCTe("4.00", chave, 100, "Autorizado o uso do CT-e", digest))));
    };
    envio = std::make_unique<app::TEnviarCte>(*dm, *funcoes);
    envio->CarregaParametros = {};
    acoes = std::make_unique<app::TAcoesCte>(*dm, *funcoes, ai);
    acoes->CarregaParametros = {};
    acoes->Acesso = [this](const std::string&, const std::string& tipo) { return tipo == "E" && podeCancelar; };
    acoes->ImprimirDACTE = [this] { ++impressoes; };
    acoes->Corrige = [this](int32_t cod) { envio->Corrige(cod); };
  }
  // A workstation's CT-e component at the fake authority.
  void Estacao(data::TDM& estacao, bool producao = false) {
    Configurar(fake->BaseURL(), estacao);
    auto& conf = estacao.CTe().Configuracoes();
    conf.WebServices().Params = TabelaDosDois(fake->BaseURL());
    conf.WebServices().SetTimeOut(30000);  // generous: a busy machine must not fail a test that is not about time-outs
    if (producao) conf.WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taProducao);
    conf.Arquivos().PathEvento = folder + "/docs/Eventos";
    estacao.CTe().SSL().CABundle = pki.CA;
  }
  void TearDown() override {
    acoes.reset();
    envio.reset();
    fake.reset();
    Banco::TearDown();
  }
  void Responder(const std::string& k, const std::string& texto) {
    std::ofstream(respostas + "/" + k + ".xml", std::ios::binary | std::ios::trunc) << texto;
  }
  // CT-e 1 sent and authorised: its XML and PDF saved, the row received.
  void Autorizar() {
    envio->btnValidarClick(1);
    ASSERT_EQ(funcoes->UltimoResultado(), app::TResultadoEnvio::Autorizado);
    ASSERT_EQ(Texto("ENVIO_CHAVE"), chave);
    ai.registros.clear();
  }
  std::string Linha() {
    return Texto("coalesce(ENVIO_STATUS_TRANSMITIDA, '-') || coalesce(ENVIO_STATUS_RECEBIDO, '-') || "
                 "coalesce(ENVIO_STATUS_CANCELADO, '-') || '|' || coalesce(JUSTIFICA_CANCEL, '')");
  }
  std::string Arquivo(int cod = 1) {
    auto& q = funcoes->QCTe();
    q.Close();
    q.ParamByName("cod_emp") = 1;
    q.ParamByName("cod") = cod;
    q.Open();
    const std::string a = funcoes->ArquivoXml(q);
    q.Close();
    return a;
  }
  std::string Ultima() {
    if (ai.registros.empty()) return "(nada)";
    const auto& r = ai.registros.back();
    return r.tipo + "|" + r.titulo + "|" + r.texto + "|" + r.detalhes;
  }
  std::string EventoCancelamento(int cStat) {
    return Envelope("cteRecepcaoEventoResult", RetEvento(chave, cStat, "110111"));
  }

  app::ScriptedAskInform ai;
  test_support::TTestPki pki;
  std::string respostas, chave, digest;
  std::optional<test_support::TSemProxy> semProxy_;  // from the first server to the end of the test
  std::unique_ptr<TFakeAuthority> fake;
  std::unique_ptr<app::TEnviarCte> envio;
  std::unique_ptr<app::TAcoesCte> acoes;
  bool podeCancelar = true;
  int impressoes = 0;
};

}  // namespace issuing_test

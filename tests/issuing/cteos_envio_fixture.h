#pragma once
// What the CT-e OS sending and action tests share: the company of the
// issuing tests with its CT-e OS parameters, a bus, one CT-e OS row from São
// Paulo to Rio de Janeiro ready to send, the fake authority over TLS that
// authorises CT-e OS by itself, and xmllint as the reader of what was made.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "acoes_fixture.h"
#include "issuing/cteos/acoes_cteos.h"
#include "issuing/cteos/dm_cteos.h"
#include "support/fake_authority/process.h"
#include "support/sem_proxy.h"

namespace issuing_test {

class EnvioCTeOSBase : public Banco {
protected:
  void SetUp() override {
    Banco::SetUp();
    Exec("update EMPRESA set EST_EMP = 'SP', CID_EMP = 'SAO PAULO', CODIGO_MUNICIPIO = '3550308', "
         "END_EMP = 'RUA DAS FLORES', NUMERO_EMP = '10', BAI_EMP = 'CENTRO', CEP_EMP = '01001-000', "
         "FANTASIA_EMP = 'TESTE' where COD_EMP = 1");
    Exec("update PARAMETROS_CTE set CTEOS_SERIE = 1, CTEOS_NUMERO = 1 where COD_EMP = 1");
    // The plate stored in lower case, as a box without a mask let it be typed:
    // the document writes it in capitals.
    Exec("insert into VEICULOS (COD, COD_EMP, PLACA, RENAVAM, UF_LICENCIADO) values (3, 1, 'abc1d23', "
         "'12345678901', 'SP')");
    Exec("insert into VEICULOS (COD, COD_EMP, PLACA, RENAVAM, UF_LICENCIADO) values (4, 1, '(A,B)-1', "
         "'12345678901', 'SP')");
    // A person as a second taker: an 11-digit CPF.
    Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ENDRES_CLI, NUMRES_CLI, BAIRES_CLI, CIDRES_CLI, ESTRES_CLI, "
         "CEPRES_CLI, CNPJ_CLI, DOC_CLI, CODIGO_IBGE, COD_PAIS) values (3, 'F', 'PASSAGEIRO EXEMPLO', 'RUA A', '1', "
         "'CENTRO', 'SAO PAULO', 'SP', '01001-000', '123.456.789-09', '', 3550308, 1058)");
    Linha(1);
    os = std::make_unique<app::TDMCTeOS>(*dm);
    os->CarregaParametros = {};
    os->Acesso = [this](const std::string& f, const std::string& t) {
      pedidos.push_back(f + t);
      return direitos.find(t) != std::string::npos;
    };
    os->MostraErrosValidacao = [this](const std::string& a, const std::string& e, const std::string& m) {
      viewer.push_back({a, e, m});
    };
    os->ImprimirDACTE = [this](cte::Conhecimento&) { ++impressoes; };
  }
  void TearDown() override {
    acoes.reset();
    os.reset();
    fake.reset();
    Banco::TearDown();
  }

  // The row `cod`: taker 1 (a company with a state registration), bus 3,
  // São Paulo to Rio de Janeiro, 1000 of value, 11 % INSS retained.
  void Linha(int cod, const std::string& extra_cols = "", const std::string& extra_vals = "") {
    Exec("insert into CTE_OS (COD, COD_EMP, DH_EMISS, MUN_INI, MUN_FIM, TOMADOR, CFOP, VEICULO, VALOR_PREST, "
         "QUANT_CARGA, STATUS, OBS, IMP_CST, IMP_BC, IMP_PICMS, IMP_VICMS, IMP_PINSS, FRETAMENTO_TIPO, FRETAMENTO_DH, "
         "RODOOS_TAF, RODOOS_REG" + extra_cols + ") values (" + std::to_string(cod) +
         ", 1, current_timestamp, 3550308, 3304557, 1, 5357, 3, 1000, 40, 0, 'VIAGEM DE TURISMO', '00', 1000, 12, "
         "120, 11, 1, current_timestamp + 1, '123456789012', '123'" + extra_vals + ")");
  }

  // The fake authority over TLS; `respostas` holds canned answers by key.
  void Autoridade(const std::map<std::string, std::string>& respostas = {}) {
    if (!semProxy_) semProxy_.emplace();
    fake.reset();
    const std::string raiz = folder + "/fake" + std::to_string(++autoridades);
    fs::create_directories(raiz + "/answers");
    fs::create_directories(raiz + "/work");
    if (pki.CA.empty()) {
      fs::create_directories(folder + "/pki");
      pki = test_support::TTestPki::Make(folder + "/pki", "server-only");
    }
    for (const auto& [k, v] : respostas) std::ofstream(raiz + "/answers/" + k + ".xml", std::ios::binary) << v;
    test_support::TFakeAuthorityOptions o;
    o.WorkFolder = raiz + "/work";
    o.ServerCert = pki.ServerCert;
    o.ServerKey = pki.ServerKey;
    o.ClientCA = dunel::test::PkiFile("ca.pem");
    o.Answers = raiz + "/answers";
    o.MaxSeconds = 150;
    o.MaxRequests = 40;
    o.AuthoriseCte = true;
    fake = std::make_unique<test_support::TFakeAuthority>(o);
    Configurar(fake->BaseURL());
    auto& conf = dm->CTe().Configuracoes();
    conf.WebServices().Params = TabelaDosDois(fake->BaseURL());
    dm->CTe().LerParamsIni(false);  // a second authority listens elsewhere
    conf.WebServices().SetTimeOut(30000);  // generous: a busy machine must not fail a test that is not about time-outs
    conf.Arquivos().PathEvento = folder + "/docs/Eventos";
    dm->CTe().SSL().CABundle = pki.CA;
    if (!acoes) {
      acoes = std::make_unique<app::TAcoesCTeOS>(*dm, *os, ai);
      acoes->CarregaParametros = {};
      acoes->Acesso = os->Acesso;
      acoes->ImprimirDACTE = [this] { ++impressoes; };
      acoes->AbrirEmail = [this](const std::string& para, const std::vector<std::string>& anexos) {
        email = para;
        this->anexos = anexos;
      };
    }
  }

  std::string Os(const std::string& campo, int cod = 1) {
    const auto v = Valor("select " + campo + " from CTE_OS where COD_EMP = 1 and COD = " + std::to_string(cod));
    return v.IsNull() ? std::string("<null>") : v.AsString();
  }
  std::string Saida(const std::string& cmd) {
    std::string out;
    dunel::test::RunCommand(cmd, &out);
    return out;
  }
  // One XPath text of an XML file, by xmllint.
  std::string XPath(const std::string& arquivo, const std::string& caminho) {
    std::string out;
    dunel::test::RunCommand("xmllint --xpath " + dunel::test::ShellQuote("string(" + caminho + ")") + " " +
                                dunel::test::ShellQuote(arquivo) + " 2>/dev/null",
                            &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  // The first file below `pasta` whose name ends in `fim`.
  static std::string Acha(const std::string& pasta, const std::string& fim) {
    if (!fs::exists(pasta)) return {};
    for (const auto& e : fs::recursive_directory_iterator(pasta)) {
      const std::string n = e.path().filename().string();
      if (n.size() >= fim.size() && n.compare(n.size() - fim.size(), fim.size(), fim) == 0) return e.path().string();
    }
    return {};
  }
  std::string Ultima() {
    if (ai.registros.empty()) return "(nada)";
    const auto& r = ai.registros.back();
    return r.tipo + "|" + r.titulo + "|" + r.texto;
  }

  std::unique_ptr<app::TDMCTeOS> os;
  std::unique_ptr<app::TAcoesCTeOS> acoes;
  std::optional<test_support::TSemProxy> semProxy_;  // from the first server to the end of the test
  std::unique_ptr<test_support::TFakeAuthority> fake;
  test_support::TTestPki pki;
  app::ScriptedAskInform ai;
  std::string direitos = "IAE";
  std::vector<std::string> pedidos;
  std::string email;
  std::vector<std::string> anexos;
  int autoridades = 0;
};

}  // namespace issuing_test

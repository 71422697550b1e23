/*
 * Fills a test database with CT-e OS rows and builds the window's logic over them, with the
 * document actions and the access check replaced by recorders. SetUp stores the rows before each
 * test, and the test then calls Tela for a logic object. Its callbacks write into the fixture's
 * own lists through this, so that object must not outlive the fixture. The remaining helpers read
 * back stored columns, the rights asked and the last message.
 */
#pragma once
// The CT-e OS window's rows: a company that issues CT-e OS, takers with and
// without income-tax withholding, and one row in each state a document
// passes through.
#include <memory>
#include <string>
#include <vector>

#include "issuing/cteos/tela/cteos_tela.h"
#include "issuing_fixture.h"
#include "shell/dialogos/ask_inform.h"

namespace cteos_tela_test {

class TelaCTeOSBanco : public issuing_test::Banco {
protected:
  app::ScriptedAskInform ai;
  std::vector<std::string> chamadas;     // the document actions called, "Acao:cod"
  std::vector<std::string> direitos;     // the rights asked, "CT2" + type
  // Read when the check runs, so a test can change the answer between clicks on the same window.
  bool permitido = true;

  // Row codes: 1 new, 2 authorised, 3 cancelled, 4 voided, 5 rejected (217),
  // 6 sent without an answer.
  void SetUp() override {
    Banco::SetUp();
    Exec("update or insert into MUNICIPIOS (CODIGO_MUNICIPIO, DESCRICAO, UF) values (3550308, 'SAO PAULO', 'SP') "
         "matching (CODIGO_MUNICIPIO)");
    Exec("update or insert into MUNICIPIOS (CODIGO_MUNICIPIO, DESCRICAO, UF) values (3304557, 'RIO DE JANEIRO', "
         "'RJ') matching (CODIGO_MUNICIPIO)");
    Exec("update CLIENTE set ATIVO_CLI = 'S'");
    // Customer 1 alone gets a rate here: 1.5 % of 2000 withholds 30.
    Exec("update CLIENTE set PERC_IMPOSTO_RENDA_CTOS = 1.5 where COD_CLI = 1");
    // Inserted after the update that makes the existing customers active, which would otherwise
    // turn this one to 'S' too.
    Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ATIVO_CLI) values (3, 'J', 'CLIENTE INATIVO', 'N')");
    Exec("insert into VEICULOS (COD, COD_EMP, PLACA) values (3, 1, 'ABC1D23')");
    Exec("update PARAMETROS_CTE set CTEOS_SERIE = 1, CTEOS_NUMERO = 20, CTEOS_REG_EST = '12345', CTEOS_TAF = 'TAF9', "
         "OBSERVACAO = ' OBS DA EMPRESA' where COD_EMP = 1");
    // A veiculo of 0 is stored as null, and chave only tells whether the row gets a key and a
    // protocol. The numbers run against the codes, so sorting by number descending gives 6, 5, 2,
    // 1, 3, 4.
    struct Linha {
      int cod, numero, tomador, veiculo, status;
      const char *transmitida, *chave;
    } linhas[] = {
        {1, 5, 1, 3, 0, "N", ""},   {2, 6, 2, 0, 100, "S", "K"}, {3, 4, 1, 0, 101, "S", "K"},
        {4, 3, 2, 3, 102, "N", ""}, {5, 7, 2, 0, 217, "S", "K"}, {6, 8, 1, 0, 0, "S", "K"},
    };
    for (const auto& l : linhas) {
      // The code is pasted in as one digit of the day, the key and the protocol, so it has to stay
      // between 1 and 9. Row 2 gets 43 threes and a 2, 44 digits in all.
      const std::string c = std::to_string(l.cod);
      Exec("insert into CTE_OS (COD, COD_EMP, SERIE, NUMERO, DH_EMISS, MUN_INI, MUN_FIM, TOMADOR, VEICULO, "
           "VALOR_PREST, STATUS, STATUS_TRANSMITIDA, CHAVE, PROTOCOLO, IMP_CST, DESC_SERVICO) values (" +
           c + ", 1, 1, " + std::to_string(l.numero) + ", '2026-03-0" + c + " 10:00', 3550308, 3304557, " +
           std::to_string(l.tomador) + ", " + (l.veiculo ? std::to_string(l.veiculo) : "null") + ", 100, " +
           std::to_string(l.status) + ", '" + l.transmitida + "', " +
           (*l.chave ? "'" + std::string(43, '3') + c + "'" : "null") + ", " +
           (*l.chave ? "'13526000000077" + c + "'" : "null") + ", '00', 'TRANSPORTE DE PESSOAS')");
    }
  }

  std::unique_ptr<app::TCTeOSLogic> Tela() {
    auto l = std::make_unique<app::TCTeOSLogic>(*dm, ai);
    // The right is noted before the answer, so refused requests are recorded as well.
    l->SetAcesso([this](std::string_view f, std::string_view t) {
      direitos.push_back(std::string(f) + std::string(t));
      return permitido;
    });
    // The inner function keeps only the pointer to the name, which is enough because the names
    // passed are string literals.
    auto grava = [this](const char* nome) {
      return [this, nome](int32_t cod) { chamadas.push_back(std::string(nome) + ":" + std::to_string(cod)); };
    };
    l->Acoes.Enviar = grava("Enviar");
    l->Acoes.Consultar = grava("Consultar");
    l->Acoes.Cancelar = grava("Cancelar");
    l->Acoes.Imprimir = grava("Imprimir");
    l->Acoes.Email = grava("Email");
    l->Acoes.Inutilizar = grava("Inutilizar");
    l->Acoes.CartaCorrecao = grava("CartaCorrecao");
    l->Acoes.StatusServico = [this] { chamadas.push_back("StatusServico"); };
    return l;
  }

  // Null comes back as "<null>", which keeps it apart from an empty text.
  std::string Os(const std::string& campo, int cod) {
    const auto v = Valor("select " + campo + " from CTE_OS where COD_EMP = 1 and COD = " + std::to_string(cod));
    return v.IsNull() ? "<null>" : v.AsString();
  }
  // Joined without a separator, so comparing with "CT2A" also proves the right was asked just
  // once; twice would give "CT2ACT2A".
  std::string Direitos() const {
    std::string r;
    for (const auto& d : direitos) r += d;
    return r;
  }
  // Empty when no dialog was recorded, so a test can compare with "" to show that nothing was
  // said.
  std::string Ultima() const { return ai.registros.empty() ? std::string() : ai.registros.back().texto; }
};

}  // namespace cteos_tela_test

#pragma once
// What the issuing tests share: a fresh database from the reference with a
// company that can issue, its parties and one road CT-e ready to send; TDM
// over it, the CT-e component configured for the homologation services at a
// given address with the test certificate, and a mail component that keeps
// what it was asked to send.
#include <ctime>
#include <deque>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cte/component.h"
#include "cte/support/ws_test_support.h"
#include "data/data_fixture.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "issuing/cte/funcoes_cte.h"
#include "platform/db/query.h"
#include "platform/mail/mail.h"
#include "platform/util/files/files.h"
#include "support/firebird/firebird_test.h"
#include "support/pki/pki.h"

namespace issuing_test {

namespace fs = std::filesystem;
using platform::db::TQuery;

// The mail component's side: what one Send() carried.
struct MailGravado : platform::mail::TVAZaMail {
  struct Mensagem {
    std::vector<std::string> para, anexos;
    std::string assunto;
  };
  std::vector<Mensagem> enviadas;
  Mensagem atual;
  bool falhar = false;
  void Clear() override { atual = {}; }
  void AddAddress(const std::string& a, const std::string&) override { atual.para.push_back(a); }
  void AddCC(const std::string&) override {}
  void AddBCC(const std::string&) override {}
  void AddReplyTo(const std::string&) override {}
  void SetSubject(const std::string& s) override { atual.assunto = s; }
  void SetBody(const std::string&) override {}
  void SetAltBody(const std::string&) override {}
  void ClearAttachments() override { atual.anexos.clear(); }
  void AddAttachment(const std::string&, const std::string& nome) override { atual.anexos.push_back(nome); }
  void AddAttachmentFile(const std::string& p) override { atual.anexos.push_back(p); }
  void Send() override {
    if (falhar) throw std::runtime_error("SMTP indisponível");
    enviadas.push_back(atual);
  }
};

// The scripted interface, with yes/no answers in order (yes when none are left).
struct Respostas : data_test::ScriptedUI {
  std::deque<bool> sim;
  // Run after each message, as the closing of a real one would (it hands
  // the focus back to the window it belongs to).
  std::function<void()> aoInformar;
  void Inform(const std::string& text, const std::string& title, data::TDialogKind kind,
              const std::string& details) override {
    ScriptedUI::Inform(text, title, kind, details);
    if (aoInformar) aoInformar();
  }
  bool Ask(const std::string& text, const std::string& title) override {
    shown.push_back(title + "|" + text);
    if (sim.empty()) return true;
    const bool r = sim.front();
    sim.pop_front();
    return r;
  }
};

using TExec = std::function<void(const std::string&)>;

// The company that issues from São Paulo (series 1, next number 10) and two
// customers: the sender, who takes the CT-e and has an e-mail, and the recipient.
inline void SemearEmpresa(const TExec& Exec) {
  Exec("update EMPRESA set CNPJ_EMP = '12345678000195', INSC_EMP = '111.111.111.111', "
       "RAZAO_EMP = 'TRANSPORTES TESTE LTDA', TIPO_EMP = 1, TEL_EMP = '(11)3333-4444' where COD_EMP = 1");
  Exec("update PARAMETROS_CTE set SERIE = 1, NUMERO_INICIAL = 10 where COD_EMP = 1");
  Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ENDRES_CLI, NUMRES_CLI, BAIRES_CLI, CIDRES_CLI, ESTRES_CLI, "
       "CEPRES_CLI, CNPJ_CLI, DOC_CLI, CODIGO_IBGE, EMAIL_CLI) values (1, 'J', 'REMETENTE EXEMPLO SA', 'AV PAULISTA', "
       "'1000', 'BELA VISTA', 'SAO PAULO', 'SP', '01310-100', '11.222.333/0001-81', '222222222222', 3550308, "
       "'tomador@example.com.br')");
  Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ENDRES_CLI, NUMRES_CLI, BAIRES_CLI, CIDRES_CLI, ESTRES_CLI, "
       "CEPRES_CLI, CNPJ_CLI, DOC_CLI, CODIGO_IBGE, COD_PAIS) values (2, 'J', 'DESTINATARIO EXEMPLO LTDA', "
       "'RUA DO PORTO', '5', 'CENTRO', 'RIO DE JANEIRO', 'RJ', '20000-000', '11.444.777/0001-61', 'ISENTO', "
       "3304557, 1058)");
}

// One road CT-e `cod` from São Paulo to Rio de Janeiro paid by the sender.
inline void SemearCte(const TExec& Exec, int cod) {
  const std::string c = std::to_string(cod);
  Exec("insert into CTE (COD, COD_EMP, CFOP, MODO, TIPO_SERVICO, INI_IBGE, FIM_IBGE, RETIRA, CST, P_ICMS, BC, V_ICMS, "
       "VALOR_PRESTACAO, VALOR_RECEBER, COD_REMETENTE, COD_DESTINATARIO, REMETENTE, COM_DESTINATARIO, COM_TOMADOR, "
       "MODELO, CARGA_VALOR, CARGA_PRODUTO_PRED, RNTRC, OBS) values (" + c + ", 1, 5353, 0, 0, 3550308, 3304557, 'N', "
       "'00', 12, 100, 12, 100, 100, 1, 2, 0, 'S', 0, 0, 1000, 'DIVERSOS', 1234567, 'ENTREGAR; NO DOCA 3')");
  Exec("insert into CTE_SERVICOS (COD_CTE, COD_EMP, ORDEM, DESCRICAO, VALOR) values (" + c +
       ", 1, 1, 'FRETE PESO', 100)");
  Exec("insert into CTE_CARGA (COD_CTE, COD_EMP, ORDEM, UNIDADE, QUANTIDADE, DESCRICAO) values (" + c +
       ", 1, 1, 'KG', 100, 'KG')");
  Exec("insert into CTE_NOTAS (COD_CTE, COD_EMP, ORDEM, NF_TIPO, NFE_CHAVE) values (" + c + ", 1, 1, 1, '" +
       cte_test::Chave(55, 1) + "')");
}

class Banco : public ::testing::Test {
protected:
  void SetUp() override {
    folder = test_support::FirebirdProcess::Instance().NewFolder("issuing");
    params = data_test::NewDatabaseFromReference(folder);
    dm = std::make_unique<data::TDM>(folder, ui);
    dm->Conectar(params);
    data::iEmp = 1;
    data::sCNPJEmpresa = "12345678000195";
    Semear();
    funcoes = std::make_unique<app::TdmFuncoesCte>(*dm);
    // The tests configure the component themselves, for the fake authority.
    funcoes->CarregaParametros = {};
    funcoes->MostraErrosValidacao = [this](const std::string& a, const std::string& e, const std::string& c) {
      viewer.push_back({a, e, c});
    };
    funcoes->ImprimirDACTE = [this](cte::Conhecimento&) { ++impressoes; };
  }
  void TearDown() override {
    funcoes.reset();
    dm.reset();
    data::LimpaContextoLogin();
  }

  void Exec(const std::string& sql) { dm->TRPrinc().Run([&] { TQuery(dm->TRPrinc(), sql).ExecSQL(); }); }
  platform::db::TValue Valor(const std::string& sql) {
    TQuery q(dm->TRAux(), sql);
    q.Open();
    return q.Eof() ? platform::db::TValue() : q.Field(0);
  }
  std::string Texto(const std::string& campo, int cod = 1) {
    return Valor("select " + campo + " from CTE where COD_EMP = 1 and COD = " + std::to_string(cod)).AsString();
  }

  // A company that issues from São Paulo, two customers, a numbered CT-e 90
  // (series 1, number 9) and one road CT-e (COD 1) ready to send.
  void Semear() {
    auto exec = [this](const std::string& sql) { Exec(sql); };
    SemearEmpresa(exec);
    Exec("insert into CTE (COD, COD_EMP, SERIE, NUMERO) values (90, 1, 1, 9)");
    SemearCte(exec, 1);
  }

  // The CT-e component as the parameter load leaves it, for services at
  // `base`: this workstation's, or another's data module on the same folders.
  void Configurar(const std::string& base) { Configurar(base, *dm); }
  void Configurar(const std::string& base, data::TDM& estacao) {
    cte_ws_test::Configurar(estacao.CTe(), folder + "/docs", cte::TVersaoCTe::ve400, base);
    auto& arq = estacao.CTe().Configuracoes().Arquivos();
    arq.SalvarApenasCTeProcessados = false;
    arq.PathCTe = folder + "/docs/CTe/Transmitidas";
    arq.SetSepararPorMes(true);
    estacao.DACQR().SetPathPDF(folder + "/docs/CTe/PDFs");
    estacao.DACQR().MostraStatus = false;
    estacao.CTe().Configuracoes().Geral().SetFormatoAlerta("%TAGNIVEL%|%ID%|%TAG%|%DESCRICAO%|%MSG%");
  }

  std::string folder;
  platform::db::TConnectionParams params;
  Respostas ui;
  std::unique_ptr<data::TDM> dm;
  std::unique_ptr<app::TdmFuncoesCte> funcoes;
  struct Viewer {
    std::string alertas, erros, completo;
  };
  std::vector<Viewer> viewer;
  int impressoes = 0;
};

// Seconds between a "yyyy-mm-dd hh:nn:ss" wall-clock text and São Paulo's
// wall clock now, as `date` gives it there (an outside clock: the process's
// own zone may be any).
inline long DistanciaDoRelogioDeSaoPaulo(const std::string& texto) {
  std::string agora;
  dunel::test::RunCommand("TZ=America/Sao_Paulo date '+%Y-%m-%d %H:%M:%S'", &agora);
  auto segundos = [](const std::string& t) {
    std::tm tm{};
    return strptime(t.c_str(), "%Y-%m-%d %H:%M:%S", &tm) ? static_cast<long>(timegm(&tm)) : -(1L << 40);
  };
  return std::labs(segundos(texto) - segundos(agora));
}

}  // namespace issuing_test

// The CT-e window's logic over a real database: parties, codes per company,
// the observation, lifecycle guards, the list's filter and icons, and the
// detail grids tied to their CT-e.
#include "issuing/cte/emissao/emissao.h"
#include "cte/support/writer_fixture.h"
#include "issuing_fixture.h"
#include "shell/ask_inform.h"

namespace {

using app::TEmissaoLogic;
using app::TIconeStatus;
using platform::db::TDataSet;
using platform::db::TDataSetState;
using registry::TTagConsulta;

class Emissao : public issuing_test::Banco {
protected:
  void SetUp() override {
    Banco::SetUp();
    Exec("update CLIENTE set ATIVO_CLI = 'S'");
    for (int c = 3; c <= 6; ++c)
      Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ATIVO_CLI) values (" + std::to_string(c) + ", 'J', 'PARTE " +
           std::to_string(c) + "', 'S')");
    Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ATIVO_CLI) values (7, 'J', 'INATIVO', 'N')");
  }
  std::string Ultima() const { return ai.registros.empty() ? std::string() : ai.registros.back().texto; }
  std::unique_ptr<TEmissaoLogic> Tela() {
    auto t = std::make_unique<TEmissaoLogic>(*dm, ai);
    t->SetAcesso([](std::string_view, std::string_view) { return true; });
    t->FormShow();
    return t;
  }
  app::ScriptedAskInform ai;
};

TEST_F(Emissao, SixPartiesSavedWithCodePerCompanyAndTheObservationRule) {
  Exec("update PARAMETROS_CTE set OBSERVACAO = 'VIA TRANSPORTADORA' where COD_EMP = 1");
  auto t = Tela();
  t->novoClick();
  auto& q = t->QCTe();
  ASSERT_EQ(q.State(), TDataSetState::dsInsert);
  EXPECT_EQ(q.FieldByName("CST").AsString(), "99");
  EXPECT_EQ(q.FieldByName("COM_DESTINATARIO").AsString(), "S");
  EXPECT_EQ(t->Estado(), app::TEstadoCte::Novo);
  for (int tag = 1; tag <= 6; ++tag)
    EXPECT_TRUE(t->ParteDigitada(static_cast<TTagConsulta>(tag), std::to_string(tag))) << tag;
  q.SetField("OBS", std::string(1990, 'a'));
  t->gravarClick();
  ASSERT_EQ(q.State(), TDataSetState::dsBrowse) << Ultima();
  EXPECT_EQ(q.FieldByName("COD").AsInteger(), 91);  // after 1 and 90 of this company
  EXPECT_EQ(t->Estado(), app::TEstadoCte::Salvo);
  const auto obs = Texto("OBS", 91);
  EXPECT_EQ(obs.size(), 2000u);
  EXPECT_EQ(obs.substr(1990), "VIA TRANSP");
  EXPECT_EQ(Texto("COD_REMETENTE", 91), "1");
  EXPECT_EQ(Texto("COD_LOCAL_ENTREGA", 91), "6");
  // The joined names show on the list.
  t->AtualizarClick();
  ASSERT_TRUE(q.Locate("COD", 91));
  EXPECT_EQ(q.FieldByName("NOME_TOMADOR").AsString(), "PARTE 5");
  EXPECT_EQ(q.FieldByName("NOME_ENTREGA").AsString(), "PARTE 6");
  // Another company's codes start again.
  Exec("insert into EMPRESA (COD_EMP, RAZAO_EMP) values (2, 'OUTRA')");
  data::iEmp = 2;
  auto t2 = Tela();
  EXPECT_EQ(t2->QCTe().RecordCount(), 0);
  t2->novoClick();
  t2->gravarClick();
  EXPECT_EQ(t2->QCTe().FieldByName("COD").AsInteger(), 1) << Ultima();
}

TEST_F(Emissao, ObservationKeepsWhatWasTypedWithoutCompanyText) {
  EXPECT_EQ(app::ObservacaoGravada("abc", ""), "abc");
  EXPECT_EQ(app::ObservacaoGravada("abc", "XY"), "abcXY");
  EXPECT_EQ(app::ObservacaoGravada(std::string(2500, 'o'), "XY"), std::string(2000, 'o'));
  const auto r = app::ObservacaoGravada(std::string(1999, 'o'), "ÇÃO");
  EXPECT_EQ(QString::fromStdString(r).size(), 2000);
}

TEST_F(Emissao, PartyCodesTypedAndChosen) {
  auto t = Tela();
  t->novoClick();
  auto& q = t->QCTe();
  EXPECT_TRUE(t->ParteDigitada(TTagConsulta::ClienteRemetente, "0"));
  EXPECT_TRUE(ai.registros.empty());
  EXPECT_TRUE(q.FieldByName("COD_REMETENTE").IsNull());
  EXPECT_FALSE(t->ParteDigitada(TTagConsulta::ClienteTomador, "7"));  // inactive
  EXPECT_EQ(Ultima(), "Tomador não cadastrado");
  EXPECT_FALSE(t->ParteDigitada(TTagConsulta::ClienteLocalEntrega, "99"));
  EXPECT_EQ(Ultima(), "Cliente não cadastrado");
  EXPECT_TRUE(q.FieldByName("COD_LOCAL_ENTREGA").IsNull());
}

TEST_F(Emissao, TransmittedRowsAreClosedToChangeAndNumberedOnesToDelete) {
  Exec("update CTE set ENVIO_STATUS_TRANSMITIDA = 'S', ENVIO_CHAVE = '" + cte_test::Chave(57, 1) +
       "' where COD = 1");
  auto t = Tela();
  auto& q = t->QCTe();
  ASSERT_TRUE(q.Locate("COD", 1));
  EXPECT_EQ(t->Estado(), app::TEstadoCte::Transmitido);
  t->alterarClick();
  EXPECT_EQ(Ultima(), "CT-e Já Transmitido");
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  // No protocol yet: the double click refuses it too.
  t->VisualizaConsultaDblClick();
  EXPECT_EQ(Ultima(), "CT-e Já Transmitido");
  EXPECT_EQ(t->Pagina(), 0);
  Exec("update CTE set ENVIO_STATUS_RECEBIDO = 'S', PROTOCOLO = '135000000000001' where COD = 1");
  t->AtualizarClick();
  ASSERT_TRUE(q.Locate("COD", 1));
  EXPECT_EQ(t->Estado(), app::TEstadoCte::Autorizado);
  t->VisualizaConsultaDblClick();
  EXPECT_EQ(Ultima(), "CTE já Autorizada! Não é possível alterar.");
  ASSERT_TRUE(q.Locate("COD", 90));  // numbered, not sent
  EXPECT_EQ(t->Estado(), app::TEstadoCte::Numerado);
  t->excluirClick();
  EXPECT_EQ(Ultima(), "Já gerado numeraçao para este CTe o mesmo pode ser Inutilizado!");
  EXPECT_EQ(Valor("select count(*) from CTE where COD = 90").AsInteger(), 1);
  t->VisualizaConsultaDblClick();
  EXPECT_EQ(t->Pagina(), 1);
}

TEST_F(Emissao, FilterOnPartyNamesAndNothingOnStatus) {
  Exec("update CTE set COD_TOMADOR = 2 where COD = 90");
  auto t = Tela();
  EXPECT_EQ(t->QCTe().RecordCount(), 2);
  struct Caso {
    int coluna;
    std::string texto;
    int linhas;
  } casos[] = {{6, "REMETENTE", 1}, {7, "DESTINATARIO", 1}, {7, "REMETENTE", 0}, {10, "EXEMPLO", 1},
               {6, "'; drop table CTE; --", 0}, {6, "", 2}};
  for (const auto& c : casos) {
    ASSERT_TRUE(t->VisualizaConsultaTitleClick(c.coluna));
    t->btnFiltroClick(c.texto);
    EXPECT_EQ(t->QCTe().RecordCount(), c.linhas) << c.coluna << " " << c.texto << " " << Ultima();
  }
  t->VisualizaConsultaTitleClick(6);
  t->btnFiltroClick("REMETENTE");
  t->VisualizaConsultaTitleClick(0);  // " Status "
  t->btnFiltroClick("x");
  EXPECT_EQ(t->QCTe().RecordCount(), 1);
}

TEST_F(Emissao, StatusIcons) {
  using V = std::vector<TIconeStatus>;
  struct Caso {
    const char *just, *canc, *trans, *email, *prot, *chave;
    V icones;
  } casos[] = {
      {"INUTILIZADA", "S", "S", "S", "", "K", V{{0, 41}}},
      {"", "", "", "S", "", "K", V{{3, 5}}},
      {"", "", "S", "", "P", "K", V{{1, 5}}},
      {"", "S", "S", "S", "P", "K", V{{1, 5}, {0, 41}, {2, 23}}},
      {"", "", "S", "", " ", "K", V{{1, 5}, {5, 77}}},
      {"", "", "S", "", "", "", V{{1, 5}}},
  };
  for (const auto& c : casos) EXPECT_EQ(app::IconesStatus(c.just, c.canc, c.trans, c.email, c.prot, c.chave), c.icones);
}

bool Aceita(TDataSet&) { return true; }

TEST_F(Emissao, GridsNumberTheirRowsPerCteAndCloseForAnUnsavedOne) {
  Exec("insert into CTE (COD, COD_EMP) values (2, 1)");
  auto t = Tela();
  auto& q = t->QCTe();
  for (int cod : {1, 2}) {
    ASSERT_TRUE(q.Locate("COD", cod));
    for (auto* g : {&t->Carga, &t->ObsFisco, &t->Balsas, &t->ValePedagio, &t->Perigosos}) {
      t->AbrirGrade(*g);
      EXPECT_TRUE(g->BotoesLigados());
      const int antes = g->Q().RecordCount();
      ASSERT_TRUE(g->Novo(Aceita)) << g->Config().tabela << " " << Ultima();
      ASSERT_TRUE(g->Novo(Aceita));
      EXPECT_FALSE(g->Novo([](TDataSet&) { return false; }));  // "Cancelar"
      t->AbrirGrade(*g);
      EXPECT_EQ(g->Q().RecordCount(), antes + 2);
      EXPECT_EQ(Valor("select max(ORDEM) from " + g->Config().tabela + " where COD_EMP = 1 and COD_CTE = " +
                      std::to_string(cod))
                    .AsInteger(),
                antes + 2)
          << g->Config().tabela;
    }
  }
  t->InsereVeiculo(5);
  t->InsereMotorista(8);
  EXPECT_EQ(Valor("select COD_VEICULO from CTE_VEICULOS where COD_CTE = 2 and ORDEM = 1").AsInteger(), 5);
  EXPECT_EQ(Valor("select COD_FUNCIONARIO from CTE_MOTORISTAS where COD_CTE = 2 and ORDEM = 1").AsInteger(), 8);
  // A CT-e not yet saved: every grid closed, its buttons off, no vehicle added.
  t->novoClick();
  for (auto* g : t->Grades()) {
    t->AbrirGrade(*g);
    EXPECT_FALSE(g->Q().Active()) << g->Config().tabela;
    EXPECT_FALSE(g->BotoesLigados());
    EXPECT_FALSE(g->Novo(Aceita));
  }
  t->InsereVeiculo(6);
  EXPECT_EQ(Valor("select count(*) from CTE_VEICULOS where COD_VEICULO = 6").AsInteger(), 0);
}

TEST_F(Emissao, NfeKeysValidAndOncePerCte) {
  Exec("insert into CTE (COD, COD_EMP) values (2, 1)");
  auto t = Tela();
  auto& q = t->QCTe();
  auto chave = [](const std::string& k) {
    return [k](TDataSet& n) {
      n.SetField("NFE_CHAVE", k);
      return true;
    };
  };
  ASSERT_TRUE(q.Locate("COD", 1));
  auto& n = t->Notas;
  n.SetNfTipo(1);  // the "NF-es" page
  t->AbrirGrade(n);
  EXPECT_FALSE(n.Novo(chave(cte_test::Chave(55, 1))));  // the seeded one
  EXPECT_EQ(Ultima(), "Chave da NF-e já existente!");
  std::string errada = cte_test::Chave(55, 2);
  errada.back() = errada.back() == '9' ? '0' : static_cast<char>(errada.back() + 1);
  EXPECT_FALSE(n.Novo(chave(errada)));
  EXPECT_EQ(Ultima(), "A chave da NF-e Informada não é válida!");
  EXPECT_TRUE(n.Novo(chave(cte_test::Chave(55, 2))));
  EXPECT_EQ(Valor("select count(*) from CTE_NOTAS where COD_CTE = 1").AsInteger(), 2);
  ASSERT_TRUE(q.Locate("COD", 2));
  t->AbrirGrade(n);
  EXPECT_TRUE(n.Novo(chave(cte_test::Chave(55, 1)))) << Ultima();  // another CT-e may carry it
  // A paper note never meets the key check.
  n.SetNfTipo(0);
  t->AbrirGrade(n);
  EXPECT_TRUE(n.Novo([](TDataSet& r) {
    r.SetField("NF_NUM_DOC", "123");
    return true;
  })) << Ultima();
}

TEST_F(Emissao, ServicesWithoutValueGoAndOutrosIsLeftOutOfTheTotal) {
  auto t = Tela();
  auto& q = t->QCTe();
  ASSERT_TRUE(q.Locate("COD", 1));
  auto servico = [](const char* d, double v) {
    return [d, v](TDataSet& s) {
      s.SetField("DESCRICAO", d);
      if (v != 0) s.SetField("VALOR", v);
      return true;
    };
  };
  auto& s = t->Servicos;
  t->AbrirGrade(s);
  s.Novo(servico("PEDAGIO", 50));
  s.Novo(servico("TRANSPORTE", 0));
  s.Novo(servico("OUTROS", 30));
  t->AbrirGrade(s);
  EXPECT_EQ(s.Q().RecordCount(), 3);  // FRETE PESO, PEDAGIO, OUTROS
  EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_PRESTACAO").AsFloat(), 150);
  // An existing service emptied of its value goes; no question asked.
  ASSERT_TRUE(s.Q().Locate("DESCRICAO", "PEDAGIO"));
  s.Alterar([](TDataSet& r) {
    r.SetField("VALOR", nullptr);
    return true;
  });
  EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_PRESTACAO").AsFloat(), 100);
  t->AbrirGrade(s);
  ASSERT_TRUE(s.Q().Locate("DESCRICAO", "OUTROS"));
  EXPECT_TRUE(s.Excluir());
  EXPECT_TRUE(ai.registros.empty()) << Ultima();
  EXPECT_EQ(Valor("select count(*) from CTE_SERVICOS where COD_CTE = 1").AsInteger(), 1);
}

}  // namespace

TEST_F(Emissao, ASecondEnviarWhileOneRunsIsIgnored) {
  auto t = Tela();
  ASSERT_TRUE(t->QCTe().Locate("COD", 1));
  int envios = 0;
  // The window keeps answering while the send waits: a click then comes back in.
  t->Enviar = [&](int cod) {
    ++envios;
    EXPECT_EQ(cod, 1);
    EXPECT_TRUE(t->Enviando());
    t->EnviarClick();
  };
  t->EnviarClick();
  EXPECT_EQ(envios, 1);
  EXPECT_FALSE(t->Enviando());
  t->EnviarClick();
  EXPECT_EQ(envios, 2);
}

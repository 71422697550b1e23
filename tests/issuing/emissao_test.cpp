// The CT-e window's logic over a real database: parties, codes per company,
// the observation, lifecycle guards, the list's filter and icons, and the
// detail grids tied to their CT-e.
#include "issuing/cte/emissao/emissao.h"
#include "issuing/cteos/tela/cteos_tela.h"
#include "issuing/mdfe/cad_mdfe.h"
#include "cte/support/writer_fixture.h"
#include "registry/frota/cons_rota.h"

#include <functional>
#include <memory>
#include <set>
#include "issuing_fixture.h"
#include "shell/dialogos/ask_inform.h"

namespace {

using app::TEmissaoLogic;
using app::TIconeStatus;
using platform::db::TDataSet;
using platform::db::TDataSetState;
using registry::TTagConsulta;

// Fixture for the tests below. SetUp adds customers to the seeded base, Tela opens a CT-e window
// on it, and ai records whatever the window says or asks, so a test drives the window through its
// click methods and then reads the dataset, the table or the last message.
class Emissao : public issuing_test::Banco {
protected:
  void SetUp() override {
    // The base set-up comes first, since the statements after it work on the rows and the
    // connection it prepares.
    Banco::SetUp();
    // Must stay ahead of the inserts: it touches every customer, so run last it would make
    // customer 7 active as well and the refusals that rest on an inactive one would fail.
    Exec("update CLIENTE set ATIVO_CLI = 'S'");
    // With the seeded customers 1 and 2 these make six, one for each party tag, so a test can type
    // the tag's own number as the code.
    for (int c = 3; c <= 6; ++c)
      Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ATIVO_CLI) values (" + std::to_string(c) + ", 'J', 'PARTE " +
           std::to_string(c) + "', 'S')");
    // The one inactive customer: refused as a party and left out of the active list, yet still
    // named by NomeCliente.
    Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ATIVO_CLI) values (7, 'J', 'INATIVO', 'N')");
  }
  // Text of the latest message or question. The empty test is needed because back() on an empty
  // list is undefined.
  std::string Ultima() const { return ai.registros.empty() ? std::string() : ai.registros.back().texto; }
  // Opens a window with every right granted, so a refusal seen in a test comes from the document's
  // own rules. Rights are set before FormShow, the order the rights test keeps too.
  std::unique_ptr<TEmissaoLogic> Tela() {
    auto t = std::make_unique<TEmissaoLogic>(*dm, ai);
    t->SetAcesso([](std::string_view, std::string_view) { return true; });
    t->FormShow();
    return t;
  }
  // Shared by all the windows of one test: registros grows with each message and respostas holds
  // the answers given in advance, so a test that looks at "no message" or "last message" may have
  // to clear them first.
  app::ScriptedAskInform ai;
};

TEST_F(Emissao, SixPartiesSavedWithCodePerCompanyAndTheObservationRule) {
  // 18 characters. With the 1990 typed below that makes 2008, so the 2000 limit leaves room for
  // just the first ten, "VIA TRANSP".
  Exec("update PARAMETROS_CTE set OBSERVACAO = 'VIA TRANSPORTADORA' where COD_EMP = 1");
  auto t = Tela();
  t->novoClick();
  auto& q = t->QCTe();
  ASSERT_EQ(q.State(), TDataSetState::dsInsert);
  EXPECT_EQ(q.FieldByName("CST").AsString(), "99");
  EXPECT_EQ(q.FieldByName("COM_DESTINATARIO").AsString(), "S");
  EXPECT_EQ(t->Estado(), app::TEstadoCte::Novo);
  // Tag and code are the same number, so a party saved in the wrong column shows up as a wrong
  // digit: the sender must read 1, the taker 5 and the delivery place 6.
  for (int tag = 1; tag <= 6; ++tag)
    EXPECT_TRUE(t->ParteDigitada(static_cast<TTagConsulta>(tag), std::to_string(tag))) << tag;
  q.SetField("OBS", std::string(1990, 'a'));
  q.SetField("COM_TOMADOR", 4);  // "Outro": the typed taker takes it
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
  // The refresh reads the list again, so the row is looked up by its code before its joined names
  // are checked.
  ASSERT_TRUE(q.Locate("COD", 91));
  EXPECT_EQ(q.FieldByName("NOME_TOMADOR").AsString(), "PARTE 5");
  EXPECT_EQ(q.FieldByName("NOME_ENTREGA").AsString(), "PARTE 6");
  // Another company's codes start again.
  Exec("insert into EMPRESA (COD_EMP, RAZAO_EMP) values (2, 'OUTRA')");
  // The company is global state, so it changes before the second window opens. That window must
  // list no rows and number from 1, although company 1 has already reached 91.
  data::iEmp = 2;
  auto t2 = Tela();
  EXPECT_EQ(t2->QCTe().RecordCount(), 0);
  t2->novoClick();
  t2->gravarClick();
  EXPECT_EQ(t2->QCTe().FieldByName("COD").AsInteger(), 1) << Ultima();
}

// The document windows are registrations too: each right alone lets exactly
// its own action through ("I" a new document, "A" a change, "E" a delete).
TEST_F(Emissao, EachRightAloneAllowsOnlyItsOwnActionOnTheDocumentWindows) {
  using Fabrica = std::function<std::unique_ptr<registry::TCadNovoLogic>()>;
  // One document window under test: how to open it, the statement that writes its row, the key
  // column and code that find the row, and the query that counts the table.
  struct Janela {
    const char* nome;
    Fabrica abre;
    const char* linha;  // an unnumbered, unsent document, written again after a delete
    const char *chave, *conta;
    int codigo;
  };
  const Janela janelas[] = {
      {"CT-e", [&] { return std::make_unique<TEmissaoLogic>(*dm, ai); },
       "update or insert into CTE (COD, COD_EMP) values (5, 1)", "COD", "select count(*) from CTE", 5},
      {"MDF-e", [&] { return std::make_unique<app::TCadMDFeLogic>(*dm, ai); },
       "update or insert into MDFE_NEW (CODIGO, COD_EMP, MODULO, STATUS_GERAL) values (7, 1, 1, 0)", "CODIGO",
       "select count(*) from MDFE_NEW", 7},
      {"CT-e OS", [&] { return std::make_unique<app::TCTeOSLogic>(*dm, ai); },
       "update or insert into CTE_OS (COD, COD_EMP) values (3, 1)", "COD", "select count(*) from CTE_OS", 3},
  };
  for (const auto& j : janelas) {
    // "update or insert" can run whether or not the row is there, which is why the same statement
    // serves here and after each right, deleted or not.
    Exec(j.linha);
    for (const char* direito : {"I", "A", "E"}) {
      SCOPED_TRACE(std::string(j.nome) + " " + direito);
      auto tela = j.abre();
      // Only the kind of right is looked at. The comparison is between a string_view and a C
      // string, so it is by content and not by pointer.
      tela->SetAcesso([direito](std::string_view, std::string_view tipo) { return tipo == direito; });
      tela->FormShow();
      auto& ds = tela->DSPadrao();
      ASSERT_TRUE(ds.Locate(j.chave, j.codigo));
      // Counted anew for each right, after the row is back in place, so the "E" case is measured
      // against its own start.
      const int antes = Valor(j.conta).AsInteger();
      ai.registros.clear();
      tela->novoClick();
      EXPECT_EQ(ds.State() == TDataSetState::dsInsert, *direito == 'I');
      // Runs even when the insert was refused. It brings the dataset back from a granted insert,
      // and the row is then looked up again because the insert may have left the cursor elsewhere.
      tela->cancelarClick();
      ASSERT_TRUE(ds.Locate(j.chave, j.codigo));
      tela->alterarClick();
      EXPECT_EQ(ds.State() == TDataSetState::dsEdit, *direito == 'A');
      tela->cancelarClick();
      // The "yes" to the delete question. Without the right no question uses it up, so it is
      // cleared below and cannot answer for the next window.
      ai.respostas = {true};
      tela->excluirClick();
      EXPECT_EQ(Valor(j.conta).AsInteger(), *direito == 'E' ? antes - 1 : antes) << Ultima();
      // The delete is the last action tried, so the last message belongs to it. Under "E" it goes
      // through and there is no refusal to look for.
      if (*direito != 'E') EXPECT_EQ(Ultima(), "Você não tem permissão para esta função");
      ai.respostas.clear();
      tela.reset();
      Exec(j.linha);
    }
  }
}

// A new CT-e is dated by the wall clock of the company's state (São Paulo),
// as its document will be, whatever this process's zone (also run under
// TZ=UTC and TZ=Asia/Tokyo).
TEST_F(Emissao, NewCteIsDatedByTheStatesWallClock) {
  ASSERT_TRUE(dm->CarregaParametros(false));  // as the main window and every document action do
  auto t = Tela();
  t->novoClick();
  t->gravarClick();
  ASSERT_EQ(t->QCTe().State(), TDataSetState::dsBrowse) << Ultima();
  // Nineteen characters are the date, a space and the time to the second (10 + 1 + 8); the
  // fraction after them is cut off.
  const std::string guardada =
      Texto("substring(cast(DH_EMI as varchar(30)) from 1 for 19)", t->QCTe().FieldByName("COD").AsInteger());
  // Ten minutes leaves room for a slow run but stays far below a zone mistake: UTC, for one, is
  // three hours away from São Paulo.
  EXPECT_LT(issuing_test::DistanciaDoRelogioDeSaoPaulo(guardada), 10 * 60) << guardada;
}

TEST_F(Emissao, ObservationKeepsWhatWasTypedWithoutCompanyText) {
  EXPECT_EQ(app::ObservacaoGravada("abc", ""), "abc");
  EXPECT_EQ(app::ObservacaoGravada("abc", "XY"), "abcXY");
  EXPECT_EQ(app::ObservacaoGravada(std::string(2500, 'o'), "XY"), std::string(2000, 'o'));
  // 1999 characters plus three is 2002, so only the "Ç" fits. It takes two bytes in UTF-8, so the
  // result has 2001 bytes; counting through QString shows that the limit is in characters and that
  // no letter is split.
  const auto r = app::ObservacaoGravada(std::string(1999, 'o'), "ÇÃO");
  EXPECT_EQ(QString::fromStdString(r).size(), 2000);
}

TEST_F(Emissao, PartyCodesTypedAndChosen) {
  auto t = Tela();
  t->novoClick();
  auto& q = t->QCTe();
  // Zero is accepted and means no party: the column stays null and nothing is said, unlike an
  // unknown or inactive code, which returns false.
  EXPECT_TRUE(t->ParteDigitada(TTagConsulta::ClienteRemetente, "0"));
  EXPECT_TRUE(ai.registros.empty());
  EXPECT_TRUE(q.FieldByName("COD_REMETENTE").IsNull());
  // Refused with the words the form marks on the box: nothing opens.
  ai.registros.clear();
  EXPECT_FALSE(t->ParteDigitada(TTagConsulta::ClienteTomador, "7"));  // inactive
  EXPECT_EQ(app::TEmissaoLogic::ParteNaoCadastrada(TTagConsulta::ClienteTomador), "Tomador não cadastrado");
  EXPECT_FALSE(t->ParteDigitada(TTagConsulta::ClienteLocalEntrega, "99"));
  EXPECT_EQ(app::TEmissaoLogic::ParteNaoCadastrada(TTagConsulta::ClienteLocalEntrega), "Cliente não cadastrado");
  EXPECT_TRUE(ai.registros.empty()) << Ultima();
  EXPECT_TRUE(q.FieldByName("COD_LOCAL_ENTREGA").IsNull());
}

TEST_F(Emissao, TransmittedRowsAreClosedToChangeAndNumberedOnesToDelete) {
  // Written before the window opens, so its first list already holds the flag. The later update,
  // made while the window is open, needs AtualizarClick to be seen.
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
  // A refused double click stays on page 0. Row 90 below, numbered but not sent, is let through to
  // page 1.
  EXPECT_EQ(t->Pagina(), 0);
  Exec("update CTE set ENVIO_STATUS_RECEBIDO = 'S', PROTOCOLO = '135000000000001' where COD = 1");
  t->AtualizarClick();
  ASSERT_TRUE(q.Locate("COD", 1));
  EXPECT_EQ(t->Estado(), app::TEstadoCte::Autorizado);
  t->VisualizaConsultaDblClick();
  EXPECT_EQ(Ultima(), "CTE já Autorizada! Não é possível alterar.");
  ASSERT_TRUE(q.Locate("COD", 90));  // numbered, not sent
  EXPECT_EQ(t->Estado(), app::TEstadoCte::Numerado);
  // Numbering alone closes a row to deletion though it can still be opened, since the number is
  // already taken and would be lost with the row.
  t->excluirClick();
  EXPECT_EQ(Ultima(), "Já gerado numeraçao para este CTe o mesmo pode ser Inutilizado!");
  EXPECT_EQ(Valor("select count(*) from CTE where COD = 90").AsInteger(), 1);
  t->VisualizaConsultaDblClick();
  EXPECT_EQ(t->Pagina(), 1);
}

TEST_F(Emissao, FilterOnPartyNamesAndNothingOnStatus) {
  // Gives row 90 a typed taker, customer 2, while row 1 keeps its sender as taker. Column 7
  // therefore finds one row for each of the two names.
  Exec("update CTE set COD_TOMADOR = 2, COM_TOMADOR = 4 where COD = 90");
  auto t = Tela();
  EXPECT_EQ(t->QCTe().RecordCount(), 2);
  // The taker column names whoever "Tomador" chose: row 1's sender.
  struct Caso {
    // The column whose title is clicked, the text typed and the rows expected to remain. A text
    // with quotes is matched as a plain name and finds nothing, and the empty text after it brings
    // back both rows.
    int coluna;
    std::string texto;
    int linhas;
  } casos[] = {{6, "REMETENTE", 1}, {7, "DESTINATARIO", 1}, {7, "REMETENTE", 1}, {7, "OUTRO", 0}, {10, "EXEMPLO", 1},
               {6, "'; drop table CTE; --", 0}, {6, "", 2}};
  for (const auto& c : casos) {
    // The title click chooses the column that btnFiltroClick then searches, so it has to come
    // first.
    ASSERT_TRUE(t->VisualizaConsultaTitleClick(c.coluna));
    t->btnFiltroClick(c.texto);
    EXPECT_EQ(t->QCTe().RecordCount(), c.linhas) << c.coluna << " " << c.texto << " " << Ultima();
  }
  t->VisualizaConsultaTitleClick(6);
  t->btnFiltroClick("REMETENTE");
  t->VisualizaConsultaTitleClick(0);  // " Status "
  t->btnFiltroClick("x");
  // Still the single row of the "REMETENTE" filter: a search on the status column leaves the
  // filter in force as it was.
  EXPECT_EQ(t->QCTe().RecordCount(), 1);
}

TEST_F(Emissao, StatusIcons) {
  using V = std::vector<TIconeStatus>;
  // The flags of a row and the icons they give, in drawing order, since vectors compare element by
  // element. A filled "just" wins over all the other flags. The {5, 77} icon needs a key together
  // with a blank protocol: it is there with "K" and " ", and gone when both are empty.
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

// Plays a row dialog confirmed with nothing typed. Returning true keeps the new row and false
// drops it.
bool Aceita(TDataSet&) { return true; }

TEST_F(Emissao, GridsNumberTheirRowsPerCteAndCloseForAnUnsavedOne) {
  // A second CT-e with no rows of its own, to show that positions start again for each CT-e.
  Exec("insert into CTE (COD, COD_EMP) values (2, 1)");
  auto t = Tela();
  auto& q = t->QCTe();
  for (int cod : {1, 2}) {
    ASSERT_TRUE(q.Locate("COD", cod));
    for (auto* g : {&t->Carga, &t->ObsFisco, &t->Balsas, &t->ValePedagio, &t->Perigosos, &t->Seguro,
                    &t->VeiculosNovos, &t->ObsContribuinte, &t->Notas}) {
      t->AbrirGrade(*g);
      EXPECT_TRUE(g->BotoesLigados());
      const int antes = g->Q().RecordCount();
      // The position counts over the CT-e's rows of the table (the notes' three pages share it).
      const auto ultima = [&] {
        // Asks the whole table and not the open page, because the notes' pages share one sequence.
        // With no rows max() is null and reads as 0, so the first row gets position 1.
        return Valor("select max(ORDEM) from " + g->Config().tabela + " where COD_EMP = 1 and COD_CTE = " +
                     std::to_string(cod))
            .AsInteger();
      };
      const int ordem = ultima();
      ASSERT_TRUE(g->Novo(Aceita)) << g->Config().tabela << " " << Ultima();
      ASSERT_TRUE(g->Novo(Aceita));
      // A cancelled row must leave neither a record nor a gap: after two accepted rows and this
      // one the count and the last position have both grown by 2, not 3.
      EXPECT_FALSE(g->Novo([](TDataSet&) { return false; }));  // "Cancelar"
      t->AbrirGrade(*g);
      EXPECT_EQ(g->Q().RecordCount(), antes + 2);
      EXPECT_EQ(ultima(), ordem + 2) << g->Config().tabela;
    }
  }
  // The loop left the list on CT-e 2, so the vehicle and the driver go there, each as the first of
  // its table.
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
  // Builds the row callback for one key. The key is captured by value, so the callback does not
  // depend on the argument's lifetime.
  auto chave = [](const std::string& k) {
    return [k](TDataSet& n) {
      n.SetField("NFE_CHAVE", k);
      return true;
    };
  };
  ASSERT_TRUE(q.Locate("COD", 1));
  auto& n = t->Notas;
  // The note type chooses the page, so it is set before AbrirGrade, and the grid is opened again
  // after each change of type.
  n.SetNfTipo(1);  // the "NF-es" page
  t->AbrirGrade(n);
  EXPECT_FALSE(n.Novo(chave(cte_test::Chave(55, 1))));  // the seeded one
  EXPECT_EQ(Ultima(), "Chave da NF-e já existente!");
  std::string errada = cte_test::Chave(55, 2);
  // Spoils only the check digit: 4 becomes 5 and 9 becomes 0, so the key keeps its length and its
  // digits and can fail on the check alone.
  errada.back() = errada.back() == '9' ? '0' : static_cast<char>(errada.back() + 1);
  EXPECT_FALSE(n.Novo(chave(errada)));
  EXPECT_EQ(Ultima(), "A chave da NF-e Informada não é válida!");
  EXPECT_TRUE(n.Novo(chave(cte_test::Chave(55, 2))));
  // The seeded note and the accepted one; the two refused keys left no row.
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
  // Fills a service row. A value of 0 leaves VALOR untouched, which is the case of a service
  // without a value.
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
  // FRETE PESO 100 plus PEDAGIO 50. The 30 of OUTROS stays in the grid but not in the sum, and
  // once PEDAGIO goes the total falls to 100.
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

TEST_F(Emissao, TaxEditsFollowTheCstAndTheTaxesWhatIsTyped) {
  auto t = Tela();
  ASSERT_TRUE(t->QCTe().Locate("COD", 1));
  EXPECT_FALSE(t->CamposImpostos().BaseAliquotaImposto);  // only browsed
  EXPECT_FALSE(t->CalculaIcmsClick());
  t->alterarClick();
  auto& q = t->QCTe();
  ASSERT_EQ(q.State(), TDataSetState::dsEdit);
  struct Caso {
    const char* cst;
    // Which groups of tax boxes are open for the CST. The order of the cases matters: 10 has no
    // rule of its own and keeps what the 90 just before it set.
    bool reducao, base, credito;
  } casos[] = {{"00", false, true, false}, {"20", true, true, false}, {"40", false, false, false},
               {"60", false, true, true},  {"90", true, true, true},  {"10", true, true, true}};  // 10 keeps the 90's
  for (const auto& c : casos) {
    t->CstEscolhido(c.cst);
    const auto e = t->CamposImpostos();
    EXPECT_EQ(e.Reducao, c.reducao) << c.cst;
    EXPECT_EQ(e.BaseAliquotaImposto, c.base) << c.cst;
    EXPECT_EQ(e.Credito, c.credito) << c.cst;
  }
  t->CstEscolhido("90");
  ASSERT_TRUE(t->ValorDigitado("VALOR_PRESTACAO", "1.000,00"));
  ASSERT_TRUE(t->ValorDigitado("PC_RED_BC", "10"));
  ASSERT_TRUE(t->ValorDigitado("P_ICMS", "12,0"));
  // 1000 reduced by 10% gives a base of 900, and 12% of that is 108. The credit of 86.4 is 80% of
  // the tax, and 813.6 is 900 less that credit. Each typed value recalculates, so no button is
  // pressed.
  EXPECT_NEAR(q.FieldByName("V_ICMS").AsFloat(), 108, 1e-9);
  EXPECT_NEAR(q.FieldByName("V_CRED").AsFloat(), 86.4, 1e-9);
  EXPECT_NEAR(q.FieldByName("VALOR_RECEBER").AsFloat(), 813.6, 1e-9);
  EXPECT_FALSE(t->ValorDigitado("P_ICMS", "12x"));
  // A text that is no number is refused and the rate typed before it stays.
  EXPECT_DOUBLE_EQ(q.FieldByName("P_ICMS").AsFloat(), 12);
  t->CstEscolhido("40");
  EXPECT_DOUBLE_EQ(q.FieldByName("P_ICMS").AsFloat(), 0);
  // CST 40 takes no reduction, so the base goes back from 900 to the full 1000 while the rate
  // drops to 0.
  EXPECT_DOUBLE_EQ(q.FieldByName("BC").AsFloat(), 1000);
  t->gravarClick();
  EXPECT_EQ(Texto("CST"), "40");
}

TEST_F(Emissao, NumbersAsClerksTypeThem) {
  struct Caso {
    const char* texto;
    bool ok;
    // Empty text is valid and yields no value, which differs from a refusal. A lone dot is a
    // decimal point, as in "12.5", but before a comma it separates thousands, so "1.234,56" is
    // 1234.56.
    std::optional<double> v;
  } casos[] = {{"", true, std::nullopt}, {"12", true, 12},         {"12,5", true, 12.5},  {"12.5", true, 12.5},
               {"1.234,56", true, 1234.56}, {"1,2,3", false, {}}, {"abc", false, {}}};
  for (const auto& c : casos) {
    std::optional<double> v;
    EXPECT_EQ(app::NumeroDigitado(c.texto, v), c.ok) << c.texto;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.texto;
    }
  }
}

TEST_F(Emissao, InsuranceResponsibleRouteAndNames) {
  using platform::db::TValue;
  struct Caso {
    QVariant v;
    const char* res;
  } casos[] = {{0, "Remetente"}, {3, "Destinatário"}, {5, "Tomador"}, {6, ""}, {QVariant(), ""}};
  for (const auto& c : casos) EXPECT_EQ(app::ResSeguro(TValue(c.v)), c.res);
  Exec("insert into CTE_ROTAS (COD, COD_EMP, SIGLA_ORIGEM, SIGLA_DESTINO) values (3, 1, 'SPO', 'RIO')");
  auto t = Tela();
  auto& q = t->QCTe();
  ASSERT_TRUE(q.Locate("COD", 1));
  EXPECT_EQ(t->DetalheRota(), "");
  EXPECT_FALSE(t->RotaEscolhida());  // the lookup chose nothing
  // The lookup is never handed to the CT-e window: both work on the same data module, and
  // RotaEscolhida picks up the row chosen here. Before that it returned false.
  registry::TConsRotaLogic rotas(*dm);
  rotas.FormShow();
  ASSERT_TRUE(rotas.Localizar(0));
  ASSERT_TRUE(t->RotaEscolhida());
  // Taking the route puts the row in edit by itself, so gravarClick can save it without
  // alterarClick.
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);
  EXPECT_EQ(q.FieldByName("FLUXO_ROTA").AsInteger(), 3);
  EXPECT_EQ(t->DetalheRota(), "SPO / RIO");
  t->gravarClick();
  EXPECT_EQ(Texto("FLUXO_ROTA"), "3");
  EXPECT_FALSE(t->MostraSeguro());
  Exec("update PARAMETROS_CTE set UTILIZA_SEGURO = 'S' where COD_EMP = 1");
  // The parameter is read at the call, so the change shows without opening the window again.
  EXPECT_TRUE(t->MostraSeguro());
  EXPECT_EQ(t->NomeCliente("2"), "DESTINATARIO EXEMPLO LTDA");
  EXPECT_EQ(t->NomeCliente("7"), "INATIVO");  // the label names any customer
  EXPECT_EQ(t->NomeCliente(""), "");
  EXPECT_EQ(t->NomeCliente("x"), "");
}

TEST_F(Emissao, CfopAndMunicipalityListsAndCodes) {
  auto t = Tela();
  ASSERT_TRUE(t->QCFOP().Active());
  ASSERT_TRUE(t->QCFOP().Locate("COD_CFO", 5353));
  EXPECT_EQ(t->QCFOP().FieldByName("DESC_MOST").AsString().rfind("5353 - ", 0), 0u);
  ASSERT_TRUE(t->QMunicipios().Locate("CODIGO_MUNICIPIO", 3550308));
  EXPECT_EQ(t->QMunicipios().FieldByName("DESC_MOST").AsString(), "São Paulo / SP - 3550308");
  ASSERT_TRUE(t->QCTe().Locate("COD", 1));
  t->CodigoEscolhido("CFOP", 6353);  // browsing: nothing
  EXPECT_EQ(t->QCTe().FieldByName("CFOP").AsInteger(), 5353);
  t->alterarClick();
  t->CodigoEscolhido("CFOP", 6353);
  // Code 0 empties the column instead of storing a zero.
  t->CodigoEscolhido("FIM_IBGE", 0);
  t->CodigoEscolhido("COD_EMP", 9);  // not one of the combos
  t->gravarClick();
  EXPECT_EQ(Texto("CFOP"), "6353");
  EXPECT_EQ(Texto("FIM_IBGE"), "");
  EXPECT_EQ(Texto("COD_EMP"), "1");
  std::set<int> codigos;
  for (const auto& [c, n] : t->ClientesAtivos()) codigos.insert(c);
  EXPECT_TRUE(codigos.count(6));
  EXPECT_FALSE(codigos.count(7));  // the inactive one is left out
}

TEST_F(Emissao, PreviousDocumentsTypedInTheGrid) {
  auto t = Tela();
  ASSERT_TRUE(t->QCTe().Locate("COD", 1));
  // One dataset serves both the electronic and the paper page, so this reference stays good when
  // AbrirAnteriores switches between them.
  auto& q = t->Anteriores.Q();
  t->AbrirAnteriores(true);
  ASSERT_TRUE(q.Active());
  EXPECT_EQ(q.RecordCount(), 0);
  const auto k1 = cte_test::Chave(57, 5), k2 = cte_test::Chave(57, 6);
  ASSERT_TRUE(t->AnteriorDigitado(0, "COD_CLI", 1));
  ASSERT_TRUE(t->AnteriorDigitado(0, "CHAVE", QString::fromStdString(k1)));  // posts and starts the next
  EXPECT_EQ(q.State(), TDataSetState::dsInsert);
  // Row 1 is the blank one that the first key opened; the key ends an electronic row.
  ASSERT_TRUE(t->AnteriorDigitado(1, "CHAVE", QString::fromStdString(k2)));
  EXPECT_TRUE(t->AnteriorSai());  // the untouched new row goes
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Valor("select count(*) from CTE_DOC_ANT where COD_CTE = 1 and ELETRONICO = 1").AsInteger(), 2);
  EXPECT_EQ(Valor("select ORDEM from CTE_DOC_ANT where CHAVE = '" + k2 + "'").AsInteger(), 2);
  EXPECT_EQ(Valor("select COD_CLI from CTE_DOC_ANT where CHAVE = '" + k1 + "'").AsInteger(), 1);
  // The paper page lists its own rows; the date ends a row.
  t->AbrirAnteriores(false);
  EXPECT_EQ(q.RecordCount(), 0);
  ASSERT_TRUE(t->AnteriorDigitado(0, "TP_DOC", 7));
  ASSERT_TRUE(t->AnteriorDigitado(0, "SERIE", 1));
  ASSERT_TRUE(t->AnteriorDigitado(0, "NUMERO", 321));
  ASSERT_TRUE(t->AnteriorDigitado(0, "DH_EMI", QDate(2026, 12, 1)));
  t->AnteriorSai();
  // Positions run on across both pages: the two electronic rows hold 1 and 2, so the first paper
  // row gets 3.
  EXPECT_EQ(Valor("select ORDEM from CTE_DOC_ANT where ELETRONICO = 0 and NUMERO = 321").AsInteger(), 3);
  // A typed change of an existing row is kept when the row is left.
  ASSERT_TRUE(t->AnteriorDigitado(0, "NUMERO", 322));
  EXPECT_TRUE(t->AnteriorSai());
  EXPECT_EQ(Valor("select count(*) from CTE_DOC_ANT where NUMERO = 322 and TP_DOC = 7").AsInteger(), 1);
  EXPECT_FALSE(t->AnteriorDigitado(0, "ORDEM", 9));  // the position is not typed
  // A CT-e not saved yet takes none.
  t->novoClick();
  t->AbrirAnteriores(true);
  EXPECT_FALSE(t->AnteriorDigitado(0, "CHAVE", QString::fromStdString(k1)));
}

}  // namespace

TEST_F(Emissao, ASecondEnviarWhileOneRunsIsIgnored) {
  auto t = Tela();
  ASSERT_TRUE(t->QCTe().Locate("COD", 1));
  int envios = 0;
  // The window keeps answering while the send waits: a click then comes back in.
  t->Enviar = [&](int cod) {
    // Counts the sends that really start. If the inner click were not ignored, the callback would
    // call itself without end.
    ++envios;
    EXPECT_EQ(cod, 1);
    EXPECT_TRUE(t->Enviando());
    t->EnviarClick();
  };
  t->EnviarClick();
  EXPECT_EQ(envios, 1);
  EXPECT_FALSE(t->Enviando());
  // The mark is taken off when a send returns, so a later click sends again and only clicks made
  // during a send are dropped.
  t->EnviarClick();
  EXPECT_EQ(envios, 2);
}

// The CT-e OS window's logic over a real database: the list's filter and
// status texts, the toolbar, saving with the taker's withholding, the taker
// and route refusals, the complement, the document buttons' refusals and
// rights, and the lock on closed rows.
#include "cteos_tela_fixture.h"

namespace {

using app::TCorStatusCTeOS;
using platform::db::TDataSetState;
using registry::TBarra;

class TelaCTeOS : public cteos_tela_test::TelaCTeOSBanco {};

std::vector<int> Codigos(platform::db::TDataSet& q) {
  std::vector<int> r;
  q.FetchAll();
  for (int i = 0; i < q.RecordCount(); ++i) r.push_back(q.ValueAt(i, q.FieldIndex("COD")).AsInteger());
  return r;
}

TEST(StatusCTeOSTexto, TextsAndColoursByStatus) {
  struct Caso {
    int status;
    const char* texto;
    TCorStatusCTeOS cor;
  } casos[] = {
      {0, "0 - Não Enviado", TCorStatusCTeOS::Sistema},     {100, "100 - Autorizado", TCorStatusCTeOS::Verde},
      {101, "101 - Cancelado", TCorStatusCTeOS::Vermelho},  {102, "102 - Inutilizado", TCorStatusCTeOS::Vermelho},
      {217, "217 ( Erro )", TCorStatusCTeOS::Sistema},      {539, "539 ( Erro )", TCorStatusCTeOS::Sistema},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(app::TextoStatusCTeOS(c.status), c.texto);
    EXPECT_EQ(app::CorStatusCTeOS(c.status), c.cor) << c.status;
  }
}

TEST_F(TelaCTeOS, FilterUsesOnlyTheListsColumnsAndKeepsTheOrder) {
  Exec("insert into CTE_OS (COD, COD_EMP, SERIE, NUMERO, TOMADOR, STATUS) values (9, 2, 1, 99, 1, 0)");  // another company
  auto l = Tela();
  auto& q = l->QCTEOS();
  EXPECT_EQ(Codigos(q), (std::vector<int>{6, 5, 2, 1, 3, 4}));  // series, then number, descending
  struct Caso {
    std::string coluna, filtro;
    std::vector<int> codigos;
    std::string condicao;  // what the statement filters on; empty for nothing
  } casos[] = {
      {"CLI_NOME_CLI", "DESTINAT", {5, 2, 4}, "CLI.NOME_CLI like cast(:param"},
      {"VEIC_PLACA", "ABC", {1, 4}, "VEIC.PLACA like cast(:param"},
      {"MUNFIM_UF", "RJ", {6, 5, 2, 1, 3, 4}, "MUNFIM.UF like cast(:param"},
      {"STATUS", "217", {5}, "CT.STATUS like cast(:param"},
      {"COD", "3", {3}, "CT.COD like cast(:param"},
      {"NUMERO", "", {6, 5, 2, 1, 3, 4}, ""},
      {"CLI_NOME_CLI", "X' OR '1'='1", {}, "CLI.NOME_CLI like cast(:param"},  // the text is only ever a value
      {"CT.COD OR 1=1 --", "1", {6, 5, 2, 1, 3, 4}, ""},                  // not a list column
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.coluna + " / " + c.filtro);
    l->Busca_campo = c.coluna;
    l->btnFiltroClick(c.filtro);
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(Codigos(q), c.codigos);
    EXPECT_NE(q.SQL().find(" ORDER BY CT.SERIE DESC, CT.NUMERO DESC"), std::string::npos) << q.SQL();
    EXPECT_EQ(q.SQL().find("OR 1=1"), std::string::npos);
    EXPECT_EQ(q.SQL().find(" like "), c.condicao.empty() ? std::string::npos : q.SQL().find(c.condicao) + c.condicao.find(" like "));
  }
  EXPECT_TRUE(ai.registros.empty()) << Ultima();
  // A clicked header becomes the filter column.
  ASSERT_TRUE(l->VisualizaConsultaTitleClick(5));
  EXPECT_EQ(l->Busca_campo, "CLI_NOME_CLI");
}

TEST_F(TelaCTeOS, ToolbarAndRoutePageFollowTheRow) {
  auto l = Tela();
  auto& q = l->QCTEOS();
  l->FormShow();
  const TBarra navega{true, false, false, true, true, true}, editando{false, true, true, false, true, false};
  EXPECT_EQ(l->Barra(), navega);
  EXPECT_TRUE(l->PercursoVisivel());
  l->novoClick();
  ASSERT_EQ(q.State(), TDataSetState::dsInsert);
  EXPECT_EQ(l->Barra(), editando);
  EXPECT_EQ(l->Pagina(), 1);
  EXPECT_FALSE(l->PercursoVisivel());  // no code yet
  // The new row's defaults (the company is not of the simple regime).
  struct Campo {
    const char* nome;
    std::string valor;
  } campos[] = {{"FRETAMENTO_TIPO", "1"}, {"DESC_SERVICO", "TRANSPORTE DE PESSOAS"}, {"IMP_CST", "00"},
                {"RODOOS_REG", "12345"},  {"RODOOS_TAF", "TAF9"},                    {"COD_EMP", "1"}};
  for (const auto& c : campos) EXPECT_EQ(q.FieldByName(c.nome).AsString(), c.valor) << c.nome;
  for (const char* c : {"IMP_BC", "IMP_PICMS", "IMP_VICMS", "IMP_PREDBC", "IMP_VCRED"})
    EXPECT_EQ(q.FieldByName(c).AsFloat(-1), 0.0) << c;
  EXPECT_FALSE(q.FieldByName("FRETAMENTO_DH").IsNull());
  EXPECT_FALSE(q.FieldByName("DH_EMISS").IsNull());
  // Closing while inserting asks; "no" keeps the window and the row.
  ai.respostas = {false, true};
  EXPECT_FALSE(l->FormClose());
  EXPECT_EQ(ai.registros.back().texto, "Registro está sendo editado e será cancelado.");
  EXPECT_EQ(q.State(), TDataSetState::dsInsert);
  EXPECT_TRUE(l->FormClose());
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  // A company of the simple regime starts with "SN".
  Exec("update EMPRESA set TIPO_EMP = 0 where COD_EMP = 1");
  l->novoClick();
  EXPECT_EQ(q.FieldByName("IMP_CST").AsString(), "SN");
  l->cancelarClick();
  q.Close();
  EXPECT_EQ(l->Barra(), TBarra{});
}

TEST_F(TelaCTeOS, SavingTakesTheCodeAndTheTakersWithholding) {
  struct Caso {
    const char* tomador;
    const char* valor;
    std::string perc, imposto;  // as stored
  } casos[] = {
      {"1", "2000", "1.5", "30"},       // 1.5 % of 2000
      {"2", "2000", "<null>", "<null>"},  // no withholding: nothing written
      {"1", "", "0", "0"},              // no value: both 0
  };
  int cod = 7;
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.tomador) + " / " + c.valor);
    auto l = Tela();
    auto& q = l->QCTEOS();
    l->novoClick();
    ASSERT_TRUE(l->TomadorDigitado(c.tomador));
    ASSERT_TRUE(l->ValorDigitado("VALOR_PREST", c.valor));
    q.SetField("OBS", "VIAGEM ESCOLAR");
    l->gravarClick();
    ASSERT_EQ(q.State(), TDataSetState::dsBrowse) << Ultima();
    EXPECT_EQ(l->Pagina(), 0);
    EXPECT_EQ(l->CodCTeOS(), cod);
    EXPECT_EQ(q.FieldByName("CLI_NOME_CLI").AsString().empty(), false);  // the row as read again, joins included
    auto numero = [&](const char* campo) {
      const auto v = Valor(std::string("select ") + campo + " from CTE_OS where COD_EMP = 1 and COD = " +
                           std::to_string(cod));
      return v.IsNull() ? std::string("<null>") : v.AsFloat() == 1.5 ? "1.5" : std::to_string(int(v.AsFloat()));
    };
    EXPECT_EQ(numero("PERC_IMPOSTO_RENDA_CLI"), c.perc);
    EXPECT_EQ(numero("VALOR_IMPRENDA_CLI"), c.imposto);
    EXPECT_EQ(Os("STATUS", cod), "0");
    EXPECT_EQ(Os("OBS", cod), "VIAGEM ESCOLAR OBS DA EMPRESA");
    ++cod;
  }
}

// The issue time a new CT-e OS keeps (and its XML then carries with the
// state's offset) is the wall clock of the company's state, São Paulo, as
// `date` gives it there, whatever the zone of this process (also run under
// TZ=UTC and TZ=Asia/Tokyo).
TEST_F(TelaCTeOS, SavedIssueTimeIsTheStatesWallClock) {
  ASSERT_TRUE(dm->CarregaParametros(true)) << Ultima();  // as the main window and every document action do
  auto l = Tela();
  l->novoClick();
  ASSERT_TRUE(l->TomadorDigitado("1"));
  ASSERT_TRUE(l->ValorDigitado("VALOR_PREST", "100"));
  l->gravarClick();
  ASSERT_EQ(l->QCTEOS().State(), TDataSetState::dsBrowse) << Ultima();
  const std::string guardada = Os("substring(cast(DH_EMISS as varchar(30)) from 1 for 19)", l->CodCTeOS());
  EXPECT_LT(issuing_test::DistanciaDoRelogioDeSaoPaulo(guardada), 10 * 60) << guardada;
}

TEST_F(TelaCTeOS, TakerCodeMustBeAnActiveCustomer) {
  auto l = Tela();
  auto& q = l->QCTEOS();
  l->novoClick();
  struct Caso {
    const char* texto;
    bool aceito;
    const char* tomador;
  } casos[] = {{"2", true, "2"},  {"", true, ""},      {"0", true, ""},
               {"999", false, ""}, {"3", false, ""},   {"12a", false, ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    ai.registros.clear();
    q.SetField("TOMADOR", 1);
    EXPECT_EQ(l->TomadorDigitado(c.texto), c.aceito);
    EXPECT_EQ(q.FieldByName("TOMADOR").AsString(), c.tomador);
    // A refused code is marked on its box by the form: nothing opens.
    EXPECT_TRUE(ai.registros.empty());
  }
  // Saving without a taker keeps the row in insert, nothing stored.
  q.SetField("TOMADOR", nullptr);
  l->gravarClick();
  EXPECT_EQ(q.State(), TDataSetState::dsInsert);
  EXPECT_EQ(Ultima(), "Tomador não cadastrado");
  EXPECT_EQ(Valor("select count(*) from CTE_OS where COD_EMP = 1").AsInteger(), 6);
  // The lookup (tag 7) writes the chosen customer into the taker.
  auto& c = dm->TRPrinc();
  platform::db::TDataSet cli(c, "select * from CLIENTE where COD_CLI = 2");
  cli.Open();
  EXPECT_TRUE(l->Destinos().Entrega(static_cast<int>(registry::TTagConsulta::ClienteTomadorCTeOS), cli));
  EXPECT_EQ(q.FieldByName("TOMADOR").AsInteger(), 2);
}

TEST_F(TelaCTeOS, RouteStatesSkipOriginAndDestinationAndFollowInOrder) {
  auto l = Tela();
  ASSERT_TRUE(l->QCTEOS().Locate("COD", 1));  // São Paulo to Rio de Janeiro
  l->AbrirPercurso();
  struct Caso {
    const char* uf;
    bool aceito;
    const char* mensagem;
  } casos[] = {{"SP", false, "Os Estados de Origem e Destino não podem conter no percurso!"},
               {"MG", true, ""},
               {"rj", false, "Os Estados de Origem e Destino não podem conter no percurso!"},
               {"PR", true, ""},
               {"X", false, ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.uf);
    ai.registros.clear();
    EXPECT_EQ(l->EstadoEscolhido(c.uf), c.aceito);
    EXPECT_EQ(Ultima(), c.mensagem);
    if (*c.mensagem) {
      EXPECT_EQ(ai.registros.back().titulo, "Não Informar");
    }
  }
  EXPECT_EQ(Valor("select list(ORDEM || UF, ',') from (select ORDEM, UF from CTE_OS_PERCURSO where COD_EMP = 1 and "
                  "COD = 1 order by ORDEM)")
                .AsString(),
            "1MG,2PR");
  EXPECT_EQ(l->QPercurso().RecordCount(), 2);
  // The next ORDEM follows the highest, not the count.
  Exec("update CTE_OS_PERCURSO set ORDEM = 5 where COD = 1 and UF = 'PR'");
  l->AbrirPercurso();
  ASSERT_TRUE(l->EstadoEscolhido("GO"));
  EXPECT_EQ(Valor("select ORDEM from CTE_OS_PERCURSO where COD = 1 and UF = 'GO'").AsInteger(), 6);
  // Delete takes the grid's row out.
  ASSERT_TRUE(l->QPercurso().Locate("UF", "GO"));
  EXPECT_TRUE(l->ExcluirEstado());
  EXPECT_EQ(Valor("select count(*) from CTE_OS_PERCURSO where COD = 1").AsInteger(), 2);
}

TEST_F(TelaCTeOS, ComplementOpensForItsValue) {
  auto l = Tela();
  auto& q = l->QCTEOS();
  int focos = 0;
  l->FocoValor = [&] { ++focos; };
  ASSERT_TRUE(q.Locate("COD", 2));
  ASSERT_TRUE(l->ComplementarClick()) << (ui.shown.empty() ? "" : ui.shown.back());
  EXPECT_EQ(q.State(), TDataSetState::dsEdit);
  EXPECT_EQ(l->CodCTeOS(), 7);
  EXPECT_EQ(l->Pagina(), 1);
  EXPECT_EQ(focos, 1);
  EXPECT_EQ(q.FieldByName("CHAVE_REF").AsString(), std::string(43, '3') + "2");
  EXPECT_EQ(q.FieldByName("STATUS_TRANSMITIDA").AsString(), "N");
  EXPECT_EQ(q.FieldByName("FRETAMENTO_TIPO").AsInteger(), 1);
  EXPECT_EQ(q.FieldByName("TOMADOR").AsInteger(), 2);
  ASSERT_TRUE(l->ValorDigitado("VALOR_PREST", "35,50"));
  l->gravarClick();
  EXPECT_NEAR(Valor("select VALOR_PREST from CTE_OS where COD = 7").AsFloat(), 35.5, 1e-9);
  EXPECT_EQ(Direitos(), "CT2I");
  // Refused: a row without a key, and without the right to insert.
  struct Caso {
    int cod;
    bool direito;
    const char* mensagem;
  } casos[] = {{1, true, "Erro|Não é possível emitir complemento para um CTe sem uma chave válida!|"},
               {2, false, "Murvalta - Permissões|Você não tem permissão para esta função|"}};
  for (const auto& c : casos) {
    ui.shown.clear();
    permitido = c.direito;
    ASSERT_TRUE(q.Locate("COD", c.cod));
    EXPECT_FALSE(l->ComplementarClick());
    EXPECT_EQ(ui.shown, std::vector<std::string>{c.mensagem});
    EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  }
  EXPECT_EQ(Valor("select count(*) from CTE_OS where COD_EMP = 1").AsInteger(), 7);
}

// The document buttons on each kind of row: what is called, what is refused
// and which right is asked.
TEST_F(TelaCTeOS, DocumentButtonsRefusalsAndRights) {
  const std::string transmitida = "CTe-OS já foi transmitida!";
  const std::string carta = "Não possível corrigir nota que não esteja autorizada na SEFAZ.";
  const std::string semDireito = "Você não tem permissão para esta função";
  struct Caso {
    const char* botao;
    int cod;
    bool direito;
    std::string chamada, mensagem, pedido;
  } casos[] = {
      {"Enviar", 1, true, "Enviar:1", "", "CT2A"},
      {"Enviar", 5, true, "Enviar:5", "", "CT2A"},  // rejected: corrected and sent again
      {"Enviar", 2, true, "", transmitida, "CT2A"},
      {"Enviar", 3, true, "", transmitida, "CT2A"},
      {"Enviar", 4, true, "", transmitida, "CT2A"},  // voided number
      {"Enviar", 6, true, "", transmitida, "CT2A"},  // sent, answer unknown: consult it
      {"Enviar", 1, false, "", semDireito, "CT2A"},
      {"Carta", 2, true, "CartaCorrecao:2", "", "CT2A"},
      {"Carta", 1, true, "", carta, "CT2A"},
      {"Carta", 3, true, "", carta, "CT2A"},
      {"Carta", 2, false, "", semDireito, "CT2A"},
      {"Cancelar", 2, true, "Cancelar:2", "", "CT2E"},
      {"Cancelar", 2, false, "", semDireito, "CT2E"},
      {"Inutilizar", 1, true, "Inutilizar:1", "", "CT2E"},
      {"Inutilizar", 1, false, "", semDireito, "CT2E"},
      {"Consultar", 5, true, "Consultar:5", "", ""},
      {"Imprimir", 2, true, "Imprimir:2", "", ""},
      {"Email", 2, true, "Email:2", "", ""},
  };
  auto l = Tela();
  auto& q = l->QCTEOS();
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.botao) + " " + std::to_string(c.cod) + (c.direito ? "" : " sem direito"));
    chamadas.clear();
    direitos.clear();
    ai.registros.clear();
    permitido = c.direito;
    ASSERT_TRUE(q.Locate("COD", c.cod));
    const std::string b = c.botao;
    if (b == "Enviar") l->EnviarClick();
    else if (b == "Carta") l->CartaCorrecaoClick();
    else if (b == "Cancelar") l->CancelarClick();
    else if (b == "Inutilizar") l->InutilizarClick();
    else if (b == "Consultar") l->ConsultarClick();
    else if (b == "Imprimir") l->ImprimirClick();
    else l->EmailClick();
    EXPECT_EQ(chamadas, c.chamada.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.chamada});
    EXPECT_EQ(Ultima(), c.mensagem);
    EXPECT_EQ(Direitos(), c.pedido);
  }
  chamadas.clear();
  l->StatusClick();
  EXPECT_EQ(chamadas, std::vector<std::string>{"StatusServico"});
  // The row is read again after an action: what the action stored shows.
  permitido = true;
  l->Acoes.Consultar = [this](int32_t cod) {
    Exec("update CTE_OS set STATUS = 100 where COD = " + std::to_string(cod));
  };
  ASSERT_TRUE(q.Locate("COD", 5));
  l->ConsultarClick();
  EXPECT_EQ(l->Status(), 100);
  EXPECT_TRUE(l->Fechada());
  // An action that fails is told, and the window goes on.
  l->Acoes.Imprimir = [](int32_t) { throw std::runtime_error("Arquivo não Encontrado"); };
  l->ImprimirClick();
  EXPECT_EQ(ai.registros.back().tipo, "ERRO");
  EXPECT_EQ(Ultima(), "Arquivo não Encontrado");
}

TEST_F(TelaCTeOS, ClosedRowsAreNotChangedRejectedOnesAre) {
  auto l = Tela();
  auto& q = l->QCTEOS();
  struct Caso {
    int cod;
    std::string alterar, excluir;  // the refusal, empty when it goes on
  } casos[] = {
      {2, "CTe-OS autorizada não pode ser alterada.", "CTe-OS autorizada não pode ser excluída."},
      {3, "CTe-OS cancelada não pode ser alterada.", "CTe-OS cancelada não pode ser excluída."},
      {4, "CTe-OS inutilizada não pode ser alterada.", "CTe-OS inutilizada não pode ser excluída."},
      {5, "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cod);
    ai.registros.clear();
    ASSERT_TRUE(q.Locate("COD", c.cod));
    l->alterarClick();
    EXPECT_EQ(Ultima(), c.alterar);
    EXPECT_EQ(q.State(), c.alterar.empty() ? TDataSetState::dsEdit : TDataSetState::dsBrowse);
    if (c.alterar.empty()) {
      q.SetField("VALOR_PREST", 150.0);  // the rejected row is corrected
      l->gravarClick();
      EXPECT_DOUBLE_EQ(Valor("select VALOR_PREST from CTE_OS where COD = 5").AsFloat(), 150.0);
      continue;
    }
    EXPECT_FALSE(l->EditaLinha());  // the taker lookup's way in
    EXPECT_FALSE(l->AntesConsultaTomador());
    l->AbrirPercurso();
    EXPECT_FALSE(l->EstadoEscolhido("MG"));
    EXPECT_EQ(Ultima(), c.alterar);
    ai.registros.clear();
    l->excluirClick();
    EXPECT_EQ(Ultima(), c.excluir);
    EXPECT_EQ(Valor("select count(*) from CTE_OS where COD = " + std::to_string(c.cod)).AsInteger(), 1);
    EXPECT_EQ(ai.registros.back().titulo, "Emissor de CTe");
  }
  EXPECT_EQ(Valor("select count(*) from CTE_OS_PERCURSO").AsInteger(), 0);
  // An open row is deleted after the question.
  ai.respostas = {true};
  ASSERT_TRUE(q.Locate("COD", 1));
  l->excluirClick();
  EXPECT_EQ(Valor("select count(*) from CTE_OS where COD = 1").AsInteger(), 0);
}

}  // namespace

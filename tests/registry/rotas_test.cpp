// The route window's logic against a loopback geocoder and router.
#include <gtest/gtest.h>

#include "registry/frota/cons_rota.h"
#include "registry/frota/cria_rota.h"
#include "registry_fixture.h"
#include "support/loopback_mapas.h"

namespace {

// Exercises the logic behind the route window without widgets: a test sets the public fields,
// calls the handlers and reads the fields back. Requests run in the background, so Aguarda has to
// come before their results are read. The loopback server can be slowed or made to fail and counts
// what it is asked, while saved routes are checked with SQL on the fixture's database.
class Rotas : public registry_test::Cadastro {
protected:
  void SetUp() override {
    Cadastro::SetUp();
    srv_ = std::make_unique<test_support::TLoopbackMapas>(std::map<std::string, std::pair<double, double>>{
        {"Campinas - SP", {-22.90, -47.06}},
        {"Jundiaí - SP", {-23.19, -46.88}},
        {"Itu - SP", {-23.26, -47.30}},
        {"Sorocaba - SP", {-23.50, -47.45}},
        {"São Paulo - SP", {-23.55, -46.63}}});
    // The slash at the end is there for the geocoder and not for the router, so both forms of
    // address are exercised.
    dm_->GravaIni("zerivuzozav.ini", "Mapas", "Geocodificador", srv_->Endereco() + "/");
    dm_->GravaIni("zerivuzozav.ini", "Mapas", "Roteador", srv_->Endereco());
    for (auto [s, e] : {std::pair{"CPS", "Campinas - SP"}, {"JDI", "Jundiaí - SP"}, {"ITU", "Itu - SP"},
                        {"SOR", "Sorocaba - SP"}, {"SAO", "São Paulo - SP"}})
      Exec(std::string("INSERT INTO CTE_SIGLAS (COD_EMP, SIGLA, ENDERECO) VALUES (1, '") + s + "', '" + e + "')");
    // Built last, when the settings and the abbreviations are already in place.
    r_ = std::make_unique<registry::TCriaRotaLogic>(*dm_, ai_);
  }
  void TearDown() override {
    // The logic goes first, as it may still have a request running against the server; the data
    // module it uses goes last, with the base.
    r_.reset();
    srv_.reset();
    Cadastro::TearDown();
  }
  // Adds one point through the panel: the abbreviation gives the address, the confirmation starts
  // a new calculation. The wait matters, because a further point would be refused while that
  // request runs.
  void Ponto(const std::string& sigla, bool parar) {
    r_->AbrePainelPonto();
    r_->edtTituloPoint = sigla;
    r_->edtTituloPointEnter();
    r_->chkParar = parar;
    ASSERT_TRUE(r_->ConfirmaPonto()) << sigla;
    r_->Aguarda();
  }
  // "ORDEM:SIGLA:PARADA" of a route's stops in order.
  std::string Paradas(int cod) {
    // For a route without stops LIST yields null, which the tests read as an empty text.
    return Valor("SELECT LIST(T, ',') FROM (SELECT ORDEM || ':' || SIGLA || ':' || PARADA AS T FROM "
                 "CTE_ROTAS_PARADAS WHERE COD_EMP = 1 AND COD_ROTA = " + std::to_string(cod) + " ORDER BY ORDEM)");
  }
  // Campinas to São Paulo with Jundiaí and Sorocaba as stops and Itu as a pass-through point. The
  // direct route is calculated before the points are added.
  void NovaRotaComTresPontos() {
    r_->edtSiglaD = "CPS";
    r_->edtSiglaDExit();
    r_->edtSiglaPara = "SAO";
    r_->edtSiglaParaExit();
    r_->btnVerClick();
    r_->Aguarda();
    Ponto("JDI", true);
    Ponto("ITU", false);
    Ponto("SOR", true);
  }
  std::unique_ptr<test_support::TLoopbackMapas> srv_;
  std::unique_ptr<registry::TCriaRotaLogic> r_;
};

TEST_F(Rotas, ANewRouteIsSavedOnceWithItsStopsNumberedOneToThree) {
  EXPECT_EQ(r_->displayRota(), "Criando Rota");
  EXPECT_FALSE(r_->NovoHabilitado());
  NovaRotaComTresPontos();
  ASSERT_TRUE(r_->cdsRota) << r_->erroDirecoes;
  EXPECT_EQ(r_->edtDe, "Campinas - SP");
  // 0.47 + 0.49 + 0.39 + 0.87 degrees at 1000 m per 0.01.
  EXPECT_EQ(r_->lblDistancia, "Distância : 222 km");
  // With points in between there is one route and no alternative.
  ASSERT_EQ(r_->tvRotas.size(), 1u);
  EXPECT_EQ(r_->tvRotas[0], "Rota 1 (222 km)");
  ASSERT_EQ(r_->tvParadas.size(), 3u);
  EXPECT_EQ(r_->tvParadas[1].texto, "Itu - SP ( ITU )");
  EXPECT_FALSE(r_->tvParadas[1].parada);
  // Legs run from stop to stop; the pass-through point is a marker inside one.
  ASSERT_EQ(r_->tvSteps.size(), 3u);
  // A leg is named after the place where it ends; this one starts in Jundiaí and passes Itu.
  EXPECT_EQ(r_->tvSteps[1].texto, "Parada em Sorocaba - SP");
  ASSERT_EQ(r_->tvSteps[1].passos.size(), 4u);
  // Jundiaí to Itu: 0.07 + 0.42 = 0.49 degrees, so 49 km.
  EXPECT_EQ(r_->tvSteps[1].passos[0], "Siga por Rodovia 2 ( 49 km)");
  std::vector<std::string> marcas;
  for (const auto& m : r_->Mark) marcas.push_back(m.titulo);
  // The marks do not follow the road: origin and destination come first, then the stops, and the
  // pass-through point last, although Itu lies between the two stops.
  EXPECT_EQ(marcas, (std::vector<std::string>{"Inicio do Transporte", "Termino do Transporte",
                                              "Parada em Jundiaí - SP", "Parada em Sorocaba - SP",
                                              "Seguir por este caminho"}));

  r_->gravarClick();
  EXPECT_EQ(Ultima(), "INFO|Cadastro de Rotas|Rota salva Com Sucesso!");
  EXPECT_EQ(r_->Cod_Rota, 1);
  EXPECT_EQ(r_->displayRota(), "Editando Rota 1");
  EXPECT_TRUE(r_->ExcluirHabilitado());
  EXPECT_EQ(Paradas(1), "1:JDI:S,2:ITU:N,3:SOR:S");
  EXPECT_EQ(Valor("SELECT SIGLA_ORIGEM || '>' || SIGLA_DESTINO || ' ' || CAST(DISTANCIA_TOTAL AS INTEGER) "
                  "FROM CTE_ROTAS WHERE COD_EMP = 1"), "CPS>SAO 222");
  // The route now has code 1, so saving again rewrites it: still one route, and its stops are
  // replaced, not added a second time.
  r_->gravarClick();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CTE_ROTAS"), "1");
  EXPECT_EQ(Paradas(1), "1:JDI:S,2:ITU:N,3:SOR:S");
}

TEST_F(Rotas, ASavedRouteLoadsBackMovesAndIsDeleted) {
  NovaRotaComTresPontos();
  r_->gravarClick();
  // A new object remembers nothing of the route, so what it shows from here on was read from the
  // database.
  r_ = std::make_unique<registry::TCriaRotaLogic>(*dm_, ai_);
  // What the route lookup leaves: TDM.QRotas open on the chosen row.
  dm_->QRotas().SetSQL(dm_->sqlROtas + " AND R.COD = :COD");
  dm_->QRotas().ParamByName("COD_EMP") = 1;
  dm_->QRotas().ParamByName("COD") = 1;
  dm_->QRotas().Open();
  // Reads the row the query stands on, closes the query and starts the calculation.
  r_->CarregaRotaEscolhida();
  r_->Aguarda();
  EXPECT_FALSE(dm_->QRotas().Active());
  EXPECT_EQ(r_->Cod_Rota, 1);
  EXPECT_EQ(r_->edtDe, "Campinas - SP");
  EXPECT_EQ(r_->edtPara, "São Paulo - SP");
  ASSERT_EQ(r_->tvParadas.size(), 3u);
  EXPECT_EQ(r_->tvParadas[2].texto, "Sorocaba - SP ( SOR )");

  r_->paradaSelecionada = 0;
  r_->SobePonto();  // the first does not move up
  r_->Aguarda();
  r_->paradaSelecionada = 2;
  r_->DescePonto();  // nor the last down
  r_->Aguarda();
  // The last point is still selected: JDI, ITU, SOR becomes JDI, SOR, ITU.
  r_->SobePonto();   // SOR before ITU
  r_->Aguarda();
  // The selection follows the point that moved, from 2 to 1, so repeated moves carry the same
  // point.
  EXPECT_EQ(r_->paradaSelecionada, 1);
  r_->paradaSelecionada = 0;
  r_->DescePonto();  // JDI after SOR
  r_->Aguarda();
  r_->gravarClick();
  // JDI went down past SOR, which gives SOR, JDI, ITU. Each point keeps its own stop mark, so ITU
  // is still "N".
  EXPECT_EQ(Paradas(1), "1:SOR:S,2:JDI:S,3:ITU:N");

  r_->paradaSelecionada = 1;
  r_->ApagaPonto();
  r_->Aguarda();
  r_->gravarClick();
  // Index 1 was JDI. The points left are numbered again from 1, without a gap.
  EXPECT_EQ(Paradas(1), "1:SOR:S,2:ITU:N");

  r_->excluirClick();
  EXPECT_EQ(Ultima(), "INFO|Cadastro de Rotas|Rota Excluida com Sucesso!");
  EXPECT_EQ(r_->Cod_Rota, 0);
  // The two counts are joined as text, so "00" means that both tables are empty.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CTE_ROTAS") + Valor("SELECT COUNT(*) FROM CTE_ROTAS_PARADAS"), "00");
  // A new route with the same code starts with no stops.
  r_->edtDe = "Campinas - SP";
  r_->edtPara = "Itu - SP";
  r_->btnVerClick();
  r_->Aguarda();
  r_->gravarClick();
  // With the table empty the code 1 is given out again, so a stop left behind by the deleted route
  // would show up in this one.
  EXPECT_EQ(r_->Cod_Rota, 1);
  EXPECT_EQ(Paradas(1), "");
}

TEST_F(Rotas, AStopNeedsAnAbbreviationAPassThroughPointDoesNot) {
  r_->edtDe = "Campinas - SP";
  r_->edtPara = "São Paulo - SP";
  r_->btnVerClick();
  r_->Aguarda();
  r_->AbrePainelPonto();
  // The address is typed by hand and the abbreviation stays empty.
  r_->edtEndPoint = "Itu - SP";
  r_->chkParar = true;
  EXPECT_FALSE(r_->ConfirmaPonto());
  EXPECT_EQ(Ultima(), "INFO|Cadastro de Rotas|Sigla obrigatória para pontos de parada!");
  // A refused point leaves the panel open for correction and adds nothing to the list.
  EXPECT_TRUE(r_->pnlPointsVisivel);
  EXPECT_TRUE(r_->tvParadas.empty());
  r_->chkParar = false;
  EXPECT_TRUE(r_->ConfirmaPonto());
  r_->Aguarda();
  EXPECT_FALSE(r_->pnlPointsVisivel);
  EXPECT_EQ(r_->tvParadas.size(), 1u);
}

TEST_F(Rotas, AFailedRequestLeavesNothingStaleToSave) {
  NovaRotaComTresPontos();
  ASSERT_TRUE(r_->cdsRota);
  // The route on hand was calculated without trouble; the failure strikes when the removal of a
  // point asks for it again.
  srv_->Falha(true);
  r_->paradaSelecionada = 0;
  r_->ApagaPonto();
  r_->Aguarda();
  // The failed calculation drops the whole route, its lists, marks and line included, so there is
  // nothing old left that could be saved.
  EXPECT_FALSE(r_->cdsRota);
  EXPECT_TRUE(r_->cdsRotaSteps.empty() && r_->tvRotas.empty() && r_->tvParadas.empty() && r_->tvSteps.empty());
  EXPECT_TRUE(r_->Mark.empty() && r_->Linha.empty());
  EXPECT_EQ(r_->lblDistancia, "Distância : ");
  EXPECT_EQ(r_->erroDirecoes, "Falha ao calcular a rota: HTTP 500");
  r_->gravarClick();
  EXPECT_EQ(Ultima(), "INFO|Cadastro de Rotas |Crie uma Rota Primeiro!");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM CTE_ROTAS"), "0");
  // An abbreviation that does not exist: empty address, nothing found.
  srv_->Falha(false);
  // The unknown abbreviation empties the origin that was filled before, instead of leaving the old
  // address under a new abbreviation.
  r_->edtSiglaD = "XYZ";
  r_->edtSiglaDExit();
  EXPECT_EQ(r_->edtDe, "");
  r_->btnVerClick();
  r_->Aguarda();
  EXPECT_FALSE(r_->cdsRota);
}

TEST_F(Rotas, WhileARequestRunsWhatWouldStartAnotherSaveOrLoadIsIgnored) {
  NovaRotaComTresPontos();
  r_->gravarClick();
  // Taken after the message of the save, so a message from one of the ignored calls would change
  // the number.
  const size_t mensagens = ai_.registros.size();
  int avisos = 0;
  // Set once the route is built, so the notices of the earlier calculations are not counted.
  r_->OnChange = [&] { ++avisos; };
  srv_->Demora(200);
  const int antes = srv_->Pedidos();
  r_->paradaSelecionada = 1;
  r_->ApagaPonto();
  // The calls below prove something only if the request is still running here.
  ASSERT_TRUE(r_->Calculando());
  r_->paradaSelecionada = 0;
  r_->ApagaPonto();
  r_->DescePonto();
  r_->btnVerClick();
  r_->AbrePainelPonto();
  r_->edtEndPoint = "Itu - SP";
  EXPECT_FALSE(r_->ConfirmaPonto());
  r_->gravarClick();
  r_->excluirClick();
  r_->novoClick();
  EXPECT_EQ(r_->Cod_Rota, 1);
  EXPECT_EQ(ai_.registros.size(), mensagens);
  // Three points less the one removed first; the second removal did not touch the list.
  EXPECT_EQ(r_->Direcoes.Pontos().size(), 2u);
  r_->Aguarda();
  EXPECT_FALSE(r_->Calculando());
  EXPECT_EQ(avisos, 1);
  // Campinas, Jundiaí, Sorocaba and São Paulo are looked up again, though the earlier calculation
  // had already asked for them.
  EXPECT_EQ(srv_->Pedidos() - antes, 5);  // four addresses and one route: only the first request went out
  ASSERT_EQ(r_->tvParadas.size(), 2u);
  EXPECT_EQ(r_->tvParadas[1].texto, "Sorocaba - SP ( SOR )");
  // Closing the window while a request runs ends it.
  r_->btnVerClick();
  EXPECT_TRUE(r_->Calculando());
  r_.reset();
}

TEST_F(Rotas, TheAlternativesAreListedAndTheChosenOnesDistanceIsSaved) {
  r_->edtSiglaD = "CPS";
  r_->edtSiglaDExit();
  r_->edtSiglaPara = "SAO";
  r_->edtSiglaParaExit();
  r_->btnVerClick();
  r_->Aguarda();
  EXPECT_EQ(r_->tvRotas, (std::vector<std::string>{"Rota 1 (108 km)", "Rota 2 (125 km)"}));
  EXPECT_EQ(r_->lblDistancia, "Distância : 108 km");
  ASSERT_FALSE(r_->Mark.empty());
  EXPECT_EQ(r_->Mark[0].titulo, "Inicio do Transporte");
  // The index starts at 0, so 1 is the entry "Rota 2".
  r_->SelecionaRota(1);
  EXPECT_EQ(r_->lblDistancia, "Distância : 125 km");
  // Choosing the alternative builds the marks again, with shorter titles than those of the first
  // calculation.
  EXPECT_EQ(r_->Mark[0].titulo, "Inicio");
  EXPECT_EQ(r_->Mark[1].titulo, "Fim");
  EXPECT_EQ(r_->Linha.size(), 3u);  // through the detour
  r_->gravarClick();
  EXPECT_EQ(Valor("SELECT CAST(DISTANCIA_TOTAL AS INTEGER) FROM CTE_ROTAS"), "125");
}

TEST_F(Rotas, AFailedSaveOfAnExistingRouteLeavesItAsItWas) {
  NovaRotaComTresPontos();
  r_->gravarClick();
  r_->AbrePainelPonto();
  r_->edtEndPoint = "Itu - SP";
  // The calculation accepts the long title, so the error appears only when the stops are written.
  r_->edtTituloPoint = std::string(300, 'X');  // longer than the stop's title column
  r_->chkParar = false;
  ASSERT_TRUE(r_->ConfirmaPonto());
  r_->Aguarda();
  r_->gravarClick();
  EXPECT_EQ(ai_.registros.back().tipo + "|" + ai_.registros.back().texto, "ERRO|Erro ao salvar a rota!");
  // Neither the fourth point nor a half-written list remains: the stops are those of the first
  // save.
  EXPECT_EQ(Paradas(1), "1:JDI:S,2:ITU:N,3:SOR:S");
}

TEST_F(Rotas, TheRouteLookupSearchesTheAbbreviationsAddressesAndLeavesTheChoiceInQRotas) {
  NovaRotaComTresPontos();
  r_->gravarClick();
  // Forgets the code of the saved route, so the next save creates route 2 and does not overwrite
  // route 1.
  r_->Reseta();
  r_->edtSiglaD = "ITU";
  r_->edtSiglaDExit();
  r_->edtSiglaPara = "SOR";
  r_->edtSiglaParaExit();
  r_->btnVerClick();
  r_->Aguarda();
  r_->gravarClick();
  Exec("INSERT INTO CTE_ROTAS (COD, COD_EMP, SIGLA_ORIGEM) VALUES (1, 2, 'ITU')");  // another company's
  // A case is the column whose title is clicked, the text to filter by and the codes that must
  // remain. Columns 2 and 4 search the addresses of origin and destination, so "%Paulo%" finds
  // route 1 by where it ends.
  struct Caso {
    int coluna;
    const char* filtro;
    std::string codigos;
  } casos[] = {{0, "", "1,2"}, {2, "Itu%", "2"}, {4, "%Paulo%", "1"}, {1, "CPS", "1"}, {0, "2", "2"}};
  for (const auto& c : casos) {
    // A new lookup for each case, so its column and filter start afresh.
    registry::TConsRotaLogic cons(*dm_);
    cons.FormShow();
    cons.VisualizaConsultaTitleClick(c.coluna);
    cons.Filtra(c.filtro);
    std::string codigos;
    auto& q = dm_->QRotas();
    // The rows are read from the shared query, which is where the lookup keeps its result.
    for (q.First(); !q.Eof(); q.Next()) codigos += (codigos.empty() ? "" : ",") + q.FieldByName("COD").AsString();
    EXPECT_EQ(codigos, c.codigos) << c.filtro;
    cons.FormClose();
    // Closed without a choice, the lookup closes the query too.
    EXPECT_FALSE(q.Active());
  }
  registry::TConsRotaLogic cons(*dm_);
  cons.FormShow();
  // Rows count from 0, so this is the second one, the route from Itu to Sorocaba.
  ASSERT_TRUE(cons.Localizar(1));
  cons.FormClose();
  // After a choice the query stays open on the chosen row, for the route window to read.
  ASSERT_TRUE(dm_->QRotas().Active());
  EXPECT_EQ(dm_->QRotas().FieldByName("ORIGEM").AsString(), "Itu - SP");
  // The list has two rows, so a position past its end is refused.
  EXPECT_FALSE(cons.Localizar(5));
}

}  // namespace

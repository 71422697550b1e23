/*
 * Runs route requests against a loopback server that plays both geocoder and router, and checks
 * the legs, distances, errors and callbacks that come out. The fixture points one TDirecoes at
 * that server; a test sets origin, destination and way points, then calls Executa to wait for the
 * answer, or Inicia followed by Aguarda to have it delivered through a callback. Successful
 * requests add to Resultados, while failed or cancelled ones leave it as it was. The last test
 * feeds the two answer readers directly, without a server.
 */
#include <gtest/gtest.h>

#include "platform/maps/directions.h"
#include "support/loopback_mapas.h"

namespace {

using platform::maps::TDirecoes;

class Mapas : public ::testing::Test {
protected:
  Mapas()
      : srv_({{"Campinas", {-22.90, -47.06}},
              {"Jundiaí", {-23.19, -46.88}},
              {"Itu", {-23.26, -47.30}},
              {"São Paulo", {-23.55, -46.63}}}) {
    platform::maps::TMapasConfig c;
    c.Geocodificador = c.Roteador = srv_.Endereco();
    dir_.SetConfig(c);
  }
  // Declared before dir_ and therefore destroyed after it, so the server outlives the object that
  // sends it requests.
  test_support::TLoopbackMapas srv_;
  TDirecoes dir_;
};

TEST_F(Mapas, PassThroughPointsJoinTheirLegsAndStopsEndThem) {
  dir_.Origem = "Campinas";
  dir_.Destino = "São Paulo";
  // The last field tells a stop from a pass-through point: true ends a leg at Jundiaí, false makes
  // Itu a via inside the second leg.
  dir_.AdicionaPonto({"Jundiaí", "JDI", true});
  dir_.AdicionaPonto({"Itu", "ITU", false});
  ASSERT_TRUE(dir_.Executa()) << dir_.Erro();
  ASSERT_EQ(dir_.Resultados().size(), 1u);
  const auto& r = dir_.Resultados().back();
  ASSERT_EQ(r.rotas.size(), 1u);
  const auto& rota = r.rotas[0];
  ASSERT_EQ(rota.trechos.size(), 2u);
  EXPECT_EQ(rota.trechos[0].enderecoFim, "Jundiaí");
  EXPECT_TRUE(rota.trechos[0].via.empty());
  EXPECT_EQ(rota.trechos[1].enderecoFim, "São Paulo");
  ASSERT_EQ(rota.trechos[1].via.size(), 1u);
  EXPECT_NEAR(rota.trechos[1].via[0].lat, -23.26, 1e-6);
  EXPECT_NEAR(rota.trechos[1].via[0].lng, -47.30, 1e-6);
  // Campinas-Jundiaí 0.47 degrees, Jundiaí-Itu 0.49, Itu-São Paulo 0.96: 1000 m per 0.01.
  EXPECT_NEAR(rota.trechos[0].distancia, 47000, 1);
  // The second leg is the sum of its two parts, 49000 + 96000, and the whole route is 47 + 145 =
  // 192 km.
  EXPECT_NEAR(rota.trechos[1].distancia, 145000, 1);
  EXPECT_NEAR(rota.DistanciaKm(), 192, 0.01);
  // Both joined parts keep their steps, so the arrival at Itu stays as step 1 in the middle of the
  // leg.
  ASSERT_EQ(rota.trechos[1].passos.size(), 4u);
  EXPECT_EQ(rota.trechos[1].passos[0].instrucoes, "Siga por Rodovia 2");
  EXPECT_EQ(rota.trechos[1].passos[1].instrucoes, "Chegada ao destino");
  EXPECT_EQ(rota.linha.size(), 4u);
}

TEST_F(Mapas, AFailedRequestAddsNoResultAndSaysWhy) {
  dir_.Origem = "Campinas";
  dir_.Destino = "São Paulo";
  // One success first, so the checks below show that a failure neither adds a result nor drops the
  // earlier one.
  ASSERT_TRUE(dir_.Executa());
  struct Caso {
    const char* destino;
    bool falha;
    const char* erro;
  } casos[] = {{"Lugar Nenhum", false, "Endereço não encontrado: Lugar Nenhum"},
               {"São Paulo", true, "Falha ao calcular a rota: HTTP 500"},
               {"", false, "Endereço vazio."}};
  for (const auto& c : casos) {
    dir_.Destino = c.destino;
    srv_.Falha(c.falha);
    EXPECT_FALSE(dir_.Executa()) << c.destino;
    EXPECT_EQ(dir_.Erro(), c.erro);
    EXPECT_EQ(dir_.Resultados().size(), 1u);
  }
  TDirecoes semConfig;
  semConfig.Origem = semConfig.Destino = "Campinas";
  EXPECT_FALSE(semConfig.Executa());
  EXPECT_EQ(semConfig.Erro(), "Servidores de mapas não configurados.");
}

TEST_F(Mapas, ARequestRunsOnAWorkerOneAtATimeAndAsksForAlternatives) {
  dir_.Origem = "Campinas";
  dir_.Destino = "São Paulo";
  // The delay keeps the first request running long enough for the busy checks and both refusals to
  // be seen.
  srv_.Demora(100);
  std::vector<bool> prontos;
  ASSERT_TRUE(dir_.Inicia([&](bool ok) { prontos.push_back(ok); }));
  EXPECT_TRUE(dir_.Ocupado());
  EXPECT_FALSE(dir_.Inicia([&](bool ok) { prontos.push_back(ok); }));
  EXPECT_FALSE(dir_.Executa());
  dir_.Aguarda();
  EXPECT_FALSE(dir_.Ocupado());
  // A single entry: the callback of the refused Inicia was dropped, not queued.
  EXPECT_EQ(prontos, std::vector<bool>{true});
  ASSERT_EQ(dir_.Resultados().size(), 1u);
  // Between two positions the router gives its alternative too.
  ASSERT_EQ(dir_.Resultados()[0].rotas.size(), 2u);
  // Campinas and São Paulo lie 0.65 + 0.43 = 1.08 degrees apart, which gives 108 km at 1000 m per
  // 0.01.
  EXPECT_NEAR(dir_.Resultados()[0].rotas[0].DistanciaKm(), 108, 0.01);
  EXPECT_NEAR(dir_.Resultados()[0].rotas[1].DistanciaKm(), 125, 0.01);
  // A failure on the worker is delivered the same way and adds nothing.
  srv_.Falha(true);
  ASSERT_TRUE(dir_.Inicia([&](bool ok) { prontos.push_back(ok); }));
  dir_.Aguarda();
  EXPECT_EQ(prontos, (std::vector<bool>{true, false}));
  EXPECT_EQ(dir_.Erro(), "Falha ao calcular a rota: HTTP 500");
  EXPECT_EQ(dir_.Resultados().size(), 1u);
  // Cancelled: nothing is delivered.
  srv_.Falha(false);
  ASSERT_TRUE(dir_.Inicia([&](bool ok) { prontos.push_back(ok); }));
  dir_.Cancela();
  dir_.Aguarda();
  EXPECT_FALSE(dir_.Ocupado());
  EXPECT_EQ(prontos.size(), 2u);
  EXPECT_EQ(dir_.Resultados().size(), 1u);
}

TEST_F(Mapas, WayPointsMoveWithinTheirEnds) {
  for (const char* t : {"A", "B", "C"}) dir_.AdicionaPonto({t, t, true});
  EXPECT_FALSE(dir_.SobePonto(0));
  EXPECT_FALSE(dir_.DescePonto(2));
  // ABC becomes BAC when A moves down, then BCA when the last point moves up.
  EXPECT_TRUE(dir_.DescePonto(0));
  EXPECT_TRUE(dir_.SobePonto(2));
  std::string ordem;
  for (const auto& p : dir_.Pontos()) ordem += p.titulo;
  EXPECT_EQ(ordem, "BCA");
  EXPECT_TRUE(dir_.ApagaPonto(1));
  EXPECT_FALSE(dir_.ApagaPonto(5));
  EXPECT_EQ(dir_.Pontos().size(), 2u);
}

TEST(MapasFormatos, ReadersRefuseWhatIsNoAnswer) {
  using platform::maps::LeNominatim;
  using platform::maps::LeOSRM;
  // Empty text, an empty list, an object where a list belongs and a latitude that is no number
  // must all give no position.
  for (const char* t : {"", "[]", "{}", "[{\"lat\":\"x\",\"lon\":\"1\"}]"}) EXPECT_FALSE(LeNominatim(t)) << t;
  auto p = LeNominatim("[{\"lat\":\"-23.5\",\"lon\":\"-46.6\"}]");
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->lat, -23.5);
  for (const char* t : {"", "{\"code\":\"NoRoute\",\"routes\":[]}", "{\"code\":\"Ok\",\"routes\":[]}"})
    EXPECT_FALSE(LeOSRM(t)) << t;
}

}  // namespace

// The SPED data module over a real embedded database: the month's file against
// its checked-in golden copy, the empty period, the February inventory, the
// money rule, and a customer the file cannot carry.
#include "sped/dm_sped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/util/files/files.h"
#include "sped/gera_sped.h"
#include "sped_banco.h"

namespace {

using namespace sped_teste;
using efd_teste::ChecaArquivo;
using efd_teste::Filtra;
using efd_teste::Linhas;

std::string Golden(const std::string& nome) {
  const char* src = std::getenv("DUNEL_SOURCE_DIR");
  return std::string(src ? src : ".") + "/tests/sped/geracao/golden/" + nome;
}

TEST(Dinheiro, ArredondaUmaVezAosCentavosLongeDoZero) {
  struct Caso { double valor; int64_t centavos; };
  for (Caso c : {Caso{1.005, 101}, Caso{2.675, 268}, Caso{-1.005, -101}, Caso{0.125, 13}, Caso{148.145, 14815},
                 Caso{1234.565, 123457}, Caso{96.004999, 9600}, Caso{12, 1200}, Caso{0, 0}, Caso{-0.004, 0}}) {
    SCOPED_TRACE(c.valor);
    EXPECT_EQ(sped::Dinheiro(c.valor).Raw(), c.centavos * 100);
  }
}

TEST(Dinheiro, CEPComOitoDigitos) {
  EXPECT_EQ(sped::CEP8("01310-100", "x"), "01310100");
  EXPECT_EQ(sped::CEP8("1310100", "x"), "01310100");
  EXPECT_EQ(sped::CEP8("", "x"), "");
  EXPECT_THROW(sped::CEP8("013101000", "x"), sped::EVAZaSPEDFiscalException);
}

// The file of March 2024, named as the screen names it, equals its golden copy.
TEST_F(SpedBanco, MesComDocumentosIgualAoArquivoConferido) {
  sped::TGeraSpedLogic tela(*dm_, ai_, pasta_, kCNPJ, [] { return EncodeDateTime(2024, 4, 2, 9, 30, 15); });
  const std::string arquivo = tela.GetFileName();
  EXPECT_EQ(std::filesystem::path(arquivo).filename(), "11222333000181_SPEDEFD_020424093015.txt");
  Progresso p;
  dm_->GerarSpedFiscal(Inicio(2024, 3), Fim(2024, 3), arquivo, p);

  ChecaArquivo(arquivo);
  const std::string golden = Golden("11222333000181_SPEDEFD_020424093015.txt");
  if (std::getenv("DUNEL_GRAVA_GOLDEN")) std::filesystem::copy_file(arquivo, golden,
                                                                     std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(efd_teste::Bytes(arquivo), efd_teste::Bytes(golden));
  ChecaArquivo(golden);

  // No box before the file is written (it names a file that is not there
  // yet); the status texts and the progress over 4 CT-e, 4 CT-e OS (one never
  // answered, listed) and 3 customers read.
  EXPECT_TRUE(ai_.registros.empty()) << ai_.registros[0].texto;
  EXPECT_EQ(p.status, (std::vector<std::string>{"Iniciando Geração", "Concluido..."}));
  EXPECT_EQ(p.maximo, 4 + 4 + 3);
  EXPECT_EQ(p.eventos, 4 + 4 + 3);
  const auto avisos = dm_->Avisos();
  ASSERT_FALSE(avisos.empty());
  EXPECT_EQ(avisos[0], "CT-e OS série 2 nº 204 de 23/03/2024 (chave 352403112223330001816700200000120410000004): "
                       "enviado sem resposta da SEFAZ. Ficou fora do arquivo: consulte-o na SEFAZ, corrija a situação "
                       "e gere o SPED novamente antes de entregá-lo.");
  EXPECT_FALSE(std::filesystem::exists(arquivo + ".tmp"));
  // The register trees are empty again.
  EXPECT_EQ(dm_->EFD().Bloco_D().RegistroD001().RegistroD100.Count(), 0);
  EXPECT_EQ(dm_->EFD().Bloco_0().Registro0001().Registro0150.Count(), 0);
}

TEST_F(SpedBanco, PeriodoVazio) {
  struct Caso {
    int ano, mes;
    std::vector<std::string> h, e116;
  };
  for (const Caso& c :
       {Caso{2023, 12, {"|H001|1|", "|H990|2|"}, {"|E116|000|0,00|15012024|100013|||||122023|"}},
        Caso{2024, 2, {"|H001|0|", "|H005|29022024|0,00|01|", "|H990|3|"}, {"|E116|000|0,00|15032024|100013|||||022024|"}}}) {
    SCOPED_TRACE(std::to_string(c.ano) + "-" + std::to_string(c.mes));
    const std::string arquivo = pasta_ + "/vazio.txt";
    Progresso p;
    dm_->GerarSpedFiscal(Inicio(c.ano, c.mes), Fim(c.ano, c.mes), arquivo, p);
    ChecaArquivo(arquivo);
    const auto linhas = Linhas(arquivo);
    EXPECT_EQ(Filtra(linhas, "|D"), (std::vector<std::string>{"|D001|1|", "|D990|2|"}));
    EXPECT_TRUE(Filtra(linhas, "|0150|").empty());
    EXPECT_EQ(Filtra(linhas, "|H"), c.h);
    EXPECT_EQ(Filtra(linhas, "|E116|"), c.e116);
    EXPECT_EQ(Filtra(linhas, "|E110|").at(0), "|E110|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|");
    EXPECT_EQ(p.maximo, 1);
    EXPECT_EQ(p.posicao, 1);
  }
}

// A name without "txt" in its extension gets ".txt"; one in capitals too.
TEST_F(SpedBanco, ExtensaoDoArquivo) {
  for (auto [nome, final] : {std::pair{"sped", "sped.txt"}, {"sped.TXT", "sped.TXT.txt"}, {"sped.txt", "sped.txt"}}) {
    Progresso p;
    dm_->GerarSpedFiscal(Inicio(2023, 12), Fim(2023, 12), pasta_ + "/" + nome, p);
    EXPECT_TRUE(std::filesystem::exists(pasta_ + "/" + final)) << final;
  }
}

// A Brazilian taker without municipality stops the generation with a message
// naming the customer; no file is left, and the next generation runs.
TEST_F(SpedBanco, ClienteBrasileiroSemMunicipio) {
  Cliente(46, "J", "SEM MUNICIPIO LTDA", "33.000.167/0001-01", "", "1058", "NULL");
  InsereCTe({7, 107, EncodeDateTime(2024, 3, 9, 9, 0, 0), "35240311222333000181570010000001071000001077", "N", "", 0,
             4, 44, 0, 0, 42, 46, "00", 10, 12, 1.2, 10, 0, nullptr});
  const std::string arquivo = pasta_ + "/marco.txt";
  Progresso p;
  try {
    dm_->GerarSpedFiscal(Inicio(2024, 3), Fim(2024, 3), arquivo, p);
    FAIL() << "generated";
  } catch (const sped::EVAZaSPEDFiscalException& e) {
    EXPECT_STREQ(e.what(), "O cliente 46 - SEM MUNICIPIO LTDA não tem o código IBGE do município: corrija o cadastro e "
                           "gere o SPED novamente.");
  }
  EXPECT_FALSE(std::filesystem::exists(arquivo));
  EXPECT_FALSE(std::filesystem::exists(arquivo + ".tmp"));
  Exec("UPDATE CLIENTE SET CODIGO_IBGE = 3550308 WHERE COD_CLI = 46");
  dm_->GerarSpedFiscal(Inicio(2024, 3), Fim(2024, 3), arquivo, p);
  ChecaArquivo(arquivo);
  // 42 and 43 of the month and 46; 45 takes only cancelled documents.
  EXPECT_EQ(Filtra(Linhas(arquivo), "|0150|").size(), 3u);
}

TEST_F(SpedBanco, TelaGeraUmaVezPorClique) {
  sped::TGeraSpedLogic tela(*dm_, ai_, pasta_, kCNPJ, [] { return EncodeDateTime(2024, 4, 15, 12, 0, 0); });
  const auto [ini, fim] = tela.PeriodoInicial();
  EXPECT_EQ(ini, EncodeDate(2024, 3, 1));
  EXPECT_EQ(fim, EncodeDateTime(2024, 3, 31, 23, 59, 59, 999));

  // A click that arrives while the window messages are processed does nothing.
  struct Reentra : Progresso {
    sped::TGeraSpedLogic* tela;
    int recusados = 0;
    void ProcessaEventos() override {
      Progresso::ProcessaEventos();
      Progresso outro;
      if (!tela->GeraSpedEFD(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), outro)) ++recusados;
    }
  } p;
  p.tela = &tela;
  EXPECT_TRUE(tela.GeraSpedEFD(ini, fim, p));
  EXPECT_EQ(p.recusados, 11);
  EXPECT_TRUE(ai_.registros.empty());
  EXPECT_FALSE(tela.Gerando());
  const std::string arquivo = pasta_ + "/SPED_EFD/11222333000181_SPEDEFD_150424120000.txt";
  ChecaArquivo(arquivo);
  // The end message names the whole path and the findings to settle.
  ASSERT_TRUE(tela.Resultado());
  EXPECT_EQ(tela.Resultado()->arquivo, arquivo);
  EXPECT_EQ(tela.Resultado()->avisos, dm_->Avisos());
  EXPECT_EQ(sped::MensagemFinal(*tela.Resultado()).substr(0, 16 + arquivo.size()), "Arquivo gerado:\n" + arquivo);

  // A failure is shown in the error box, and the screen can generate again.
  Exec("UPDATE EMPRESA SET CEP_EMP = '013101000' WHERE COD_EMP = 7");
  EXPECT_TRUE(tela.GeraSpedEFD(ini, fim, p));
  ASSERT_EQ(ai_.registros.size(), 1u);
  EXPECT_EQ(ai_.registros[0].tipo, "ERRO");
  EXPECT_FALSE(tela.Gerando());
  EXPECT_FALSE(tela.Resultado());
}

// The period offered is the month before the current one, January's being December.
TEST_F(SpedBanco, PeriodoOferecidoEOMesAnterior) {
  struct Caso { TDateTime agora, ini, fim; };
  for (const Caso& c : {Caso{EncodeDateTime(2024, 4, 2, 9, 0, 0), EncodeDate(2024, 3, 1), Fim(2024, 3)},
                        Caso{EncodeDateTime(2024, 1, 31, 23, 0, 0), EncodeDate(2023, 12, 1), Fim(2023, 12)},
                        Caso{EncodeDateTime(2024, 3, 1, 0, 0, 0), EncodeDate(2024, 2, 1), Fim(2024, 2)}}) {
    sped::TGeraSpedLogic tela(*dm_, ai_, pasta_, kCNPJ, [&] { return c.agora; });
    const auto [ini, fim] = tela.PeriodoInicial();
    EXPECT_EQ(ini, c.ini);
    EXPECT_EQ(fim, c.fim);
  }
}

TEST(VersaoLeiaute, CodigoPeloInicioDoPeriodo) {
  struct Caso { int ano, mes, dia; const char* codigo; };
  for (const Caso& c : {Caso{2008, 12, 31, nullptr}, Caso{2009, 1, 1, "002"}, Caso{2010, 5, 1, "003"},
                        Caso{2011, 12, 1, "004"}, Caso{2012, 6, 30, "005"}, Caso{2012, 7, 1, "006"},
                        Caso{2013, 1, 1, "007"}, Caso{2014, 1, 1, "008"}, Caso{2015, 6, 1, "009"},
                        Caso{2016, 1, 1, "010"}, Caso{2017, 1, 1, "011"}, Caso{2018, 1, 1, "012"},
                        Caso{2019, 11, 1, "013"}, Caso{2020, 1, 1, "014"}, Caso{2021, 1, 1, "015"},
                        Caso{2022, 1, 1, "016"}, Caso{2023, 12, 1, "017"}, Caso{2024, 3, 1, "018"},
                        Caso{2025, 7, 1, "019"}, Caso{2026, 12, 1, "020"}, Caso{2027, 1, 1, nullptr}}) {
    SCOPED_TRACE(std::to_string(c.ano) + "-" + std::to_string(c.mes));
    const auto v = sped::VersaoLeiauteDoPeriodo(EncodeDate(c.ano, c.mes, c.dia));
    if (!c.codigo) {
      EXPECT_FALSE(v);
      continue;
    }
    ASSERT_TRUE(v);
    EXPECT_EQ(sped::CodVerToStr(*v), c.codigo);
  }
}


}  // namespace

namespace {

// The fields of a line, without the empty pieces before the first "|" and after the last.
std::vector<std::string> Campos(const std::string& linha) {
  std::vector<std::string> r;
  size_t ini = 1;
  while (ini < linha.size()) {
    const size_t fim = linha.find('|', ini);
    if (fim == std::string::npos) break;
    r.push_back(linha.substr(ini, fim - ini));
    ini = fim + 1;
  }
  return r;
}

// "1.234,56" as cents.
int64_t Centavos(const std::string& v) {
  std::string d;
  for (char c : v) if (c != ',') d += c;
  return d.empty() ? 0 : std::stoll(d);
}

}  // namespace

// One month of a carrier in every layout era: authorised, cancelled, voided,
// denied, rejected and unanswered CT-e and CT-e OS, and a taker whose name
// holds a "|" and a line break. Each file passes the checker, carries the
// layout code of its period, books the denied as "04" without amounts, keeps
// the unauthorised out and lists them, and declares the ICMS of the
// authorised documents only (80,00 + 61,72).
TEST_F(SpedBanco, CadaPeriodoComSuaVersaoEOsDocumentosDoMes) {
  Cliente(50, "J", "ALFA | BETA\r\nTRANSPORTES", "11.444.777/0001-61", "123.456.789.110", "1058", "3550308");
  Cliente(51, "J", "SO CANCELADOS LTDA", "04.252.011/0001-10", "", "1058", "3550308");
  Cliente(52, "J", "SO DENEGADOS LTDA", "60.701.190/0001-04", "", "1058", "3550308");
  Cliente(53, "J", "TOMADOR OS LTDA", "33.000.167/0001-01", "", "1058", "3106200");
  struct Periodo { int ano, mes; const char* codigo; };
  // One month of each layout of the table, chosen where the layout's rules
  // turn: the inventory of February before and after MOT_INV (2009, 2012,
  // 2013), the first months of blocks G, K and B and of D100's
  // municipalities, December's due date in the next year, a leap February.
  const Periodo periodos[] = {{2009, 2, "002"},  {2010, 12, "003"}, {2011, 1, "004"},  {2012, 2, "005"},
                              {2012, 7, "006"},  {2013, 2, "007"},  {2014, 6, "008"},  {2015, 12, "009"},
                              {2016, 1, "010"},  {2017, 2, "011"},  {2018, 1, "012"},  {2019, 1, "013"},
                              {2020, 2, "014"},  {2021, 3, "015"},  {2022, 2, "016"},  {2023, 12, "017"},
                              {2024, 2, "018"},  {2025, 7, "019"},  {2026, 12, "020"}};
  int base = 1000;
  for (const Periodo& per : periodos) {
    SCOPED_TRACE(std::to_string(per.ano) + "-" + std::to_string(per.mes));
    base += 100;
    auto dia = [&](int d) { return EncodeDateTime(per.ano, per.mes, d, 10, 0, 0); };
    auto chave = [&](int n) { return "3524031122233300018157001000000" + std::to_string(n) + "10000000" + std::to_string(n % 10); };
    std::vector<std::string> chaves;
    for (int i = 1; i <= 7; ++i) chaves.push_back(chave(base + i));
    InsereCTe({base + 1, base + 1, dia(3), chaves[0].c_str(), nullptr, nullptr, 0, 4, 44, 0, 0, 0, 50, "20", 666.70,
               12, 80, 1000, 33.33, nullptr});
    InsereCTe({base + 2, base + 2, dia(4), chaves[1].c_str(), "S", "ERRO NO FRETE", 0, 4, 44, 0, 0, 0, 51, "00", 500,
               12, 60, 500, 0, nullptr});
    InsereCTe({base + 3, base + 3, dia(5), chaves[2].c_str(), "S", "INUTILIZADA", 0, 4, 0, 0, 0, 0, 51, "00", 0, 12,
               0, 0, 0, nullptr, nullptr, nullptr, nullptr});
    InsereCTe({base + 4, base + 4, dia(6), chaves[3].c_str(), nullptr, nullptr, 0, 4, 44, 0, 0, 0, 52, "00", 800,
               12, 96, 800, 0, nullptr, "S", nullptr, nullptr});
    InsereCTe({base + 5, base + 5, dia(7), chaves[4].c_str(), nullptr, nullptr, 0, 4, 44, 0, 0, 0, 52, "00", 600,
               12, 72, 600, 0, nullptr, nullptr, nullptr, nullptr});
    InsereCTe({base + 6, base + 6, dia(8), chaves[5].c_str(), nullptr, nullptr, 0, 4, 44, 0, 0, 0, 52, "00", 70,
               12, 8.4, 70, 0, nullptr, "N", nullptr, nullptr});
    // Marked received, but the authorisation's protocol never reached the row.
    InsereCTe({base + 7, base + 7, dia(9), chaves[6].c_str(), nullptr, nullptr, 0, 4, 44, 0, 0, 0, 52, "00", 90,
               12, 10.8, 90, 0, nullptr, "S", "S", nullptr});
    InsereCTeOS(base + 1, base + 1, dia(10), 100, 53, 514.33, 61.72);
    InsereCTeOS(base + 2, base + 2, dia(11), 101, 51, 300, 36);
    InsereCTeOS(base + 3, base + 3, dia(12), 102, 51, 0, 0);
    InsereCTeOS(base + 4, base + 4, dia(13), 110, 51, 900, 108, true);
    InsereCTeOS(base + 5, base + 5, dia(14), 539, 52, 200, 24);
    InsereCTeOS(base + 6, base + 6, dia(15), 0, 52, 100, 12);

    const std::string arquivo = pasta_ + "/" + std::to_string(per.ano) + "_" + std::to_string(per.mes) + ".txt";
    Progresso p;
    dm_->GerarSpedFiscal(Inicio(per.ano, per.mes), Fim(per.ano, per.mes), arquivo, p);
    ChecaArquivo(arquivo);
    const auto linhas = Linhas(arquivo);
    EXPECT_EQ(Campos(linhas.at(0)).at(1), per.codigo);
    // E116 from layout "003"; the inventory of the February file.
    EXPECT_EQ(Filtra(linhas, "|E116|").size(), per.ano >= 2010 ? 1u : 0u);
    EXPECT_EQ(Filtra(linhas, "|H005|").size(), per.mes == 2 ? 1u : 0u);

    // Only the takers of the authorised documents, the name with blanks in place of "|" and the line break.
    const auto l0150 = Filtra(linhas, "|0150|");
    ASSERT_EQ(l0150.size(), 2u);
    EXPECT_EQ(Campos(l0150[0]).at(1) + " " + Campos(l0150[1]).at(1), "CTE0000000050 CTE0000000053");
    EXPECT_EQ(Campos(l0150[0]).at(2), "ALFA   BETA TRANSPORTES");

    // Per D100 its situation, and the ICMS of the D190 under the regular ones.
    std::vector<std::string> situacoes;
    int64_t icmsD190 = 0;
    std::string sit;
    for (const std::string& l : Filtra(linhas, "|D1")) {
      const auto c = Campos(l);
      if (c[0] == "D100") {
        sit = c.at(5);
        situacoes.push_back(c.at(4) + "/" + c.at(8) + ":" + sit);
        if (sit == "04") {
          // Key, series and number; no participant, dates or amounts.
          EXPECT_TRUE(c.at(3).empty()) << l;
          EXPECT_FALSE(c.at(9).empty()) << l;
          for (size_t i = 10; i < c.size(); ++i) EXPECT_TRUE(c[i].empty()) << l;
        }
      } else if (c[0] == "D190") {
        EXPECT_EQ(sit, "00");
        icmsD190 += Centavos(c.at(6));
      }
    }
    auto doc = [&](const char* mod, int n, const char* s) {
      return std::string(mod) + "/" + std::to_string(base + n) + ":" + s;
    };
    EXPECT_EQ(situacoes, (std::vector<std::string>{doc("57", 1, "00"), doc("57", 2, "02"), doc("57", 3, "05"),
                                                   doc("57", 4, "04"), doc("67", 1, "00"), doc("67", 2, "02"),
                                                   doc("67", 3, "05"), doc("67", 4, "04")}));
    const auto e110 = Campos(Filtra(linhas, "|E110|").at(0));
    EXPECT_EQ(icmsD190, 14172);
    EXPECT_EQ(Centavos(e110.at(1)), icmsD190);
    EXPECT_EQ(Centavos(e110.at(10)), icmsD190);
    EXPECT_EQ(Centavos(e110.at(12)), icmsD190);
    // The reduced base's untaxed amount: 1000,00 at 33,33 %.
    EXPECT_EQ(Campos(Filtra(linhas, "|D190|").at(0)).at(7), "333,30");

    // The five without authorisation, named for repair.
    std::vector<std::string> pendentes;
    for (const std::string& a : dm_->Avisos())
      if (a.find("Ficou fora do arquivo") != std::string::npos) pendentes.push_back(a.substr(0, a.find(" (chave")));
    const std::string data5 = platform::util::FormatDateTime("dd/mm/yyyy", dia(7));
    ASSERT_EQ(pendentes.size(), 5u);
    EXPECT_EQ(pendentes.at(0), "CT-e série 1 nº " + std::to_string(base + 5) + " de " + data5);
    EXPECT_EQ(pendentes.at(2), "CT-e série 1 nº " + std::to_string(base + 7) + " de " +
                                   platform::util::FormatDateTime("dd/mm/yyyy", dia(9)));
    EXPECT_EQ(std::count_if(pendentes.begin(), pendentes.end(),
                            [&](const std::string& a) { return a.rfind("CT-e OS série 2 nº ", 0) == 0; }),
              2);
    const auto avisos = dm_->Avisos();
    EXPECT_EQ(std::count_if(avisos.begin(), avisos.end(),
                            [](const std::string& a) { return a.find("rejeitado pela SEFAZ (status 539)") != std::string::npos; }),
              1);
  }
}

// A TAB, a lone CR or LF, DEL, any other C0 or C1 control character in a text
// of the company or of a customer reaches the file as a blank, in every field.
TEST_F(SpedBanco, CaracteresDeControleViramBrancos) {
  const std::string sujo = "A\tB\x01" "C\x1F" "D\x7F" "E\xC2\x85" "F\rG\nH\r\nI\x0B" "J\x1B" "K";
  const std::string limpo = "A B C D E F G H I J K";
  for (const char* sql : {"UPDATE CLIENTE SET NOME_CLI = :T, ENDRES_CLI = :T, BAIRES_CLI = :T WHERE COD_CLI = 43",
                          "UPDATE EMPRESA SET RAZAO_EMP = :T, FANTASIA_EMP = :T, END_EMP = :T WHERE COD_EMP = 7"}) {
    TQuery q(db_->DefaultTransaction(), sql);
    q.ParamByName("T") = platform::db::ToVariant(sujo);
    q.ExecSQL();
  }
  const std::string arquivo = pasta_ + "/marco.txt";
  Progresso p;
  dm_->GerarSpedFiscal(Inicio(2024, 3), Fim(2024, 3), arquivo, p);
  ChecaArquivo(arquivo);
  const auto linhas = Linhas(arquivo);
  struct Caso { const char* registro; size_t campo; };
  for (Caso c : {Caso{"|0000|", 5}, Caso{"|0005|", 1}, Caso{"|0005|", 3}}) {
    SCOPED_TRACE(std::string(c.registro) + std::to_string(c.campo));
    ASSERT_FALSE(Filtra(linhas, c.registro).empty());
    EXPECT_EQ(Campos(Filtra(linhas, c.registro)[0]).at(c.campo), limpo);
  }
  std::vector<std::string> cliente;
  for (const std::string& l : Filtra(linhas, "|0150|CTE0000000043|")) cliente = Campos(l);
  ASSERT_EQ(cliente.size(), 13u);
  EXPECT_EQ(cliente.at(2), limpo);
  EXPECT_EQ(cliente.at(9), limpo);
  EXPECT_EQ(cliente.at(12), limpo);
}

// The reduced base's untaxed amount of D190 is the operation times the
// reduction, rounded once to cents, half away from zero: on the CT-e and on the
// CT-e OS alike.
TEST_F(SpedBanco, ReducaoDaBaseArredondadaAosCentavos) {
  struct Caso { double valor, reducao; const char* vlRedBc; };
  for (const Caso& c : {Caso{100.05, 10.50, "10,51"}, Caso{0.05, 10, "0,01"}, Caso{19.99, 12.5, "2,50"},
                        Caso{1000, 33.33, "333,30"}}) {
    SCOPED_TRACE(std::to_string(c.valor) + " a " + std::to_string(c.reducao) + " %");
    for (const char* sql : {"UPDATE CTE SET VALOR_PRESTACAO = :V, PC_RED_BC = :R WHERE COD = 1",
                            "UPDATE CTE_OS SET VALOR_PREST = :V, IMP_PREDBC = :R WHERE COD = 1"}) {
      TQuery q(db_->DefaultTransaction(), sql);
      q.ParamByName("V") = c.valor;
      q.ParamByName("R") = c.reducao;
      q.ExecSQL();
    }
    const std::string arquivo = pasta_ + "/marco.txt";
    Progresso p;
    dm_->GerarSpedFiscal(Inicio(2024, 3), Fim(2024, 3), arquivo, p);
    ChecaArquivo(arquivo);
    // The D190 under the D100 of CT-e 101 and of CT-e OS 201.
    std::map<std::string, std::string> reducoes;
    std::string documento;
    for (const std::string& l : Filtra(Linhas(arquivo), "|D1")) {
      const auto f = Campos(l);
      if (f.at(0) == "D100") documento = f.at(4) + "/" + f.at(8);
      else if (f.at(0) == "D190") reducoes[documento] = f.at(7);
    }
    EXPECT_EQ(reducoes["57/101"], c.vlRedBc);
    EXPECT_EQ(reducoes["67/201"], c.vlRedBc);
  }
}

// A period outside the table of layout versions is refused before anything is asked or written.
TEST_F(SpedBanco, PeriodoSemVersaoConhecidaERecusado) {
  for (auto [ano, texto] : {std::pair{2008, "01/12/2008"}, {2027, "01/12/2027"}}) {
    const std::string arquivo = pasta_ + "/fora.txt";
    Progresso p;
    try {
      dm_->GerarSpedFiscal(Inicio(ano, 12), Fim(ano, 12), arquivo, p);
      ADD_FAILURE() << "generated";
    } catch (const sped::EVAZaSPEDFiscalException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Não há versão do leiaute do SPED Fiscal para um período iniciado em ") +
                                           texto + " (versões conhecidas: de 2009 a 2026). O arquivo não foi gerado.");
    }
    EXPECT_FALSE(std::filesystem::exists(arquivo));
    EXPECT_TRUE(ai_.registros.empty());
  }
}

// An authorised document without its taker's code, or naming a customer that
// does not exist, stops the generation naming it: no COD_PART without its 0150.
TEST_F(SpedBanco, DocumentoSemCodigoDoTomador) {
  const std::string semCodigo = " não tem o código do tomador do serviço: corrija o documento e gere o SPED novamente.";
  struct Caso { int com, tomador; bool os; std::string texto; };
  for (const Caso& c :
       {Caso{4, 0, false, "O CT-e série 1 nº 150 de 09/03/2024" + semCodigo},
        Caso{2, 0, false, "O CT-e série 1 nº 150 de 09/03/2024" + semCodigo},
        Caso{7, 0, false, "O CT-e série 1 nº 150 de 09/03/2024" + semCodigo},
        Caso{0, 0, true, "O CT-e OS série 2 nº 250 de 09/03/2024" + semCodigo},
        Caso{4, 99, false,
             "O CT-e série 1 nº 150 de 09/03/2024 tem como tomador o cliente 99, que não está no cadastro de clientes: "
             "corrija o documento e gere o SPED novamente."}}) {
    SCOPED_TRACE(c.texto);
    Exec("DELETE FROM CTE WHERE COD = 50");
    Exec("DELETE FROM CTE_OS WHERE COD = 50");
    if (c.os) InsereCTeOS(50, 250, EncodeDateTime(2024, 3, 9, 9, 0, 0), 100, 0, 10, 1.2);
    else
      InsereCTe({50, 150, EncodeDateTime(2024, 3, 9, 9, 0, 0), "35240311222333000181570010000001501000001500", nullptr,
                 nullptr, 0, c.com, 44, 0, 0, 42, c.tomador, "00", 10, 12, 1.2, 10, 0, nullptr});
    const std::string arquivo = pasta_ + "/marco.txt";
    Progresso p;
    try {
      dm_->GerarSpedFiscal(Inicio(2024, 3), Fim(2024, 3), arquivo, p);
      ADD_FAILURE() << "generated";
    } catch (const sped::EVAZaSPEDFiscalException& e) {
      EXPECT_EQ(std::string(e.what()), c.texto);
    }
    EXPECT_FALSE(std::filesystem::exists(arquivo));
  }
}

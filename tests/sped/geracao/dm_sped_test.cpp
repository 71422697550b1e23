// The SPED data module over a real embedded database: the month's file against
// its checked-in golden copy, the empty period, the February inventory, the
// money rule, and a customer the file cannot carry.
#include "sped/dm_sped.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/util/files.h"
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

  // The file name box, the status texts and the progress over 7 CT-e, 3 CT-e OS and 3 takers.
  ASSERT_EQ(ai_.registros.size(), 1u);
  EXPECT_EQ(ai_.registros[0].texto, "11222333000181_SPEDEFD_020424093015.txt");
  EXPECT_EQ(p.status, (std::vector<std::string>{"Iniciando Geração", "Concluido..."}));
  EXPECT_EQ(p.maximo, 4 + 3 + 3);
  EXPECT_EQ(p.eventos, 4 + 3 + 3);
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
  EXPECT_EQ(Filtra(Linhas(arquivo), "|0150|").size(), 4u);
}

TEST_F(SpedBanco, TelaGeraUmaVezPorClique) {
  sped::TGeraSpedLogic tela(*dm_, ai_, pasta_, kCNPJ, [] { return EncodeDateTime(2024, 3, 15, 12, 0, 0); });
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
  EXPECT_EQ(p.recusados, 10);
  EXPECT_EQ(ai_.registros.size(), 1u);
  EXPECT_FALSE(tela.Gerando());
  ChecaArquivo(pasta_ + "/SPED_EFD/11222333000181_SPEDEFD_150324120000.txt");

  // A failure is shown in the error box, and the screen can generate again.
  Exec("UPDATE EMPRESA SET CEP_EMP = '013101000' WHERE COD_EMP = 7");
  EXPECT_TRUE(tela.GeraSpedEFD(ini, fim, p));
  ASSERT_EQ(ai_.registros.size(), 3u);
  EXPECT_EQ(ai_.registros[2].tipo, "ERRO");
  EXPECT_FALSE(tela.Gerando());
}

}  // namespace

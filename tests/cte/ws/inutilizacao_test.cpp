// The voiding service with the transmit handler standing in for the
// authority: the checks made before anything is built, and the processed
// voiding kept also when the authority answers 682.
#include <gtest/gtest.h>

#include <filesystem>

#include "cte/model/inut.h"
#include "cte/ws/inutilizacao.h"
#include "cte/support/ws_servicos_test_support.h"
#include "platform/util/files/files.h"

namespace {

using namespace cte;
using namespace cte_ws_servicos_test;
namespace fs = std::filesystem;

// Gives a request that passes the field checks at layout 3.00; each test then changes the one
// field it is about.
void Preencher(TCTeInutilizacao& s) {
  s.CNPJ = "12345678000195";
  s.Modelo = 57;
  s.Serie = 1;
  s.Ano = 2026;
  s.NumeroInicial = 10;
  s.NumeroFinal = 15;
  s.SetJustificativa("Numeracao pulada por falha no sistema");
}

TEST(InutilizacaoCTe, JustificativaConferidaAoSerDada) {
  struct Caso {
    std::string valor;
    const char* erro;  // nullptr: accepted
  };
  // The value is trimmed before it is measured. The second is 18 characters as given but 14 once
  // trimmed, so it is refused; the third trims to 16 and passes. Three blanks trim to nothing and
  // get the message for a missing reason.
  const Caso casos[] = {
      {"   ", "Informar uma Justificativa para Inutilização de numeração do Conhecimento Eletronico"},
      {"  14 caracteres.  ",
       "A Justificativa para Inutilização de numeração do Conhecimento Eletronico deve ter no minimo 15 caracteres"},
      {" Justificativa 15 ", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    Ambiente a;
    // A new object per case, so an empty reason after a refusal cannot be left over from another
    // case.
    TCTeInutilizacao s(a.comp);
    if (c.erro) {
      try {
        s.SetJustificativa(c.valor);
        ADD_FAILURE() << "aceitou";
      } catch (const dfe::EVAZaDFeException& e) {
        EXPECT_STREQ(e.what(), c.erro);
      }
      // A refused reason is not stored.
      EXPECT_TRUE(s.Justificativa().empty());
    } else {
      s.SetJustificativa(c.valor);
      EXPECT_EQ(s.Justificativa(), "Justificativa 15");
    }
  }
}

TEST(InutilizacaoCTe, Layout400EModeloInvalidoRecusadosSemEnviar) {
  {
    Ambiente a;
    // Saving is switched on so that the missing log folder below means something: the refusal
    // comes before any file is written.
    a.comp.Configuracoes().Arquivos().Salvar = true;
    a.comp.Configuracoes().WebServices().Salvar = true;
    TCTeInutilizacao s(a.comp);
    Preencher(s);
    try {
      s.Executar();
      ADD_FAILURE() << "a 4.00 aceitou a inutilização";
    } catch (const EVAZaCTeException& e) {
      EXPECT_STREQ(e.what(), "A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado.");
    }
    EXPECT_TRUE(a.enviados.empty());
    EXPECT_FALSE(fs::exists(a.dir.path + "/log")) << "no request or answer file";
    // The exception must not leave the component marked as busy.
    EXPECT_EQ(a.comp.Status(), TStatusVAZaCTe::stCTeIdle);
  }
  {
    // Layout 3.00 gets past the version check, so the model check is reached.
    Ambiente a(TVersaoCTe::ve300);
    TCTeInutilizacao s(a.comp);
    Preencher(s);
    s.Modelo = 58;
    try {
      s.Executar();
      ADD_FAILURE() << "aceitou o modelo 58";
    } catch (const EVAZaCTeException& e) {
      EXPECT_STREQ(e.what(), "Modelo Inválido: 58");
    }
    EXPECT_TRUE(a.enviados.empty());
  }
}

TEST(InutilizacaoCTe, Recusa682AindaGuardaAInutilizacaoProcessada) {
  Ambiente a(TVersaoCTe::ve300);
  // Needed for the processed voiding to be written to disk.
  a.comp.Configuracoes().Arquivos().Salvar = true;
  TCTeInutilizacao s(a.comp);
  Preencher(s);
  s.NumeroFinal = 9;  // below the first: written with an alert and sent all the same
  a.respostas = {Envelope("cteInutilizacaoCTResult",
                          "<retInutCTe versao=\"3.00\" xmlns=\"" + Ns() + "\"><infInut><tpAmb>2</tpAmb>"
                          "<verAplic>SP-1</verAplic><cStat>682</cStat><xMotivo>Rejeicao: Ja existe pedido de "
                          "inutilizacao com a mesma faixa</xMotivo><cUF>35</cUF></infInut></retInutCTe>")};
  // False for the rejection, yet the file checked below must exist: the return value does not tell
  // whether something was kept.
  EXPECT_FALSE(s.Executar());
  EXPECT_EQ(s.cStat, 682);
  ASSERT_EQ(a.enviados.size(), 1u);
  // Built from state 35, the CNPJ, model 57, series 001 padded to three digits, and the two
  // numbers padded to nine: 000000010 and 000000009. The year is not part of it.
  EXPECT_EQ(s.ID, "ID351234567800019557001000000010000000009");
  // The file name is the same key without its ID prefix.
  EXPECT_EQ(pu::ExtractFileName(s.NomeArquivo), "351234567800019557001000000010000000009-procInutCTe.xml");
  ASSERT_TRUE(fs::exists(s.NomeArquivo));
  // Reading into a fresh object shows that the file holds both halves: the ID from the request and
  // the 682 from the answer.
  TinutCTe lido;
  EXPECT_TRUE(lido.LerXML(s.NomeArquivo));
  EXPECT_EQ(lido.ID, s.ID);
  EXPECT_EQ(lido.RetInutCTe.cStat, 682);
}

}  // namespace

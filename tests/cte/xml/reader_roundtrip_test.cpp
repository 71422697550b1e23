// Write, read, write: the writer's kept documents read back into a fresh
// model and written again give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "cte/xml/reader.h"
#include "platform/util/text/text.h"
#include "cte/xml/writer.h"
#include "cte/support/writer_fixture.h"

namespace {

class IdaEVolta : public ::testing::TestWithParam<const char*> {};

TEST_P(IdaEVolta, LerEEscreverDeNovoDaOMesmoTexto) {
  platform::util::TTimeZoneConf tz;
  tz.SetModoDeteccao(platform::util::TTimeZoneModoDeteccao::tzPCN);
  platform::util::SetProcessTimeZone(tz);
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  const std::string original =
      cte_test::LerArquivo(std::string(s ? s : ".") + "/tests/fixtures/cte/" + GetParam());
  ASSERT_FALSE(original.empty());

  cte::TCTe c;
  cte::TCTeR r(c);
  r.Leitor.Arquivo = original;
  ASSERT_TRUE(r.LerXml());
  cte::TCTeW w(c);
  w.GerarXml();
  EXPECT_EQ(w.Gerador.ArquivoFormatoXML, original);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IdaEVolta,
                         ::testing::Values("cte_rodo_v400.xml", "cte_rodo_proc_v400.xml", "cteos_rodo_v400.xml",
                                           "gtve_v400.xml",
                                           // a key with a wrong check digit is written as it is held
                                           "cte_rodo_dv_errado_v400.xml"),
                         [](const auto& info) { return std::to_string(info.index); });

// A processed CT-e and CT-e OS whose protocol carries its identifier: read and
// written again, the authority's protocol comes back as received.
TEST(IdaEVoltaProtocolo, IdDoInfProtVoltaComoVeio) {
  platform::util::TTimeZoneConf tz;
  tz.SetModoDeteccao(platform::util::TTimeZoneModoDeteccao::tzPCN);
  platform::util::SetProcessTimeZone(tz);
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  const std::string pasta = std::string(s ? s : ".") + "/tests/fixtures/cte/";
  std::string cte = cte_test::LerArquivo(pasta + "cte_rodo_proc_v400.xml");
  const std::string os = cte_test::LerArquivo(pasta + "cteos_rodo_v400.xml");
  ASSERT_FALSE(cte.empty());
  ASSERT_FALSE(os.empty());
  const std::string id = "CTe135240000000001";
  cte = platform::util::ReplaceFirst(cte, "<infProt>", "<infProt Id=\"" + id + "\">");
  const std::string prot = cte.substr(cte.find("<protCTe "), cte.find("</cteProc>") - cte.find("<protCTe "));
  const std::string procOS =
      "<cteOSProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">" + os + prot + "</cteOSProc>";
  for (const std::string* original : {static_cast<const std::string*>(&cte), &procOS}) {
    SCOPED_TRACE(original->substr(0, 10));
    cte::TCTe c;
    cte::TCTeR r(c);
    r.Leitor.Arquivo = *original;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(c.procCTe.Id, id);
    cte::TCTeW w(c);
    w.GerarXml();
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML, *original);
  }
}

// Date-times read with another offset keep their instant: in the model they are
// the state's clock time (São Paulo, -03:00), and written again they name the
// same instant in that zone.
TEST(IdaEVoltaFuso, DataHoraComOutroFusoMantemOInstante) {
  platform::util::TTimeZoneConf tz;
  tz.SetModoDeteccao(platform::util::TTimeZoneModoDeteccao::tzPCN);
  platform::util::SetProcessTimeZone(tz);
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  const std::string pasta = std::string(s ? s : ".") + "/tests/fixtures/cte/";
  const std::string original = cte_test::LerArquivo(pasta + "cte_rodo_proc_fuso_v400.xml");
  ASSERT_NE(original.find("<dhEmi>2024-03-10T10:00:00-04:00</dhEmi>"), std::string::npos);
  cte::TCTe c;
  cte::TCTeR r(c);
  r.Leitor.Arquivo = original;
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(c.ide.dhEmi, platform::util::EncodeDateTime(2024, 3, 10, 11, 0, 0));
  EXPECT_EQ(c.procCTe.dhRecbto, platform::util::EncodeDateTime(2024, 3, 10, 11, 0, 5));
  cte::TCTeW w(c);
  w.GerarXml();
  // Everything else as read.
  using platform::util::ReplaceFirst;
  std::string esperado = ReplaceFirst(original, "<dhEmi>2024-03-10T10:00:00-04:00</dhEmi>",
                                      "<dhEmi>2024-03-10T11:00:00-03:00</dhEmi>");
  esperado = ReplaceFirst(esperado, "<dhRecbto>2024-03-10T14:00:05-00:00</dhRecbto>",
                          "<dhRecbto>2024-03-10T11:00:05-03:00</dhRecbto>");
  EXPECT_EQ(w.Gerador.ArquivoFormatoXML, esperado);
}

// A document that breaks its schema (one complement group holding three keys
// where the layout has one) does not read silently: the model keeps what it
// can, and the reader names what it had no place for.
TEST(LeituraIncompleta, ConteudoSemLugarNaoEhSucesso) {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  const std::string pasta = std::string(s ? s : ".") + "/tests/fixtures/cte/";
  const std::string texto = cte_test::LerArquivo(pasta + "cte_comp_chaves_repetidas_v400.xml");
  ASSERT_FALSE(texto.empty());
  cte::TCTe c;
  cte::TCTeR r(c);
  r.Leitor.Arquivo = texto;
  EXPECT_TRUE(r.LerXml());
  EXPECT_EQ(r.Alertas, (std::vector<std::string>{"Conteúdo não lido: 2 de 3 ocorrência(s) de <chCTe> sem lugar no documento"}));
  ASSERT_EQ(c.infCteComp10.Count(), 1);
  EXPECT_EQ(c.infCteComp10.Items(0).chCTe, "35240312345678000195570010000000991000000990");

  // A second emitter group has no place either; the well-formed fixtures read clean.
  std::string duasVezes = cte_test::LerArquivo(pasta + "cte_rodo_v400.xml");
  const size_t a = duasVezes.find("<emit>"), b = duasVezes.find("</emit>") + 7;
  duasVezes.insert(b, duasVezes.substr(a, b - a));
  cte::TCTe d;
  cte::TCTeR r2(d);
  r2.Leitor.Arquivo = duasVezes;
  EXPECT_TRUE(r2.LerXml());
  EXPECT_NE(std::find(r2.Alertas.begin(), r2.Alertas.end(),
                      "Conteúdo não lido: 1 de 2 ocorrência(s) de <emit> sem lugar no documento"),
            r2.Alertas.end());
  for (const char* f : {"cte_rodo_v400.xml", "cte_rodo_proc_v400.xml", "cteos_rodo_v400.xml", "gtve_v400.xml"}) {
    cte::TCTe e;
    cte::TCTeR r3(e);
    r3.Leitor.Arquivo = cte_test::LerArquivo(pasta + f);
    EXPECT_TRUE(r3.LerXml()) << f;
    EXPECT_TRUE(r3.Alertas.empty()) << f << ": " << (r3.Alertas.empty() ? "" : r3.Alertas.front());
  }
}

std::string Reescrito(const std::string& original) {
  cte::TCTe c;
  cte::TCTeR r(c);
  r.Leitor.Arquivo = original;
  EXPECT_TRUE(r.LerXml());
  cte::TCTeW w(c);
  w.GerarXml();
  return w.Gerador.ArquivoFormatoXML;
}

// A document of another issuer, read and written again, is the document read:
// a group it lacks is not made up, and a key whose code of zero disagrees with
// it (or whose other parts disagree with the fields) stays the key it holds.
TEST(IdaEVoltaDocumentoLido, VoltaComoFoiLido) {
  platform::util::TTimeZoneConf tz;
  tz.SetModoDeteccao(platform::util::TTimeZoneModoDeteccao::tzPCN);
  platform::util::SetProcessTimeZone(tz);
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  const std::string pasta = std::string(s ? s : ".") + "/tests/fixtures/cte/";
  using platform::util::ReplaceFirst;
  auto semCompl = [](std::string t) {
    const size_t a = t.find("<compl>"), b = t.find("</compl>");
    return a == std::string::npos || b == std::string::npos ? std::string() : t.erase(a, b + 8 - a);
  };
  struct TCaso {
    const char* nome;
    const char* arquivo;
    std::function<std::string(std::string)> mudar;
  };
  const TCaso casos[] = {
      {"sem compl", "cte_rodo_v400.xml", semCompl},
      {"sem compl, processado", "cte_rodo_proc_v400.xml", semCompl},
      {"cCT zero, chave com outro codigo", "cte_rodo_v400.xml",
       [](std::string t) { return ReplaceFirst(t, "<cCT>00000001</cCT>", "<cCT>00000000</cCT>"); }},
      {"cCT zero, chave de outro numero", "cte_rodo_proc_v400.xml",
       [](std::string t) {
         return ReplaceFirst(ReplaceFirst(t, "<cCT>00000001</cCT>", "<cCT>00000000</cCT>"), "<nCT>123</nCT>",
                             "<nCT>124</nCT>");
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string lido = cte_test::LerArquivo(pasta + caso.arquivo);
    const std::string original = caso.mudar(lido);
    ASSERT_FALSE(original.empty());
    ASSERT_NE(original, lido);
    const std::string uma = Reescrito(original);
    EXPECT_EQ(uma, original);
    EXPECT_EQ(Reescrito(uma), original);
  }
}

// The alert says whether what is missing had no place in the model or was
// read and then left out by a rule of the writer (an authorised reader who is
// already a party to the document, a zero the layout leaves unwritten).
TEST(LeituraIncompleta, SemLugarOuDeixadoDeForaPelaEscrita) {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  const std::string pasta = std::string(s ? s : ".") + "/tests/fixtures/cte/";
  const std::string base = cte_test::LerArquivo(pasta + "cte_rodo_v400.xml");
  ASSERT_FALSE(base.empty());
  using platform::util::ReplaceFirst;
  auto antes = [](std::string t, const std::string& tag, const std::string& texto) {
    return t.insert(t.find(tag), texto);
  };
  const std::string natOp = "<natOp>OUTRA NATUREZA</natOp>";
  const std::string autXML = "<autXML><CNPJ>11222333000181</CNPJ></autXML>";
  const std::string semLugar = "Conteúdo não lido: 1 de 2 ocorrência(s) de <natOp> sem lugar no documento";
  const std::string deFora = " deixada(s) de fora por regra da escrita do documento";
  struct TCaso {
    const char* nome;
    std::string texto;
    std::vector<std::string> alertas;
  };
  const TCaso casos[] = {
      {"natOp duas vezes", antes(base, "<mod>", natOp), {semLugar}},
      {"autXML que e o remetente",
       antes(base, "<infRespTec>", autXML),
       {"Conteúdo lido e não mantido: 1 de 5 ocorrência(s) de <CNPJ>" + deFora,
        "Conteúdo lido e não mantido: 1 de 1 ocorrência(s) de <autXML>" + deFora}},
      {"vTotTrib zero", antes(base, "</imp>", "<vTotTrib>0.00</vTotTrib>"),
       {"Conteúdo lido e não mantido: 1 de 1 ocorrência(s) de <vTotTrib>" + deFora}},
      {"os dois", antes(antes(base, "<infRespTec>", autXML), "<mod>", natOp),
       {"Conteúdo lido e não mantido: 1 de 5 ocorrência(s) de <CNPJ>" + deFora,
        "Conteúdo lido e não mantido: 1 de 1 ocorrência(s) de <autXML>" + deFora, semLugar}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    cte::TCTe c;
    cte::TCTeR r(c);
    r.Leitor.Arquivo = caso.texto;
    EXPECT_TRUE(r.LerXml());
    EXPECT_EQ(r.Alertas, caso.alertas);
  }
}

// Older layouts: the writer's own text of each is read back and written again.
TEST(IdaEVoltaVersoes, LayoutsAnteriores) {
  platform::util::TTimeZoneConf tz;
  tz.SetModoDeteccao(platform::util::TTimeZoneModoDeteccao::tzPCN);
  platform::util::SetProcessTimeZone(tz);
  for (double versao : {2.00, 3.00}) {
    for (bool processado : {false, true}) {
      SCOPED_TRACE(std::to_string(versao) + (processado ? " cteProc" : " CTe"));
      cte::TCTe origem;
      cte_test::PreencherCTeRodo(origem);
      origem.infCTe.versao = versao;
      if (processado) cte_test::Processado(origem);
      cte::TCTeW w1(origem);
      w1.GerarXml();
      const std::string texto = w1.Gerador.ArquivoFormatoXML;
      EXPECT_NE(texto.find(versao == 2.00 ? "versao=\"2.00\"" : "versao=\"3.00\""), std::string::npos);

      cte::TCTe lido;
      cte::TCTeR r(lido);
      r.Leitor.Arquivo = texto;
      ASSERT_TRUE(r.LerXml());
      EXPECT_EQ(r.VersaoDF, versao == 2.00 ? cte::TVersaoCTe::ve200 : cte::TVersaoCTe::ve300);
      EXPECT_EQ(lido.procCTe.nProt, processado ? "135240000000001" : "");
      cte::TCTeW w2(lido);
      w2.GerarXml();
      EXPECT_EQ(w2.Gerador.ArquivoFormatoXML, texto);
    }
  }
}

}  // namespace

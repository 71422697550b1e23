#include "dfe/ws/servicos_comuns.h"

#include <gtest/gtest.h>

#include "platform/util/dates/datetime.h"

using namespace dfe;
namespace u = platform::util;

namespace {
const std::string kNs = "xmlns=\"http://www.portalfiscal.inf.br/cte\"";
}

TEST(ServicosComuns, StatusRequest) {
  TConsStatServ sem("4.00", kNs, "CTe", false);
  sem.tpAmb = TpcnTipoAmbiente::taHomologacao;
  sem.cUF = 35;
  EXPECT_EQ(sem.GerarXML(),
            "<consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><tpAmb>2</tpAmb>"
            "<xServ>STATUS</xServ></consStatServCTe>");
  TConsStatServ com("4.00", kNs, "CTe", true);
  com.cUF = 35;
  EXPECT_EQ(com.GerarXML(),
            "<consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><tpAmb>1</tpAmb>"
            "<cUF>35</cUF><xServ>STATUS</xServ></consStatServCTe>");
  EXPECT_TRUE(com.ObterNomeArquivo().ends_with("-ped-sta.xml"));
  EXPECT_EQ(com.ObterNomeArquivo().size(), 14u + 12u);
}

TEST(ServicosComuns, StatusAnswerWithOrWithoutNamespaces) {
  const std::string plain =
      "<retConsStatServCTe versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-CTe-1</verAplic><cStat>107</cStat>"
      "<xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF><dhRecbto>2024-03-05T10:20:30-03:00</dhRecbto>"
      "<tMed>2</tMed><xObs>ok</xObs></retConsStatServCTe>";
  const std::string prefixed =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:retConsStatServCTe xmlns:c=\"http://www.portalfiscal.inf.br/cte\" "
      "versao=\"4.00\"><c:tpAmb>2</c:tpAmb><c:verAplic>SP-CTe-1</c:verAplic><c:cStat>107</c:cStat>"
      "<c:xMotivo>Servico em Operacao</c:xMotivo><c:cUF>35</c:cUF><c:dhRecbto>2024-03-05T10:20:30-03:00</c:dhRecbto>"
      "<c:tMed>2</c:tMed><c:xObs>ok</c:xObs></c:retConsStatServCTe>";
  for (const auto& xml : {plain, prefixed}) {
    TRetConsStatServ r("CTe");
    r.XmlRetorno = xml;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.versao, "4.00");
    EXPECT_EQ(r.tpAmb, TVAZaTipoAmbiente::taHomologacao);
    EXPECT_EQ(r.cStat, 107);
    EXPECT_EQ(r.xMotivo, "Servico em Operacao");
    EXPECT_EQ(r.cUF, 35);
    EXPECT_EQ(r.tMed, 2);
    EXPECT_EQ(r.xObs, "ok");
    EXPECT_EQ(u::FormatDateTime("yyyy-mm-dd hh:nn:ss", r.dhRecbto), "2024-03-05 10:20:30");
    EXPECT_TRUE(r.dhRetorno.IsZero());
  }
  TRetConsStatServ vazio("CTe");
  EXPECT_FALSE(vazio.LerXml());
  TRetConsStatServ lixo("CTe");
  lixo.XmlRetorno = "isto não é XML <";
  EXPECT_FALSE(lixo.LerXml());
}

TEST(ServicosComuns, ReceiptRequest) {
  TConsReciDFe c("3.00", kNs, "CTe");
  c.tpAmb = TpcnTipoAmbiente::taHomologacao;
  c.nRec = "351000000012345";
  ASSERT_TRUE(c.GerarXML());
  EXPECT_EQ(c.Gerador.ArquivoFormatoXML,
            "<consReciCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><tpAmb>2</tpAmb>"
            "<nRec>351000000012345</nRec></consReciCTe>");
  EXPECT_EQ(c.ObterNomeArquivo(), "351000000012345-ped-rec.xml");
  c.nRec = "35100000001234";  // 14 digits
  EXPECT_FALSE(c.GerarXML());
  EXPECT_EQ(c.Gerador.ListaDeAlertas.size(), 1u);
}

TEST(ServicosComuns, ReceiptAnswer) {
  auto prot = [](int n) {
    return "<protCTe versao=\"3.00\"><infProt Id=\"CTe3510" + std::to_string(n) + "\"><tpAmb>2</tpAmb>"
           "<verAplic>SP</verAplic><chCTe>3524031122233300018157001000000" + std::to_string(100 + n) +
           "1000000010</chCTe><dhRecbto>2024-03-05T10:20:3" + std::to_string(n) + "-03:00</dhRecbto>"
           "<nProt>13524000000000" + std::to_string(n) + "</nProt><digVal>abc=</digVal><cStat>100</cStat>"
           "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>";
  };
  const std::string cab = "<retConsReciCTe versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                          "<nRec>351000000012345</nRec>";
  TRetConsReciDFe emProc("CTe");
  emProc.Leitor.Arquivo = cab + "<cStat>105</cStat><xMotivo>Lote em processamento</xMotivo><cUF>35</cUF>" +
                          prot(1) + "</retConsReciCTe>";
  ASSERT_TRUE(emProc.LerXML());
  EXPECT_EQ(emProc.cStat, 105);
  EXPECT_EQ(emProc.nRec, "351000000012345");
  EXPECT_EQ(emProc.ProtDFe.Count(), 0);

  TRetConsReciDFe pronto("CTe");
  pronto.Leitor.Arquivo = cab + "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>" + prot(1) +
                          prot(2) + prot(3) + "</retConsReciCTe>";
  ASSERT_TRUE(pronto.LerXML());
  ASSERT_EQ(pronto.ProtDFe.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto& p = pronto.ProtDFe[i];
    EXPECT_EQ(p.XMLprotDFe, prot(i + 1));
    EXPECT_EQ(p.Id, "CTe3510" + std::to_string(i + 1));
    EXPECT_EQ(p.cStat, 100);
    EXPECT_EQ(p.nProt, "13524000000000" + std::to_string(i + 1));
    EXPECT_EQ(p.chDFe.size(), 44u);
    EXPECT_EQ(p.tpAmb, TpcnTipoAmbiente::taHomologacao);
  }
  TRetConsReciDFe outro("CTe");
  outro.Leitor.Arquivo = "<retEnviCte/>";
  EXPECT_FALSE(outro.LerXML());
}

TEST(ServicosComuns, RegistryQuery) {
  TConsCad c;
  c.UF = "SP";
  c.Versao = "2.00";
  c.IE = "123";
  c.CNPJ = "11222333000181";
  EXPECT_EQ(c.GerarXML(),
            "<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons><xServ>CONS-CAD</xServ>"
            "<UF>SP</UF><IE>123</IE></infCons></ConsCad>");
  c.IE.clear();
  c.CNPJ.clear();
  EXPECT_NE(c.GerarXML().find("<UF>SP</UF><CPF></CPF></infCons>"), std::string::npos);

  TRetConsCad r;
  r.XmlRetorno =
      "<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons><verAplic>SP</verAplic>"
      "<cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrência</xMotivo><UF>SP</UF><CNPJ>123</CNPJ>"
      "<dhCons>2024-03-05T10:00:00-03:00</dhCons><cUF>35</cUF><infCad><IE>111</IE><CNPJ>123</CNPJ><UF>SP</UF>"
      "<cSit>1</cSit><xNome>EMPRESA</xNome><CNAE>4930202</CNAE><dIniAtiv>2001-02-03</dIniAtiv>"
      "<ender><xLgr>RUA A</xLgr><nro>10</nro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>1001000</CEP></ender>"
      "</infCad><infCad><IE>222</IE><CPF>191</CPF></infCad></infCons></retConsCad>";
  ASSERT_TRUE(r.LerXML());
  EXPECT_EQ(r.CNPJ, "00000000000123");
  EXPECT_EQ(r.cStat, 111);
  EXPECT_EQ(r.xMotivo, "Consulta cadastro com uma ocorrência");
  ASSERT_EQ(r.InfCad.Count(), 2);
  EXPECT_EQ(r.InfCad[0].CNPJ, "00000000000123");
  EXPECT_EQ(r.InfCad[0].CNAE, 4930202);
  EXPECT_EQ(r.InfCad[0].cMun, 3550308);
  EXPECT_EQ(r.InfCad[0].xLgr, "RUA A");
  EXPECT_EQ(u::FormatDateTime("dd/mm/yyyy", r.InfCad[0].dIniAtiv), "03/02/2001");
  EXPECT_EQ(r.InfCad[1].CPF, "00000000191");
  EXPECT_EQ(r.InfCad[1].xLgr, "");
  TRetConsCad vazio;
  EXPECT_FALSE(vazio.LerXML());
}

#include "dfe/ws/distribuicao.h"

#include <gtest/gtest.h>

#include "dfe/configuracoes.h"
#include "dfe/exceptions.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/dates/datetime.h"
#include "support/temp_dir.h"

using namespace dfe;
namespace u = platform::util;

namespace {
const std::string kNs = "xmlns=\"http://www.portalfiscal.inf.br/cte\"";

TDistDFeInt Pedido() { return TDistDFeInt("1.00", kNs, "cteDadosMsg", "consChCTe", "chCTe", true); }

std::string Zip(const std::string& xml) { return u::EncodeBase64(u::GZipCompress(xml)); }

std::string Resposta(const std::string& docs, int cStat = 138) {
  return "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"1.00\"><tpAmb>1</tpAmb>"
         "<verAplic>AN</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>Documento localizado</xMotivo>"
         "<dhResp>2024-03-05T10:00:00-03:00</dhResp><ultNSU>000000000000010</ultNSU><maxNSU>000000000000020</maxNSU>"
         + (docs.empty() ? "" : "<loteDistDFeInt>" + docs + "</loteDistDFeInt>") + "</retDistDFeInt>";
}

const std::string kChave = "35240311222333000181570010000001011000000107";
}  // namespace

TEST(Distribuicao, RequestGroups) {
  auto p = Pedido();
  p.CNPJCPF = "11222333000181";
  p.cUFAutor = 35;
  p.NSU = "15";
  ASSERT_TRUE(p.GerarXML());
  EXPECT_EQ(p.Gerador.ArquivoFormatoXML,
            "<cteDadosMsg><distDFeInt xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"1.00\"><tpAmb>1</tpAmb>"
            "<cUFAutor>35</cUFAutor><CNPJ>11222333000181</CNPJ><consNSU><NSU>000000000000015</NSU></consNSU>"
            "</distDFeInt></cteDadosMsg>");

  auto k = Pedido();
  k.CNPJCPF = "11222333000181";
  k.Chave = kChave.substr(0, 43);
  EXPECT_FALSE(k.GerarXML());  // too short, and not a key
  EXPECT_NE(k.Gerador.ArquivoFormatoXML.find("<consChCTe><chCTe>"), std::string::npos);

  auto d = TDistDFeInt("1.00", kNs, "", "consChMDFe", "chMDFe", false);
  d.CNPJCPF = "11222333000181";
  d.ultNSU = "7";
  ASSERT_TRUE(d.GerarXML());
  EXPECT_EQ(d.Gerador.ArquivoFormatoXML.find("cUFAutor"), std::string::npos);
  EXPECT_NE(d.Gerador.ArquivoFormatoXML.find("<distNSU><ultNSU>000000000000007</ultNSU></distNSU>"),
            std::string::npos);
  EXPECT_TRUE(d.ObterNomeArquivo().ends_with("-con-dist-dfe.xml"));

  auto z = Pedido();
  z.CNPJCPF = "11222333000181";
  z.ultNSU = "1";
  ASSERT_TRUE(z.GerarXML());  // cUFAutor 0 is optional and left out
  EXPECT_EQ(z.Gerador.ArquivoFormatoXML.find("cUFAutor"), std::string::npos);
}

TEST(Distribuicao, AnswerWithoutDocuments) {
  TRetDistDFeInt r("CTe");
  r.Leitor.Arquivo = Resposta("", 137);
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.cStat, 137);
  EXPECT_EQ(r.ultNSU, "000000000000010");
  EXPECT_EQ(r.docZip.Count(), 0);
  TRetDistDFeInt outro("CTe");
  outro.Leitor.Arquivo = "<outra/>";
  EXPECT_FALSE(outro.LerXml());
}

TEST(Distribuicao, UnpacksProcessedDocumentsAndEvents) {
  const std::string cteProc =
      "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe><infCte Id=\"CTe" + kChave +
      "\" versao=\"4.00\"><ide><dhEmi>2024-03-05T09:00:00-03:00</dhEmi></ide><emit><CNPJ>11222333000181</CNPJ>"
      "<IE>123</IE><xNome>TRANSPORTES &amp; CIA</xNome></emit><vPrest><vTPrest>150.25</vTPrest></vPrest></infCte></CTe>"
      "<protCTe versao=\"4.00\"><infProt><chCTe>" + kChave + "</chCTe><dhRecbto>2024-03-05T09:01:00-03:00</dhRecbto>"
      "<nProt>135240000000001</nProt><digVal>xyz=</digVal><cStat>100</cStat></infProt></protCTe></cteProc>";
  const std::string procEvento =
      "<procEventoCTe versao=\"4.00\"><eventoCTe><infEvento Id=\"ID110111" + kChave + "01\"><cOrgao>35</cOrgao>"
      "<tpAmb>1</tpAmb><CNPJ>11222333000181</CNPJ><chCTe>" + kChave + "</chCTe><dhEvento>2024-03-06T08:00:00-03:00"
      "</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"4.00\" versao=\"4.00\">"
      "<evCancCTe><descEvento>Cancelamento</descEvento><nProt>135240000000001</nProt><xJust>erro &lt;de&gt; digitacao"
      "</xJust><itensAverbados><nItem>1</nItem></itensAverbados><itensAverbados><nItem>2</nItem></itensAverbados>"
      "</evCancCTe></detEvento></infEvento></eventoCTe><retEventoCTe><infEvento Id=\"ID135\"><tpAmb>1</tpAmb>"
      "<cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chCTe>" + kChave + "</chCTe><nSeqEvento>1</nSeqEvento>"
      "<dhRegEvento>2024-03-06T08:00:05-03:00</dhRegEvento><nProt>135240000000002</nProt></infEvento></retEventoCTe>"
      "</procEventoCTe>";
  TRetDistDFeInt r("CTe");
  r.Leitor.Arquivo =
      Resposta("<docZip NSU=\"000000000000011\" schema=\"procCTe_v4.00.xsd\">" + Zip(cteProc) + "</docZip>"
               "<docZip NSU=\"000000000000012\" schema=\"procEventoCTe_v4.00.xsd\">" + Zip(procEvento) + "</docZip>");
  ASSERT_TRUE(r.LerXml());
  ASSERT_EQ(r.docZip.Count(), 2);
  const auto& doc = r.docZip[0];
  EXPECT_EQ(doc.NSU, "000000000000011");
  EXPECT_EQ(doc.schema, TSchemaDFe::schprocCTe);
  EXPECT_EQ(doc.resDFe.chDFe, kChave);
  EXPECT_EQ(doc.resDFe.cSitDFe, TSituacaoDFe::snAutorizado);
  EXPECT_EQ(doc.resDFe.CNPJCPF, "11222333000181");
  EXPECT_EQ(doc.resDFe.xNome, "TRANSPORTES & CIA");  // entities decoded once
  EXPECT_EQ(doc.resDFe.vNF.Raw(), 1502500);
  EXPECT_EQ(doc.resDFe.nProt, "135240000000001");
  EXPECT_EQ(doc.XML, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + cteProc);

  const auto& ev = r.docZip[1].procEvento;
  EXPECT_EQ(ev.Id, "ID110111" + kChave + "01");
  EXPECT_EQ(ev.cOrgao, 35);
  EXPECT_EQ(ev.chDFe, kChave);
  EXPECT_EQ(ev.nSeqEvento, 1);
  EXPECT_EQ(ev.detEvento.descEvento, "Cancelamento");
  EXPECT_EQ(ev.detEvento.xJust, "erro <de> digitacao");
  EXPECT_EQ(ev.detEvento.itensAverbados.Count(), 2);
  EXPECT_EQ(ev.RetinfEvento.cStat, 135);
  EXPECT_EQ(ev.RetinfEvento.nProt, "135240000000002");
}

TEST(Distribuicao, DamagedEntriesRaiseAndKeepWhatWasRead) {
  const std::string bom = "<docZip NSU=\"1\" schema=\"resCTe_v1.00.xsd\">" + Zip("<resCTe><chCTe>" + kChave +
                          "</chCTe></resCTe>") + "</docZip>";
  struct Case { std::string entrada; } cases[] = {
      {"<docZip NSU=\"2\" schema=\"resCTe_v1.00.xsd\">não é base64!</docZip>"},
      {"<docZip NSU=\"2\" schema=\"resCTe_v1.00.xsd\">" + u::EncodeBase64("não é gzip") + "</docZip>"},
      {"<docZip NSU=\"2\" schema=\"xyz_v1.00.xsd\">" + Zip("<resCTe/>") + "</docZip>"},
  };
  for (const auto& c : cases) {
    TRetDistDFeInt r("CTe");
    r.Leitor.Arquivo = Resposta(bom + c.entrada);
    EXPECT_THROW(r.LerXml(), EVAZaDFeException);
    ASSERT_GE(r.docZip.Count(), 1);
    EXPECT_EQ(r.docZip[0].resDFe.chDFe, kChave);
  }
}

TEST(Distribuicao, NamesFromAnEntryStayInsideTheDownloadFolder) {
  test_support::TempDir tmp;
  TConfiguracoes cfg(nullptr);
  cfg.Arquivos().DownloadDFe.PathDownload = tmp.path;
  cfg.Arquivos().DownloadDFe.SepararPorNome = true;
  // A name taken from a summary, trying to climb out of the folder.
  std::string dir = cfg.Arquivos().GetPathDownload("../../etc/x", "11222333000181");
  EXPECT_TRUE(dir.starts_with(tmp.path + "/etcx")) << dir;
  EXPECT_EQ(dir.find(".."), std::string::npos);
}

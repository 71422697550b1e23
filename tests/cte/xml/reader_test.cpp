// The CT-e reader over small texts that each show one reading rule.
#include "cte/xml/reader.h"

#include <gtest/gtest.h>

#include "cte/model/protocol.h"

namespace {

using namespace cte;

// The key agrees with the fields Ide writes for model 57: cUF 35, serie 1, nCT 1, cCT 00000001 and
// cDV 0. It stays the same when a test asks for another model.
const std::string kChave = "35261212345678000195570010000000011000000010";

// The version is written only on infCte, and the root name is what tells one kind of document from
// another. The body goes in as it is, so callers must pass text that is already escaped.
std::string Doc(const std::string& versao, const std::string& corpo, const std::string& raiz = "CTe") {
  return "<" + raiz + " xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe" + kChave + "\" versao=\"" +
         versao + "\">" + corpo + "</infCte></" + raiz + ">";
}

// The extra elements land between tpCTe and toma3. The entity in natOp lets the first test check
// that values are decoded.
std::string Ide(const std::string& mod, const std::string& extra = "") {
  return "<ide><cUF>35</cUF><cCT>00000001</cCT><CFOP>5353</CFOP><natOp>Frete &amp; carreto</natOp><mod>" + mod +
         "</mod><serie>1</serie><nCT>1</nCT><dhEmi>2026-12-16T10:00:00-03:00</dhEmi><tpImp>1</tpImp>"
         "<tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb><tpCTe>0</tpCTe>" +
         extra + "<toma3><toma>3</toma></toma3></ide>";
}

// The caller supplies the model, so a test can put values in it beforehand and see which ones the
// reading replaces. A failed ASSERT here leaves only this helper, and the test itself carries on.
void Ler(TCTe& cte, const std::string& xml) {
  TCTeR r(cte);
  r.Leitor.Arquivo = xml;
  ASSERT_TRUE(r.LerXml());
}

TEST(TCTeR, ProcessadoPreencheOProtocoloEOSimplesNao) {
  std::string doc = Doc("4.00", Ide("57"));
  // infFisco stands beside infProt, yet its cMsg is expected in the same procCTe as the protocol's
  // own fields.
  std::string prot = "<protCTe versao=\"4.00\"><infProt Id=\"CTe1\"><tpAmb>2</tpAmb><chCTe>" + kChave +
                     "</chCTe><dhRecbto>2026-12-16T10:05:00-03:00</dhRecbto><nProt>135</nProt><cStat>100</cStat>"
                     "</infProt><infFisco><cMsg>5</cMsg><xMsg>Nota</xMsg></infFisco></protCTe>";
  TCTe proc;
  // The envelope declares another namespace than the CTe inside it, and both must still be read.
  Ler(proc, "<?xml version=\"1.0\"?><cteProc versao=\"4.00\" xmlns=\"x\">" + doc + prot + "</cteProc>");
  EXPECT_EQ(proc.infCTe.Id, "CTe" + kChave);
  EXPECT_EQ(proc.ide.natOp, "Frete & carreto");
  EXPECT_EQ(proc.ide.toma03.Toma, TpcteTomador::tmDestinatario);
  EXPECT_EQ(proc.procCTe.nProt, "135");
  EXPECT_EQ(proc.procCTe.cStat, 100);
  EXPECT_EQ(proc.procCTe.cMsg, 5);
  EXPECT_EQ(proc.procCTe.chCTe, kChave);

  TCTe bare;
  // A document without a protocol leaves procCTe untouched, so a model used for a second reading
  // keeps the protocol it already held.
  bare.procCTe.nProt = "anterior";
  Ler(bare, doc);
  EXPECT_EQ(bare.procCTe.nProt, "anterior");
}

TEST(TCTeR, ModeloVemDoModDeCadaDocumento) {
  struct Caso {
    std::string raiz, mod;
    int modelo;
  };
  // The key says 57 in all three cases, so a model number taken from the key would fail for 67 and
  // 64.
  for (const auto& c : {Caso{"CTe", "57", 57}, Caso{"CTeOS", "67", 67}, Caso{"GTVe", "64", 64}}) {
    TCTe cte;
    Ler(cte, Doc("4.00", Ide(c.mod), c.raiz));
    EXPECT_EQ(cte.ide.modelo, c.modelo) << c.raiz;
  }
}

TEST(TCTeR, CamposPorVersao) {
  const std::string extra = "<forPag>1</forPag><indGlobalizado>1</indGlobalizado><indIEToma>9</indIEToma>";
  struct Caso {
    std::string versao;
    TpcteFormaPagamento forPag;
    dfe::TIndicador indGlobalizado;
  };
  // The same elements are sent at both versions. At 3.10 forPag 1 is read as fpAPagar and
  // indGlobalizado is ignored; at 4.00 indGlobalizado 1 is read as tiSim and forPag is ignored.
  for (const auto& c : {Caso{"3.10", TpcteFormaPagamento::fpAPagar, dfe::TIndicador::tiNao},
                        Caso{"4.00", TpcteFormaPagamento::fpOutros, dfe::TIndicador::tiSim}}) {
    SCOPED_TRACE(c.versao);
    TCTe cte;
    // Differs from what the document carries, so at 4.00 an ignored element can be told from one
    // that was read.
    cte.ide.forPag = TpcteFormaPagamento::fpOutros;
    Ler(cte, Doc(c.versao, Ide("57", extra)));
    EXPECT_EQ(cte.ide.forPag, c.forPag);
    EXPECT_EQ(cte.ide.indGlobalizado, c.indGlobalizado);
  }
  // Absent at 4.00: no, whatever the model held; retira keeps the model's value.
  TCTe cte;
  // Both values are set against what a careless reading would leave: tiSim must be overwritten
  // although the element is absent, while rtNao must survive.
  cte.ide.indGlobalizado = dfe::TIndicador::tiSim;
  cte.ide.retira = TpcteRetira::rtNao;
  Ler(cte, Doc("4.00", Ide("57")));
  EXPECT_EQ(cte.ide.indGlobalizado, dfe::TIndicador::tiNao);
  EXPECT_EQ(cte.ide.retira, TpcteRetira::rtNao);
}

TEST(TCTeR, FalhasDoQuadro) {
  struct Caso {
    const char* nome;
    std::string xml, mensagem;
  };
  // Each text breaks one rule. An Id holding only the prefix counts as missing, and the last case
  // has a digit in its Id so that the check gets as far as versao.
  const Caso casos[] = {
      {"sem Id", "<CTe><infCte versao=\"4.00\"></infCte></CTe>", "Não encontrei o atributo: Id"},
      {"Id sem dígitos", "<CTe><infCte Id=\"CTe\" versao=\"4.00\"></infCte></CTe>", "Não encontrei o atributo: Id"},
      {"sem versao", "<CTe><infCte Id=\"CTe1\"></infCte></CTe>", "Não encontrei o atributo: versao"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TCTe cte;
    TCTeR r(cte);
    r.Leitor.Arquivo = c.xml;
    try {
      r.LerXml();
      // Does not stop the test, so the remaining cases still run when one of them fails to throw.
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
  // Conversion errors reach the caller.
  std::string ideRuim = Ide("57");
  // 13 is the length of the text replaced, five characters for the opening tag and eight digits,
  // which leaves cCT holding x1.
  ideRuim.replace(ideRuim.find("<cCT>00000001"), 13, "<cCT>x1");
  // Each body has one value that its field cannot convert: x1, tpHor 1 inside comHora, and KG in
  // tpMed. Two of them have no ide group, but that is not what throws, since other tests here read
  // documents without one.
  for (const std::string& corpo :
       {ideRuim, std::string("<compl><Entrega><comHora><tpHor>1</tpHor></comHora></Entrega></compl>"),
        std::string("<infCTeNorm><infCarga><infQ><tpMed>KG</tpMed></infQ></infCarga></infCTeNorm>")}) {
    TCTe cte;
    TCTeR r(cte);
    r.Leitor.Arquivo = Doc("4.00", corpo);
    EXPECT_ANY_THROW(r.LerXml()) << corpo;
  }
}

TEST(TCTeR, ComplementoPartesEImpostos) {
  TCTe cte;
  // A starting value that neither ICMS group carries, so finding cst41 afterwards proves that it
  // was read.
  cte.imp.ICMS.SituTrib = dfe::TpcnCSTIcms::cst90;
  Ler(cte, Doc("4.00",
               "<compl><xObs>a &lt;b&gt; c</xObs><ObsCont xCampo=\"Um\"><xTexto>1</xTexto></ObsCont>"
               "<ObsCont xCampo='Dois'><xTexto>2</xTexto></ObsCont></compl>"
               "<rem><IE>1</IE><xFant>F</xFant><locColeta><CNPJ>11222333000181</CNPJ><xNome>Local</xNome>"
               "</locColeta></rem>"
               "<imp><ICMS><ICMS00><CST>20</CST><vBC>1.00</vBC></ICMS00><ICMS45><CST>41</CST></ICMS45></ICMS></imp>"
               "<infCTeSupl><qrCodCTe><![CDATA[https://qr?chCTe=1&tpAmb=2]]></qrCodCTe></infCTeSupl>"));
  EXPECT_EQ(cte.compl_.xObs, "a <b> c");
  ASSERT_EQ(cte.compl_.ObsCont.Count(), 2);
  // One attribute is in double quotes and the other in single quotes; both have to be read, in
  // document order.
  EXPECT_EQ(cte.compl_.ObsCont[0].xCampo, "Um");
  EXPECT_EQ(cte.compl_.ObsCont[1].xCampo, "Dois");
  EXPECT_EQ(cte.compl_.ObsCont[1].xTexto, "2");
  EXPECT_EQ(cte.compl_.Entrega.TipoData, TpcteTipoDataPeriodo::tdNaoInformado);
  // The sender has no CNPJ or xNome of its own, only the ones inside locColeta. A search that went
  // down into nested groups would fill these two fields with the collection place's data.
  EXPECT_EQ(cte.rem.CNPJCPF, "");
  EXPECT_EQ(cte.rem.xNome, "");
  EXPECT_EQ(cte.rem.locColeta.CNPJCPF, "11222333000181");
  // ICMS00 carries CST 20, which does not belong to that group, so it is passed over: its vBC of
  // 1.00 is not taken and ICMS45 with CST 41 decides.
  EXPECT_EQ(cte.imp.ICMS.SituTrib, dfe::TpcnCSTIcms::cst41);
  EXPECT_EQ(cte.imp.ICMS.ICMS00.vBC, platform::util::Currency());
  // Inside CDATA the ampersand is plain text and must come through unchanged.
  EXPECT_EQ(cte.infCTeSupl.qrCodCTe, "https://qr?chCTe=1&tpAmb=2");
}

TEST(TCTeR, QuantidadeRateadaDasUnidades) {
  auto carga = [](const std::string& q) {
    return "<infUnidCarga><tpUnidCarga>1</tpUnidCarga><idUnidCarga>C</idUnidCarga><qtdRat>" + q +
           "</qtdRat></infUnidCarga>";
  };
  // T1 has its own qtdRat after those of its two load units, while T2 has none and only its load
  // unit carries one. Reading the first qtdRat found by name would give 9 and 7 for the two
  // vehicles.
  std::string nf = "<infNF><mod>01</mod><nDoc>7</nDoc>"
                   "<infUnidTransp><tpUnidTransp>1</tpUnidTransp><idUnidTransp>T1</idUnidTransp>" +
                   carga("9.00") + carga("8.00") + "<qtdRat>1.23456</qtdRat></infUnidTransp>"
                   "<infUnidTransp><tpUnidTransp>1</tpUnidTransp><idUnidTransp>T2</idUnidTransp>" +
                   carga("7.00") + "</infUnidTransp></infNF>";
  std::string nfe = "<infNFe><chave>1</chave><infUnidTransp><idUnidTransp>T3</idUnidTransp><qtdRat>2,5</qtdRat>"
                    "</infUnidTransp></infNFe>";
  std::string outros = "<infOutros><tpDoc>99</tpDoc>" + carga("3.00") + "</infOutros>";
  TCTe cte;
  Ler(cte, Doc("4.00", "<infCTeNorm><infDoc>" + nf + nfe + outros + "</infDoc></infCTeNorm>"));
  auto& doc = cte.infCTeNorm.infDoc;
  ASSERT_EQ(doc.infNF.Count(), 1);
  auto& nf1 = doc.infNF[0];
  EXPECT_EQ(nf1.nDoc, "7");
  ASSERT_EQ(nf1.infUnidTransp.Count(), 2);
  // Quantities are kept to four decimals, so 1.23456 becomes 1.2346.
  EXPECT_DOUBLE_EQ(nf1.infUnidTransp[0].qtdRat, 1.2346);
  ASSERT_EQ(nf1.infUnidTransp[0].infUnidCarga.Count(), 2);
  EXPECT_DOUBLE_EQ(nf1.infUnidTransp[0].infUnidCarga[1].qtdRat, 8.0);
  // Zero, not the 7.00 of the load unit inside it.
  EXPECT_DOUBLE_EQ(nf1.infUnidTransp[1].qtdRat, 0.0);
  // The load units belong to the vehicles; only those directly under infNF would count here.
  EXPECT_EQ(nf1.infUnidCarga.Count(), 0);
  ASSERT_EQ(doc.infNFe.Count(), 1);
  // A decimal comma is accepted as well as a point.
  EXPECT_DOUBLE_EQ(doc.infNFe[0].infUnidTransp[0].qtdRat, 2.5);
  ASSERT_EQ(doc.infOutros.Count(), 1);
  ASSERT_EQ(doc.infOutros[0].infUnidCarga.Count(), 1);
  EXPECT_DOUBLE_EQ(doc.infOutros[0].infUnidCarga[0].qtdRat, 3.0);
}

TEST(TCTeR, GruposPorVersao) {
  // Both key elements are present, so the same body shows which of them each version takes.
  const std::string docAnt = "<docAnt><emiDocAnt><CNPJ>1</CNPJ><idDocAnt><idDocAntEle><chave>K2</chave>"
                             "<chCTe>K3</chCTe></idDocAntEle></idDocAnt></emiDocAnt></docAnt>";
  const std::string ferrov = "<ferrov><tpTraf>1</tpTraf><trafMut><respFat>1</respFat><ferrEmi>2</ferrEmi>"
                             "<vFrete>10.00</vFrete><ferroEnv><CNPJ>A</CNPJ><enderFerro><xLgr>L</xLgr></enderFerro>"
                             "</ferroEnv><ferroEnv><CNPJ>B</CNPJ></ferroEnv></trafMut></ferrov>";
  const std::string corpo = "<infCTeNorm>" + docAnt + ferrov + "</infCTeNorm>";
  // Only the first group has both chCTe and chave; the different values show which element and
  // which group end up in the model.
  const std::string comp = "<infCteComp><chCTe>C1</chCTe><chave>V2</chave></infCteComp>"
                           "<infCteComp><chCTe>C2</chCTe></infCteComp><infCteComp><chCTe>C3</chCTe></infCteComp>";
  {
    TCTe cte;
    Ler(cte, Doc("2.00", corpo + comp));
    auto& ele = cte.infCTeNorm.docAnt.emiDocAnt[0].idDocAnt[0].idDocAntEle[0];
    EXPECT_EQ(ele.chave, "K2");
    EXPECT_EQ(ele.chCTe, "");
    // At 2.00 the complement's key comes from the chave element, even though chCTe stands before
    // it.
    EXPECT_EQ(cte.infCteComp.chave, "V2");
  }
  {
    TCTe cte;
    Ler(cte, Doc("3.00", corpo + comp));
    EXPECT_EQ(cte.infCTeNorm.docAnt.emiDocAnt[0].idDocAnt[0].idDocAntEle[0].chCTe, "K3");
    auto& f = cte.infCTeNorm.ferrov;
    ASSERT_EQ(f.ferroEnv.Count(), 2);
    EXPECT_EQ(f.ferroEnv[0].enderFerro.xLgr, "L");
    EXPECT_EQ(f.ferroEnv[1].CNPJ, "B");
    // vFrete is written inside trafMut, but the model holds it directly on ferrov.
    EXPECT_EQ(f.vFrete, platform::util::Currency::FromInt(10));
    EXPECT_EQ(f.trafMut.ferrEmi, TpcteTrafegoMutuo::tmDestino);
    // From 3.00 the same model field is filled from chCTe, and of the three groups the first one
    // is kept.
    EXPECT_EQ(cte.infCteComp.chave, "C1");
  }
  {
    TCTe cte;
    // An item left from before must go: a count of 3 and not 4 shows that the list is emptied
    // before it is filled.
    cte.infCteComp10.New().chCTe = "antigo";
    Ler(cte, Doc("4.00", comp));
    ASSERT_EQ(cte.infCteComp10.Count(), 3);
    EXPECT_EQ(cte.infCteComp10[2].chCTe, "C3");
  }
}

// The owner's group comes before the vehicle's own UF; indented or not, the
// vehicle keeps its UF and the owner its own.
TEST(TCTeR, UFDoVeiculoNaoEADoProprietario) {
  // Holds the owner's group and also the vehicle's own UF after it. The first UF by position is
  // RS, so a plain search by name inside veic would give the vehicle its owner's state.
  const std::string prop =
      "\n      <prop>\n        <CPF>11144477735</CPF>\n        <xNome>DONO</xNome>\n        <IE>ISENTO</IE>\n"
      "        <UF>RS</UF>\n        <tpProp>0</tpProp>\n      </prop>\n      <UF>SP</UF>\n    ";
  TCTe os;
  Ler(os, Doc("4.00",
              Ide("67") + "<infCTeNorm>\n  <infModal versaoModal=\"4.00\">\n  <rodoOS>\n    <TAF>123456789012</TAF>\n"
                          "    <veic>\n      <placa>ABC1D23</placa>" + prop + "</veic>\n  </rodoOS>\n  </infModal>\n"
                          "</infCTeNorm>",
              "CTeOS"));
  EXPECT_EQ(os.infCTeNorm.rodoOS.veic.UF, "SP");
  EXPECT_EQ(os.infCTeNorm.rodoOS.veic.prop.UF, "RS");

  // The same piece under the older layout, where rodo keeps a list of vehicles while rodoOS has a
  // single one. Here the indented piece sits inside text without line breaks, and tpProp also
  // occurs both in the vehicle and in its owner.
  TCTe antigo;
  Ler(antigo, Doc("3.00", Ide("57") + "<infCTeNorm><infModal versaoModal=\"3.00\"><rodo><RNTRC>12345678</RNTRC>"
                                      "<veic><placa>DEF2G34</placa><tpProp>T</tpProp><tpVeic>1</tpVeic>"
                                      "<tpRod>03</tpRod><tpCar>02</tpCar>" + prop + "</veic></rodo></infModal></infCTeNorm>"));
  ASSERT_EQ(antigo.infCTeNorm.rodo.veic.Count(), 1);
  EXPECT_EQ(antigo.infCTeNorm.rodo.veic[0].UF, "SP");
  EXPECT_EQ(antigo.infCTeNorm.rodo.veic[0].Prop.UF, "RS");
}

}  // namespace

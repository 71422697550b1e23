/*
 * Builds the documents, settings and outside checks that the MDF-e tests have in common. A modal
 * function fills an empty TMDFe, first the shared part through PreencherBase() and then its own
 * group; optional steps add signature values or a protocol, and Gerar() runs the writer and
 * returns the text. That text can go to ValidarXSD() whole or cut down to its modal element by
 * ConteudoModal(). The filling functions append to lists, so a second call on the same manifest
 * would duplicate items. Dates are fixed, but their printed offset depends on FusoFixo() having
 * run first.
 */
#pragma once
// Shared by the MDF-e tests: a temporary folder, the schema folder, the
// outside validator, and manifests of each modal filled as the issuing
// screens would fill them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dfe/util.h"
#include "mdfe/model/document.h"
#include "mdfe/xml/writer.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"
#include "support/command.h"
#include "support/temp_dir.h"

namespace mdfe_test {

namespace fs = std::filesystem;
namespace pu = platform::util;
using namespace mdfe;

inline const char* kFormatoAlerta = "%TAGNIVEL%|%ID%|%TAG%|%DESCRICAO%|%MSG%";

// Valid check digits, so only the faults a case plants give alerts.
inline const char* kCNPJEmitente = "11222333000181";
inline const char* kCNPJOutro = "33000167000101";
inline const char* kCNPJTerceiro = "60701190000104";
// The check digits work out: weights 10 to 2 over 111444777 sum to 162, remainder 8 by 11, so 3;
// weights 11 to 2 over the ten digits give 204, remainder 6, so 5.
inline const char* kCPF = "11144477735";

// Offsets come from the manual setting, never from the machine's zone.
inline void FusoFixo() {
  pu::TTimeZoneConf tz;
  tz.SetModoDeteccao(pu::TTimeZoneModoDeteccao::tzManual);
  tz.SetTimeZone("-03:00");
  // The zone belongs to the whole process, so it stays in force for later tests too.
  pu::SetProcessTimeZone(tz);
}

using test_support::TempDir;

// resources/SchemasMDFe of the tree, else the shared copy beside the tree.
inline std::string SchemaDir() {
  const char* src = std::getenv("DUNEL_SOURCE_DIR");
  fs::path base = src ? src : ".";
  for (auto p : {base / "resources" / "SchemasMDFe", base / ".." / "shared" / "schemas" / "SchemasMDFe",
                 base / ".." / ".." / "shared" / "schemas" / "SchemasMDFe"})
    if (fs::exists(p / "mdfe_v3.00.xsd")) return p.string();
  // An empty result makes ValidarXSD() look for the schema at the file system root, so a missing
  // schema folder shows up as a failed validation with xmllint's message in saida.
  return {};
}

// xmllint's verdict; the messages go to `saida`.
inline bool ValidarXSD(const std::string& xml, const std::string& xsd, std::string& saida) {
  TempDir dir;
  std::string arq = dir.Write("doc.xml", xml);
  auto r = test_support::RunShell("xmllint --noout --schema '" + SchemaDir() + "/" + xsd + "' '" + arq + "'");
  saida = r.output;
  return r.status == 0;
}

// The modal element inside infModal, standing alone in the MDF-e namespace.
inline std::string ConteudoModal(const std::string& xml, const std::string& tag) {
  // Finds the opening tag only when it has no attributes. If either end is missing the result is
  // empty.
  auto ini = xml.find("<" + tag + ">");
  auto fim = xml.find("</" + tag + ">");
  if (ini == std::string::npos || fim == std::string::npos) return {};
  // A closing tag is three characters longer than its name and an opening one two. For rodo the 7
  // characters of the closing tag are kept, and the 6 of the opening one are replaced by a tag
  // with the namespace, which the element otherwise inherits from the parents that this cut
  // removes.
  std::string s = xml.substr(ini, fim + tag.size() + 3 - ini);
  return "<" + tag + " xmlns=\"" + kNameSpaceMDFe + "\">" + s.substr(tag.size() + 2);
}

// The alert format and the CSRT pair belong to the writer, not to the manifest, so each new writer
// needs this call; the one inside AssinarFicticio() runs without it.
inline void PrepararEscritor(TMDFeW& w) {
  w.Gerador.Opcoes.FormatoAlerta = kFormatoAlerta;
  w.IdCSRT = 1;
  w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
}

inline bool TemAlerta(const std::vector<std::string>& alertas, const std::string& trecho) {
  for (const auto& a : alertas)
    if (a.find(trecho) != std::string::npos) return true;
  return false;
}

inline std::string Alertas(const std::vector<std::string>& alertas) {
  std::string s;
  for (const auto& a : alertas) s += a + "\n";
  return s;
}

// Both the number and the code change with n, so each n gives its own key, the same on every run:
// n = 1 means number 1 and code 10203041, with model 57.
inline std::string ChaveCTe(int n) {
  return dfe::GerarChaveAcesso(35, pu::EncodeDate(2026, 12, 1), kCNPJOutro, 1, n, 1, 10203040 + n, 57);
}
// Differs from ChaveCTe() in state, month, issuer, series, code and model, which is 55 here, so
// the keys of the two do not coincide.
inline std::string ChaveNFe(int n) {
  return dfe::GerarChaveAcesso(41, pu::EncodeDate(2026, 11, 20), kCNPJTerceiro, 2, n, 1, 20304050 + n, 55);
}

// The parts every manifest shares: identification, issuer, totals and the rest.
inline void PreencherBase(TMDFe& m, TModalMDFe modal) {
  m.infMDFe.versao = 3.0;
  auto& ide = m.Ide;
  ide.cUF = 35;
  ide.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  ide.tpEmit = TTpEmitenteMDFe::teTransportadora;
  ide.modelo = "58";
  ide.serie = 1;
  ide.nMDF = 1234;
  // Neither sequential nor equal to nMDF: the business rules reject 12345678 and a code equal to
  // the number with 897.
  ide.cMDF = 31415926;
  ide.modal = modal;
  ide.dhEmi = pu::EncodeDateTime(2026, 12, 16, 10, 30, 15);
  ide.tpEmis = dfe::TpcnTipoEmissao::teNormal;
  ide.procEmi = dfe::TpcnProcessoEmissao::peAplicativoContribuinte;
  ide.verProc = "Dunel 1.0";
  ide.UFIni = "SP";
  ide.UFFim = "PR";
  auto& mc = ide.infMunCarrega.New();
  mc.cMunCarrega = 3550308;
  mc.xMunCarrega = "SAO PAULO";
  ide.dhIniViagem = pu::EncodeDateTime(2026, 12, 16, 12, 0, 0);

  auto& e = m.emit;
  // The key needs bare digits, so the punctuation here has to be stripped on the way to the XML.
  e.CNPJCPF = "11.222.333/0001-81";
  e.IE = "110.042.490.114";
  e.xNome = "TRANSPORTES DUNEL LTDA";
  e.xFant = "DUNEL";
  e.enderEmit.xLgr = "AVENIDA PAULISTA";
  e.enderEmit.nro = "1000";
  e.enderEmit.xCpl = "SALA 12";
  e.enderEmit.xBairro = "BELA VISTA";
  e.enderEmit.cMun = 3550308;
  e.enderEmit.xMun = "SAO PAULO";
  // Held as a number, so the leading zero is not there: 1310100 stands for the eight-digit
  // 01310100.
  e.enderEmit.CEP = 1310100;
  e.enderEmit.UF = "SP";
  e.enderEmit.fone = "(11) 3333-4444";
  e.enderEmit.email = "fiscal@dunel.com.br";

  m.tot.vCarga = 15230.5;
  m.tot.cUnid = dfe::TUnidMed::uKG;
  m.tot.qCarga = 12500.125;
  m.lacres.New().nLacre = "LAC-0001";
  m.autXML.New().CNPJCPF = kCPF;
  // The ampersand must be escaped in the XML; a writer that missed it would give a malformed
  // document.
  m.infAdic.infCpl = "Carga & descarga com agendamento";
  m.infRespTec.CNPJ = kCNPJOutro;
  m.infRespTec.xContato = "SUPORTE DUNEL";
  m.infRespTec.email = "suporte@dunel.com.br";
  m.infRespTec.fone = "1133334444";
}

// The responsible party here is the service taker, so its CNPJ is given; PreencherAquaviario() has
// the case of the issuer, with no other field.
inline void AdicionarSeguro(TMDFe& m) {
  auto& s = m.seg.New();
  s.respSeg = TRspSegMDFe::rsTomadorServico;
  s.CNPJCPF = kCNPJTerceiro;
  s.xSeg = "SEGURADORA BRASIL";
  s.CNPJ = kCNPJOutro;
  s.nApol = "AP-778899";
  s.aver.New().nAver = "AV-0001";
  s.aver.New().nAver = "AV-0002";
}

inline void AdicionarProduto(TMDFe& m) {
  auto& p = m.prodPred;
  p.tpCarga = TCarga::tcCargaGeral;
  p.xProd = "PECAS AUTOMOTIVAS";
  p.NCM = "87089990";
  p.infLocalCarrega.CEP = 1310100;
  p.infLocalDescarrega.CEP = 80010000;
}

// A carrier's road manifest: CT-e keys in two unloading municipalities,
// infANTT with CIOT, a contracting party, a PIX and a term payment, two
// trailers, insurance with endorsements, the predominant product and seals.
inline void PreencherRodoviario(TMDFe& m) {
  PreencherBase(m, TModalMDFe::moRodoviario);
  m.Ide.tpTransp = TTransportadorMDFe::ttETC;
  auto& antt = m.rodo.infANTT;
  antt.RNTRC = "12345678";
  auto& ciot = antt.infCIOT.New();
  ciot.CIOT = "123456789012";
  ciot.CNPJCPF = kCNPJEmitente;
  auto& d = antt.valePed.disp.New();
  d.CNPJForn = kCNPJOutro;
  d.CNPJPg = kCPF;
  d.nCompra = "998877";
  d.vValePed = 85.4;
  d.tpValePed = TtpValePed::tvpTAG;
  antt.valePed.categCombVeic = TcategCombVeic::tcVeicCom3Eixos;
  auto& c = antt.infContratante.New();
  c.xNome = "INDUSTRIA CONTRATANTE SA";
  c.CNPJCPF = kCNPJTerceiro;
  c.infContrato.NroContrato = "CT-2026-01";
  c.infContrato.vContratoGlobal = 250000;

  auto& pix = antt.infPag.New();
  pix.xNome = "INDUSTRIA CONTRATANTE SA";
  pix.CNPJCPF = kCNPJTerceiro;
  auto& comp = pix.Comp.New();
  comp.tpComp = TComp::tcValePedagio;
  comp.vComp = 85.4;
  auto& comp2 = pix.Comp.New();
  comp2.tpComp = TComp::tcOutros;
  comp2.vComp = 1200;
  comp2.xComp = "FRETE PESO";
  // The sum of the two components: 85.4 + 1200 = 1285.4.
  pix.vContrato = 1285.4;
  pix.indPag = TIndPag::ipVista;
  pix.infBanc.PIX = "fiscal@dunel.com.br";

  auto& prazo = antt.infPag.New();
  prazo.xNome = "JOAO DA SILVA";
  prazo.CNPJCPF = kCPF;
  auto& comp3 = prazo.Comp.New();
  comp3.tpComp = TComp::tcDespesas;
  comp3.vComp = 3000;
  prazo.vContrato = 3000;
  prazo.indAltoDesemp = dfe::TIndicador::tiSim;
  prazo.indPag = TIndPag::ipPrazo;
  // The term payment adds up too: 500 in advance and two instalments of 1250 make the 3000 of
  // vContrato.
  prazo.vAdiant = 500;
  prazo.indAntecipaAdiant = dfe::TIndicador::tiSim;
  for (int i = 1; i <= 2; ++i) {
    auto& pz = prazo.infPrazo.New();
    pz.nParcela = i;
    // The counter is also the month, so the instalments fall due on 15 January and 15 February
    // 2027.
    pz.dVenc = pu::EncodeDate(2027, i, 15);
    pz.vParcela = 1250;
  }
  prazo.tpAntecip = TtpAntecip::taPermiteAntecipar;
  prazo.infBanc.codBanco = "001";
  prazo.infBanc.codAgencia = "1234";

  auto& v = m.rodo.veicTracao;
  v.cInt = "CAV01";
  v.placa = "ABC1D23";
  v.RENAVAM = "123456789";
  v.tara = 8500;
  v.capKG = 30000;
  v.capM3 = 90;
  auto& cond = v.condutor.New();
  cond.xNome = "MOTORISTA UM";
  cond.CPF = kCPF;
  v.tpRod = dfe::TpcteTipoRodado::trCavaloMecanico;
  v.tpCar = dfe::TpcteTipoCarroceria::tcNaoAplicavel;
  v.UF = "SP";

  // This trailer has an owner other than the issuer and fills the prop group; the second leaves it
  // untouched.
  auto& r1 = m.rodo.veicReboque.New();
  r1.placa = "DEF2G34";
  r1.tara = 6000;
  r1.capKG = 25000;
  r1.tpCar = dfe::TpcteTipoCarroceria::tcFechada;
  r1.UF = "PR";
  r1.prop.CNPJCPF = kCNPJTerceiro;
  r1.prop.RNTRC = "87654321";
  r1.prop.xNome = "LOCADORA DE REBOQUES LTDA";
  r1.prop.IE = "ISENTO";
  r1.prop.UF = "SC";
  r1.prop.tpProp = dfe::TpcteProp::tpOutros;
  auto& r2 = m.rodo.veicReboque.New();
  r2.cInt = "R2";
  r2.placa = "GHI3J45";
  r2.RENAVAM = "98765432101";
  r2.tara = 5500;
  r2.capKG = 22000;
  r2.capM3 = 60;
  r2.tpCar = dfe::TpcteTipoCarroceria::tcGraneleira;
  r2.UF = "SP";
  m.rodo.codAgPorto = "AGP-01";
  m.rodo.lacRodo.New().nLacre = "RODO-1";
  m.rodo.lacRodo.New().nLacre = "RODO-2";

  auto& mun1 = m.infDoc.infMunDescarga.New();
  mun1.cMunDescarga = 4106902;
  mun1.xMunDescarga = "CURITIBA";
  auto& cte1 = mun1.infCTe.New();
  cte1.chCTe = ChaveCTe(1);
  auto& ut = cte1.infUnidTransp.New();
  ut.tpUnidTransp = dfe::TpcnUnidTransp::utRodoReboque;
  // The plate of the first trailer, so the transport unit names a vehicle that is in the manifest.
  ut.idUnidTransp = "DEF2G34";
  ut.lacUnidTransp.New().nLacre = "UT-1";
  auto& uc = ut.infUnidCarga.New();
  uc.tpUnidCarga = dfe::TpcnUnidCarga::ucPallet;
  uc.idUnidCarga = "PAL01";
  uc.lacUnidCarga.New().nLacre = "UC-1";
  uc.qtdRat = 1.5;
  ut.qtdRat = 2.25;
  auto& peri = cte1.peri.New();
  peri.nONU = "1203";
  peri.xNomeAE = "GASOLINA";
  peri.xClaRisco = "3";
  peri.grEmb = "II";
  peri.qTotProd = "200 L";
  peri.qVolTipo = "10 BOMBONAS";
  auto& cte2 = mun1.infCTe.New();
  cte2.chCTe = ChaveCTe(2);
  cte2.indReentrega = "1";
  auto& mun2 = m.infDoc.infMunDescarga.New();
  mun2.cMunDescarga = 4113700;
  mun2.xMunDescarga = "LONDRINA";
  mun2.infCTe.New().chCTe = ChaveCTe(3);
  // Two CT-e in Curitiba and one in Londrina. Adding or removing a key above means changing this
  // total as well.
  m.tot.qCTe = 3;

  AdicionarSeguro(m);
  AdicionarProduto(m);
}

inline void PreencherAereo(TMDFe& m) {
  PreencherBase(m, TModalMDFe::moAereo);
  // Replaces the PR set by PreencherBase(), because the unloading town below is in RS.
  m.Ide.UFFim = "RS";
  m.aereo.nac = "PR";
  m.aereo.matr = "GUZ";
  m.aereo.nVoo = "AB1234";
  m.aereo.cAerEmb = "SBGR";
  m.aereo.cAerDes = "SBPA";
  m.aereo.dVoo = pu::EncodeDate(2026, 12, 17);
  auto& mun = m.infDoc.infMunDescarga.New();
  mun.cMunDescarga = 4314902;
  mun.xMunDescarga = "PORTO ALEGRE";
  auto& cte = mun.infCTe.New();
  cte.chCTe = ChaveCTe(4);
  cte.infEntregaParcial.qtdTotal = 10;
  cte.infEntregaParcial.qtdParcial = 4;
  m.tot.qCTe = 1;
  AdicionarSeguro(m);
  AdicionarProduto(m);
}

// An own-cargo waterway manifest with NF-e keys and another MDF-e.
inline void PreencherAquaviario(TMDFe& m) {
  PreencherBase(m, TModalMDFe::moAquaviario);
  // Own cargo, with tpTransp left at its initial ttNenhum: the business rule test gets 458 when
  // this issuer type meets the ttETC of the road manifest.
  m.Ide.tpEmit = TTpEmitenteMDFe::teTranspCargaPropria;
  m.Ide.UFFim = "AM";
  auto& a = m.aquav;
  a.irin = "PP1234";
  a.tpEmb = "01";
  a.cEmbar = "EMB01";
  a.xEmbar = "NAVIO DUNEL";
  a.nViagem = "2026";
  a.cPrtEmb = "BRSSZ";
  a.cPrtDest = "BRMAO";
  a.prtTrans = "PORTO DE SUAPE";
  a.tpNav = dfe::TTipoNavegacao::tnCabotagem;
  auto& tc = a.infTermCarreg.New();
  tc.cTermCarreg = "T001";
  tc.xTermCarreg = "TERMINAL SANTOS";
  auto& td = a.infTermDescarreg.New();
  td.cTermDescarreg = "T900";
  td.xTermDescarreg = "TERMINAL MANAUS";
  auto& ec = a.infEmbComb.New();
  ec.cEmbComb = "BAL01";
  ec.xBalsa = "BALSA UM";
  auto& cv = a.infUnidCargaVazia.New();
  cv.idUnidCargaVazia = "CONTVAZIO1";
  cv.tpUnidCargaVazia = dfe::TpcnUnidCarga::ucContainer;
  auto& tv = a.infUnidTranspVazia.New();
  tv.idUnidTranspVazia = "BALSAVAZIA";
  tv.tpUnidTranspVazia = dfe::TpcnUnidTransp::utRodoReboque;
  auto& mun = m.infDoc.infMunDescarga.New();
  mun.cMunDescarga = 1302603;
  mun.xMunDescarga = "MANAUS";
  mun.infNFe.New().chNFe = ChaveNFe(7);
  auto& t = mun.infMDFeTransp.New();
  // Another issuer, number and code keep this key different from that of the manifest itself; the
  // closing 58 is the MDF-e model.
  t.chMDFe = dfe::GerarChaveAcesso(35, pu::EncodeDate(2026, 12, 10), kCNPJOutro, 1, 55, 1, 40506070, 58);
  m.tot.qNFe = 1;
  m.tot.qMDFe = 1;
  AdicionarProduto(m);
  m.seg.New().respSeg = TRspSegMDFe::rsEmitente;
}

inline void PreencherFerroviario(TMDFe& m) {
  PreencherBase(m, TModalMDFe::moFerroviario);
  auto& f = m.ferrov;
  f.xPref = "TRM01";
  f.dhTrem = pu::EncodeDateTime(2026, 12, 16, 18, 0, 0);
  f.xOri = "SPO";
  f.xDest = "CWB";
  // Must equal the number of wagons the loop below adds, numbered 1001 and 1002.
  f.qVag = 2;
  for (int i = 1; i <= 2; ++i) {
    auto& v = f.vag.New();
    v.pesoBC = 60.5;
    v.pesoR = 58.25;
    v.tpVag = "HFE";
    v.serie = "ABC";
    v.nVag = 1000 + i;
    v.nSeq = i;
    v.TU = 55.125;
  }
  auto& mun = m.infDoc.infMunDescarga.New();
  mun.cMunDescarga = 4106902;
  mun.xMunDescarga = "CURITIBA";
  mun.infCTe.New().chCTe = ChaveCTe(9);
  m.tot.qCTe = 1;
  AdicionarSeguro(m);
  AdicionarProduto(m);
}

// Signs as far as the schema can tell: the QR text of the computed key and
// signature values that stand in for the security facade's.
inline void AssinarFicticio(TMDFe& m) {
  TMDFeW w(m);
  w.GerarXml();  // computes the key
  // OnlyNumber() drops the MDFe prefix of the Id and leaves the 44 digits, which are there because
  // GerarXml() has just run.
  m.infMDFeSupl.qrCodMDFe = "https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=" +
                            pu::OnlyNumber(m.infMDFe.Id) + "&tpAmb=2";
  m.signature.DigestValue = "3q2+7w==";
  m.signature.SignatureValue = "c2lnbmF0dXJl";
  m.signature.X509Certificate = "Y2VydGlmaWNhZG8=";
}

inline void Autorizar(TMDFe& m) {
  auto& p = m.procMDFe;
  p.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  p.verAplic = "SVRS202612";
  // Taken from the Id, so it holds a key only if the writer has already run on this manifest.
  p.chMDFe = pu::OnlyNumber(m.infMDFe.Id);
  p.dhRecbto = pu::EncodeDateTime(2026, 12, 16, 10, 31, 2);
  p.nProt = "935260000012345";
  p.digVal = "3q2+7w==";
  p.cStat = 100;
  p.xMotivo = "Autorizado o uso do MDF-e";
}

// The manifest is not const because the writer stores the computed key in it, where Autorizar()
// and the QR text can then read it.
inline std::string Gerar(TMDFe& m, std::vector<std::string>* alertas = nullptr) {
  TMDFeW w(m);
  PrepararEscritor(w);
  w.GerarXml();
  if (alertas) *alertas = w.Gerador.ListaDeAlertas;
  return w.Gerador.ArquivoFormatoXML;
}

}  // namespace mdfe_test

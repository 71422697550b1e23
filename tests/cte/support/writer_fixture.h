/*
 * Builds CT-e documents in memory for the writer tests. PreencherCTeRodo fills the complete road
 * document, and OSPassageiros or GTVe is then applied over it to change the kind, so those two
 * need the base filled first. Processado adds the authority's protocol, whose key is a constant
 * that has to agree with the base data. The remaining helpers supply keys, addresses and amounts,
 * and read files and locate schemas for the checks.
 */
#pragma once
// Small documents for the writer tests: one valid road CT-e of layout 4.00
// and the changes that turn it into the other kinds.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "cte/model/document.h"
#include "dfe/util.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"

namespace cte_test {

namespace pu = platform::util;
using platform::util::Currency;

inline Currency Valor(double v) { return Currency::FromDouble(v); }

// A valid key of an NF-e or CT-e issued by `cnpj`.
inline std::string Chave(int modelo, int numero, const std::string& cnpj = "11222333000181") {
  // State, month, series, emission type and numeric code are fixed, so equal arguments give equal
  // keys and another numero gives another key. The model comes first in this helper but last in
  // the call.
  return dfe::GerarChaveAcesso(35, pu::EncodeDate(2024, 3, 1), cnpj, 1, numero, 1, 10000001, modelo);
}

// Number and district are the same for every address. Fields not assigned here keep what they had,
// so a reused address is not cleared.
inline void Endereco(cte::TEndereco& e, const char* xLgr, int cMun, const char* xMun, const char* uf) {
  e.xLgr = xLgr;
  e.nro = "100";
  e.xBairro = "CENTRO";
  e.cMun = cMun;
  e.xMun = xMun;
  e.UF = uf;
}

// The access key the writer computes for PreencherCTeRodo.
inline constexpr const char* kChaveRodo = "35240312345678000195570010000001231000000016";

// The protocol of an authorised PreencherCTeRodo.
inline void Processado(cte::TCTe& c) {
  auto& p = c.procCTe;
  p.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  p.verAplic = "SP-CTe-2024";
  // Reads as 35, 2403, CNPJ 12345678000195, model 57, series 001, number 000000123, emission 1,
  // code 00000001 and digit 6. It is not recomputed: a change to any of these in the base document
  // needs a new constant, and it does not fit once the model becomes 67 or 64.
  p.chCTe = kChaveRodo;
  p.dhRecbto = pu::EncodeDateTime(2024, 3, 10, 10, 0, 5);
  p.nProt = "135240000000001";
  p.digVal = "x9Vx0bqd1J0ZQ6rG7pMmL2oH3cQ=";
  p.cStat = 100;
  p.xMotivo = "Autorizado o uso do CT-e";
}

// Normal road CT-e, layout 4.00, homologation, São Paulo to Rio de Janeiro.
inline void PreencherCTeRodo(cte::TCTe& c) {
  c.infCTe.versao = 4.00;
  auto& ide = c.ide;
  ide.cUF = 35;
  ide.cCT = 1;
  ide.CFOP = 5353;
  ide.natOp = "PRESTACAO DE SERVICO DE TRANSPORTE";
  ide.modelo = 57;
  ide.serie = 1;
  ide.nCT = 123;
  ide.dhEmi = pu::EncodeDateTime(2024, 3, 10, 10, 0, 0);
  ide.tpImp = dfe::TpcnTipoImpressao::tiRetrato;
  ide.tpEmis = dfe::TpcnTipoEmissao::teNormal;
  ide.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  ide.tpCTe = cte::TpcteTipoCTe::tcNormal;
  ide.verProc = "Dunel 1.0";
  ide.cMunEnv = 3550308;
  ide.xMunEnv = "SAO PAULO";
  ide.UFEnv = "SP";
  ide.modal = dfe::TpcteModal::mdRodoviario;
  ide.tpServ = cte::TpcteTipoServico::tsNormal;
  ide.cMunIni = 3550308;
  ide.xMunIni = "SAO PAULO";
  ide.UFIni = "SP";
  ide.cMunFim = 3304557;
  ide.xMunFim = "RIO DE JANEIRO";
  ide.UFFim = "RJ";
  ide.retira = cte::TpcteRetira::rtNao;
  ide.indIEToma = dfe::TpcnindIEDest::inContribuinte;
  // The sender pays for the service, so the payer's data are those of c.rem. The passenger variant
  // empties c.rem and fills c.toma instead.
  ide.toma03.Toma = cte::TpcteTomador::tmRemetente;

  // The ampersand and angle brackets here, and the quotes in xCampo below, are characters that XML
  // output has to escape.
  c.compl_.xObs = "Transporte conforme NF-e & pedido <123>";
  auto& o = c.compl_.ObsCont.New();
  o.xCampo = "Pedido \"A&B\"";
  o.xTexto = "12345";

  c.emit.CNPJ = "12345678000195";
  c.emit.IE = "111.111.111.111";
  c.emit.xNome = "EMPRESA TESTE LTDA";
  c.emit.enderEmit.xLgr = "RUA DAS FLORES";
  c.emit.enderEmit.nro = "100";
  c.emit.enderEmit.xBairro = "CENTRO";
  c.emit.enderEmit.cMun = 3550308;
  c.emit.enderEmit.xMun = "SAO PAULO";
  c.emit.enderEmit.UF = "SP";
  c.emit.CRT = cte::TCRT::crtRegimeNormal;

  c.rem.CNPJCPF = "11222333000181";
  c.rem.IE = "222222222222";
  c.rem.xNome = "REMETENTE EXEMPLO SA";
  Endereco(c.rem.enderReme, "AV PAULISTA", 3550308, "SAO PAULO", "SP");
  c.dest.CNPJCPF = "11444777000161";
  c.dest.IE = "ISENTO";
  c.dest.xNome = "DESTINATARIO EXEMPLO LTDA";
  Endereco(c.dest.enderDest, "RUA DO PORTO", 3304557, "RIO DE JANEIRO", "RJ");

  // The amounts agree with each other: the single component of 100 makes up the total and the
  // amount to receive, and 12% of the base of 100 is the 12 of ICMS. Change them together.
  c.vPrest.vTPrest = Valor(100);
  c.vPrest.vRec = Valor(100);
  auto& comp = c.vPrest.Comp.New();
  comp.xNome = "FRETE PESO";
  comp.vComp = Valor(100);

  // The tax code is given twice, for the ICMS group as a whole and inside ICMS00; keep the two
  // equal.
  c.imp.ICMS.SituTrib = dfe::TpcnCSTIcms::cst00;
  c.imp.ICMS.ICMS00.CST = dfe::TpcnCSTIcms::cst00;
  c.imp.ICMS.ICMS00.vBC = Valor(100);
  c.imp.ICMS.ICMS00.pICMS = Valor(12);
  c.imp.ICMS.ICMS00.vICMS = Valor(12);

  auto& carga = c.infCTeNorm.infCarga;
  carga.vCarga = Valor(1000);
  carga.proPred = "DIVERSOS";
  auto& q = carga.infQ.New();
  q.cUnid = dfe::TUnidMed::uKG;
  q.tpMed = "PESO BRUTO";
  q.qCarga = Valor(100);
  auto& nfe = c.infCTeNorm.infDoc.infNFe.New();
  // Model 55, number 1, with the default issuer, which is the same CNPJ as the sender above. The
  // invoice is thus one that the sender issued.
  nfe.chave = Chave(55, 1);
  auto& uc = nfe.infUnidCarga.New();
  uc.tpUnidCarga = dfe::TpcnUnidCarga::ucPallet;
  uc.idUnidCarga = "PALETE1";
  uc.qtdRat = 1.5;
  c.infCTeNorm.rodo.RNTRC = "12345678";

  c.infRespTec.CNPJ = "12345678000195";
  c.infRespTec.xContato = "SUPORTE DUNEL";
  c.infRespTec.email = "suporte@example.com.br";
  c.infRespTec.fone = "1133334444";

  // The address repeats the document's key and environment, where 2 is homologation. Its ampersand
  // is raw, so it too has to be escaped or wrapped when written.
  c.infCTeSupl.qrCodCTe = "https://homologacao.example.gov.br/cte/qrCode?chCTe=" + std::string(kChaveRodo) + "&tpAmb=2";
}

// CT-e OS of passenger transport by road.
inline void OSPassageiros(cte::TCTe& c) {
  // Changes only what differs from the base: issuer, amounts and tax stay as they were, and so do
  // the cargo, NF-e and rodo data. Calling it twice would add a second route state and a second
  // insurance entry.
  c.ide.modelo = 67;
  c.ide.CFOP = 5357;
  c.ide.tpServ = cte::TpcteTipoServico::tsTranspPessoas;
  c.ide.indIEToma = dfe::TpcnindIEDest::inContribuinte;
  c.ide.infPercurso.New().UFPer = "MG";
  // Assigning empty values clears the whole group, address included. The former sender's CNPJ, IE
  // and street then return as the payer in c.toma.
  c.rem = {};
  c.dest = {};
  c.toma.CNPJCPF = "11222333000181";
  c.toma.IE = "222222222222";
  c.toma.xNome = "TOMADOR DO SERVICO SA";
  Endereco(c.toma.enderToma, "AV PAULISTA", 3550308, "SAO PAULO", "SP");
  c.infCTeNorm.infServico.xDescServ = "TRANSPORTE DE PASSAGEIROS";
  c.infCTeNorm.infServico.qCarga = Valor(40);
  auto& seg = c.infCTeNorm.seg.New();
  seg.respSeg = cte::TpcteRspSeg::rsEmitenteCTe;
  seg.xSeg = "SEGURADORA";
  seg.nApol = "123";
  auto& r = c.infCTeNorm.rodoOS;
  r.TAF = "123456789012";
  r.veic.placa = "ABC1234";
  r.veic.UF = "SP";
  r.infFretamento.tpFretamento = cte::TtpFretamento::tfEventual;
  r.infFretamento.dhViagem = pu::EncodeDateTime(2024, 3, 11, 8, 0, 0);
}

// GTV-e of cash carried from São Paulo.
inline void GTVe(cte::TCTe& c) {
  // Sender and recipient of the base are kept, and the pick-up address is added in c.origem.
  // Departure is one hour after the 10:00 emission and arrival four hours later, so the times stay
  // in order.
  c.ide.modelo = 64;
  c.ide.CFOP = 5353;
  c.ide.tpCTe = cte::TpcteTipoCTe::tcGTVe;
  c.ide.tpServ = cte::TpcteTipoServico::tsGTV;
  c.ide.dhSaidaOrig = pu::EncodeDateTime(2024, 3, 10, 11, 0, 0);
  c.ide.dhChegadaDest = pu::EncodeDateTime(2024, 3, 10, 15, 0, 0);
  c.origem.xLgr = "RUA DA ORIGEM";
  c.origem.nro = "1";
  c.origem.xBairro = "CENTRO";
  c.origem.cMun = 3550308;
  c.origem.xMun = "SAO PAULO";
  c.origem.UF = "SP";
  auto& e = c.detGTV.infEspecie.New();
  e.tpEspecie = cte::TEspecie::teNumerario;
  e.vEspecie = 5000;
  e.tpNumerario = cte::TtpNumerario::tnNacional;
  c.detGTV.qCarga = 3;
  auto& v = c.detGTV.infVeiculo.New();
  v.placa = "ABC1234";
  v.UF = "SP";
}

// Binary mode keeps line ends and bytes exactly as stored, which matters when texts are compared
// or checked for a signature. A file that cannot be opened gives an empty string and no error.
inline std::string LerArquivo(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The official schema file `nome` shipped in resources/SchemasCTe of the
// source tree.
inline std::string EsquemaCTe(const std::string& nome) {
  // Without DUNEL_SOURCE_DIR the path is relative to the current directory, so the tests must then
  // run from the source root. The file's existence is not checked here.
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return std::string(s ? s : ".") + "/resources/SchemasCTe/" + nome;
}

}  // namespace cte_test

#pragma once
// What the CT-e service tests share: a component configured as the data
// module does (test certificate, homologation, São Paulo), a service table
// pointing at one base address, the authority's answers in their envelopes,
// and xmllint / xmlsec1 as the judges of what was sent and kept.
#include <cstdlib>
#include <string>
#include <vector>

#include "cte/component.h"
#include "cte/xml/protcte.h"
#include "cte/support/writer_fixture.h"
#include "platform/util/dates/datetime.h"
#include "support/pki/pki.h"
#include "support/temp_dir.h"

namespace cte_ws_test {

namespace pu = platform::util;
using test_support::TempDir;

inline std::string Schemas() {
  const char* s = std::getenv("DUNEL_SOURCE_DIR");
  return std::string(s ? s : ".") + "/resources/SchemasCTe";
}

inline void FusoFixo() {
  pu::TTimeZoneConf tz;
  tz.SetModoDeteccao(pu::TTimeZoneModoDeteccao::tzManual);
  tz.SetTimeZone("-03:00");
  pu::SetProcessTimeZone(tz);
}

// Every CT-e service of the São Paulo test section at `base`.
inline std::vector<std::string> TabelaServicos(const std::string& base) {
  std::vector<std::string> t = {"[CTe_SP_H]", "URL-QRCode=https://homologacao.example/cte/qrCode"};
  for (const char* s : {"CTeStatusServico", "CTeRecepcaoSinc", "CTeRecepcaoOS", "CTeRecepcaoGTVe"}) {
    t.push_back(std::string(s) + "_3.00=" + base + "/ws/" + s + ".asmx");
    t.push_back(std::string(s) + "_4.00=" + base + "/ws/" + s + ".asmx");
  }
  for (const char* s : {"CTeRecepcao", "CTeRetRecepcao"}) t.push_back(std::string(s) + "_3.00=" + base + "/ws/" + s + ".asmx");
  t.insert(t.end(), {"[CTeOS_SP_H]", "Usar=CTe_SP_H", "[GTVe_SP_H]", "Usar=CTe_SP_H"});
  return t;
}

inline void Configurar(cte::TVAZaCTe& comp, const std::string& pasta, cte::TVersaoCTe versao,
                       const std::string& base) {
  FusoFixo();
  auto& conf = comp.Configuracoes();
  conf.Geral().SetVersaoDF(versao);
  conf.Geral().SetSSLLib(dfe::TSSLLib::libOpenSSL);
  conf.Geral().SetSSLHttpLib(dfe::TSSLHttpLib::httpOpenSSL);
  conf.Geral().SetSSLXmlSignLib(dfe::TSSLXmlSignLib::xsLibXml2);
  conf.Certificados().SetArquivoPFX(dunel::test::PkiFile("empresa.pfx"));
  conf.Certificados().SetSenha(dunel::test::kPkiPassword);
  conf.Arquivos().SetPathSchemas(Schemas());
  conf.Arquivos().SetPathSalvar(pasta + "/log");
  conf.Arquivos().PathCTe = pasta + "/cte";
  conf.Arquivos().SalvarApenasCTeProcessados = true;
  conf.WebServices().SetUF("SP");
  conf.WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  conf.WebServices().TimeZoneConf = pu::GetProcessTimeZone();
  conf.WebServices().Params = TabelaServicos(base);
  conf.WebServices().SetTimeOut(30000);  // generous: a busy machine must not fail a test that is not about time-outs
}

// The answer element inside a SOAP 1.2 envelope, as the authorities send it.
inline std::string Envelope(const std::string& elemento, const std::string& corpo) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" +
         elemento + " xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/x\">" + corpo + "</" + elemento +
         "></soap:Body></soap:Envelope>";
}

inline std::string Ns() { return std::string(cte::kNameSpaceCTe); }

// protCTe of one document.
inline std::string ProtCTe(const std::string& versao, const std::string& chave, int cStat, const std::string& motivo,
                           const std::string& digVal, const std::string& nProt = "135260000012345") {
  return "<protCTe versao=\"" + versao + "\"><infProt Id=\"CTe" + nProt + "\"><tpAmb>2</tpAmb>"
         "<verAplic>SP-CTe-2026</verAplic><chCTe>" + chave + "</chCTe><dhRecbto>2026-12-16T10:31:02-03:00</dhRecbto>"
         "<nProt>" + nProt + "</nProt><digVal>" + digVal + "</digVal><cStat>" + std::to_string(cStat) +
         "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protCTe>";
}

// The answer of a synchronous submission: root `raiz` (retCTe, retCTeOS, retGTVe).
inline std::string RetSincrono(const std::string& raiz, int cStat, const std::string& motivo,
                               const std::string& prot = "") {
  return "<" + raiz + " versao=\"4.00\" xmlns=\"" + Ns() + "\"><tpAmb>2</tpAmb><cUF>35</cUF>"
         "<verAplic>SP-CTe-2026</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo +
         "</xMotivo>" + prot + "</" + raiz + ">";
}

inline std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
  auto i = s.find(a);
  if (i == std::string::npos) return {};
  i += a.size();
  auto f = s.find(b, i);
  return f == std::string::npos ? std::string() : s.substr(i, f - i);
}

// xmllint against an official schema; its messages in `saida`.
inline bool ValidarXSD(const std::string& xml, const std::string& xsd, std::string& saida) {
  TempDir dir;
  const std::string arq = dir.Write("doc.xml", xml);
  return dunel::test::RunCommand("xmllint --noout --nonet --schema " + dunel::test::ShellQuote(Schemas() + "/" + xsd) +
                                     " " + dunel::test::ShellQuote(arq),
                                 &saida) == 0;
}

// xmlsec1 with the test CA over the signature of `elemento`.
inline bool VerificarAssinatura(const std::string& xml, const std::string& elemento, std::string& saida) {
  TempDir dir;
  const std::string arq = dir.Write("doc.xml", xml);
  return dunel::test::RunCommand("xmlsec1 --verify --trusted-pem " +
                                     dunel::test::ShellQuote(dunel::test::PkiFile("ca.pem")) + " --id-attr:Id " +
                                     Ns() + ":" + elemento + " " + dunel::test::ShellQuote(arq),
                                 &saida) == 0;
}

}  // namespace cte_ws_test

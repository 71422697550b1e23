/*
 * Supplies the steps of a web service call that asks a state's taxpayer registry about one IE,
 * CNPJ or CPF. DefinirURL looks up the address and possibly the service name and action,
 * DefinirServicoEAction fills what is still blank, and the envelope then uses the service name as
 * its namespace, so these must run in that order. Layouts other than 2.00 use another body element
 * and an extra wrapper, except for MT. TratarResposta parses the answer into FRetConsCad and
 * copies the main fields out.
 */
#include "cte/ws/cadastro.h"

#include "dfe/util.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;

namespace {

constexpr const char* kCRLF = "\r\n";

// The namespaces of the registry service, which belongs to the NF-e layout.
std::string ServicoCadastro(const char* nome) { return std::string(dfe::kNameSpaceNFe) + "/wsdl/" + nome; }

}  // namespace

// ---- Registry query -----------------------------------------------------------------------------

TCTeConsultaCadastro::TCTeConsultaCadastro(TVAZaCTe& AOwner) : TCTeWebService(AOwner) { Clear(); }

// An empty value clears only this number: with a CPF set, SetCNPJ("") leaves the CPF in place. The
// same holds for the two setters below.
void TCTeConsultaCadastro::SetCNPJ(const std::string& AValue) {
  if (!AValue.empty()) {
    FIE.clear();
    FCPF.clear();
  }
  FCNPJ = AValue;
}

void TCTeConsultaCadastro::SetCPF(const std::string& AValue) {
  if (!AValue.empty()) {
    FIE.clear();
    FCNPJ.clear();
  }
  FCPF = AValue;
}

void TCTeConsultaCadastro::SetIE(const std::string& AValue) {
  if (!AValue.empty()) {
    FCNPJ.clear();
    FCPF.clear();
  }
  FIE = AValue;
}

// Leaves UF and the three numbers alone, so an object that is cleared and used again asks about
// the same taxpayer unless they are set anew.
void TCTeConsultaCadastro::Clear() {
  TCTeWebService::Clear();
  FPStatus = TStatusVAZaCTe::stCTeCadastro;
  FPLayout = TLayOutCTe::LayCTeCadastro;
  FPArqEnv = "ped-cad";
  FPArqResp = "cad";
  versao.clear();
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  DhCons = {};
  cUF = FPConfiguracoesCTe.WebServices().UFCodigo();
  // Replaces the result object: a reference obtained earlier from RetConsCad() is dangling after
  // this.
  FRetConsCad = std::make_unique<dfe::TRetConsCad>();
}

void TCTeConsultaCadastro::InicializarServico() {
  TCTeWebService::InicializarServico();
  // Saved before the change below so that FinalizarServico can put it back; otherwise the altered
  // name would remain after this call.
  FOldBodyElement = FPBodyElement;
  if (FPConfiguracoesCTe.Geral().VersaoDF() != TVersaoCTe::ve200 && pu::UpperCase(UF) != "MT")
    FPBodyElement = "consultaCadastro";
}

void TCTeConsultaCadastro::FinalizarServico() {
  TCTeWebService::FinalizarServico();
  // An empty saved name means there is nothing to restore, and the current element is kept.
  if (!FOldBodyElement.empty()) FPBodyElement = FOldBodyElement;
}

void TCTeConsultaCadastro::DefinirURL() {
  AplicarRegraCabecalho();
  FPVersaoServico.clear();
  FPURL.clear();
  // The configured state is written into the public field and stays there, so a later change of
  // configuration has no effect until UF is changed or emptied.
  if (UF.empty()) UF = FPConfiguracoesCTe.WebServices().UF();
  double versao = VersaoCTeToDbl(FPConfiguracoesCTe.Geral().VersaoDF());
  // Emptied before the lookup because DefinirServicoEAction treats text in these two as a result
  // of it; leftovers from an earlier call would be taken for the new state's names.
  FPServico.clear();
  FPSoapAction.clear();
  Componente().dfe::ZEVIrAZa::LerServicoDeParams(Componente().GetNomeModeloDFe(), UF,
                                                 FPConfiguracoesCTe.WebServices().Ambiente(),
                                                 LayOutToServico(FPLayout), versao, FPURL, FPServico, FPSoapAction);
  FPVersaoServico = pu::FormatDecimal(versao, 2);
}

void TCTeConsultaCadastro::DefinirServicoEAction() {
  if (FPConfiguracoesCTe.Geral().VersaoDF() != TVersaoCTe::ve200) {
    // The names found by DefinirURL win, and the fixed ones only fill gaps. The action is derived
    // from the service, so the service has to be settled first.
    if (FPServico.empty()) FPServico = ServicoCadastro("CadConsultaCadastro4");
    if (FPSoapAction.empty()) FPSoapAction = FPServico + "/consultaCadastro";
  } else {
    // For layout 2.00 the names are set without looking at what the lookup returned.
    FPServico = ServicoCadastro("CadConsultaCadastro2");
    FPSoapAction = FPServico;
  }
}

// All three numbers are handed over, but the setters leave at most one filled. FPVersaoServico
// comes from DefinirURL, which must have run.
void TCTeConsultaCadastro::DefinirDadosMsg() {
  dfe::TConsCad cons;
  cons.UF = UF;
  cons.IE = FIE;
  cons.CNPJ = FCNPJ;
  cons.CPF = FCPF;
  cons.Versao = FPVersaoServico;
  FPDadosMsg = cons.GerarXML();
  if (FPConfiguracoesCTe.Geral().VersaoDF() != TVersaoCTe::ve200 && pu::UpperCase(UF) != "MT")
    FPDadosMsg = "<nfeDadosMsg>" + FPDadosMsg + "</nfeDadosMsg>";
}

// Uses the UF that is asked about and not cUF, since TratarResposta overwrites cUF with the value
// from the answer.
std::string TCTeConsultaCadastro::GerarUFSoap() { return "<cUF>" + std::to_string(dfe::UFtoCUF(UF)) + "</cUF>"; }

void TCTeConsultaCadastro::DefinirEnvelopeSoap() {
  // The request may already sit in its nfeDadosMsg: the envelope gives that
  // one element the service's namespace instead of wrapping it twice.
  std::string corpo = FPDadosMsg;
  const std::string abre = "<nfeDadosMsg>", fecha = "</nfeDadosMsg>";
  // Both ends must match before anything is cut: <nfeDadosMsg>X</nfeDadosMsg> becomes X, while a
  // bare request passes through untouched.
  if (pu::StartsStr(abre, corpo) && pu::EndsStr(fecha, corpo))
    corpo = corpo.substr(abre.size(), corpo.size() - abre.size() - fecha.size());
  FPEnvelopeSoap = std::string(pu::kDeclaracaoUTF8) +
                   "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                   "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeDadosMsg xmlns=\"" +
                   FPServico + "\">" + corpo + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
}

bool TCTeConsultaCadastro::TratarResposta() {
  // The result element has different names, so they are tried in turn and the first with content
  // is kept. If none has any, FPRetWS is empty when VerificarSemResposta runs.
  for (const char* elemento : {"consultaCadastro2Result", "nfeResultMsg", "consultaCadastro4Result"}) {
    FPRetWS = ConteudoResposta(elemento);
    if (!FPRetWS.empty()) break;
  }
  VerificarSemResposta();
  auto& ret = *FRetConsCad;
  ret.XmlRetorno = FPRetWS;
  ret.LerXML();
  versao = ret.versao;
  verAplic = ret.verAplic;
  cStat = ret.cStat;
  xMotivo = ret.xMotivo;
  DhCons = ret.dhCons;
  cUF = ret.cUF;
  FPMsg = xMotivo;
  // Other statuses return false, yet the fields and FPMsg are already filled, so the caller can
  // still show the reason.
  return cStat == 111 || cStat == 112;
}

// Reports the values copied from the answer, so before TratarResposta it shows the state left by
// Clear.
std::string TCTeConsultaCadastro::GerarMsgLog() {
  return "Versão Layout: " + versao + " " + kCRLF + "Versão Aplicativo: " + verAplic + " " + kCRLF +
         "Status Código: " + std::to_string(cStat) + " " + kCRLF + "Status Descrição: " + xMotivo + " " + kCRLF +
         "UF: " + dfe::CUFtoUF(cUF) + " " + kCRLF + "Consulta: " + DataHoraLogCTe(DhCons) + " " + kCRLF;
}

}  // namespace cte

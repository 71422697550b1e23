/*
 * Asks the authority which manifests of one CNPJ or CPF are still open and turns the answer into
 * plain fields and a list. Clear must run first, since it makes the list and the reader object and
 * loads the environment and state from the configuration. The request is then built from CNPJCPF,
 * and TratarResposta parses the returned text, copies its header and adds the found items to the
 * list. CNPJCPF itself outlives Clear, so it may be set before or after it.
 */
#include "mdfe/ws/nao_encerrados.h"

#include "dfe/util.h"
#include "dfe/ws/servicos_comuns.h"
#include "dfe/ssl/facade.h"
#include "dfe/xml/filters.h"
#include "mdfe/manifestos.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;

namespace {

constexpr const char* kCRLF = "\r\n";

}  // namespace

// ---- Not-closed query ------------------------------------------------------------------------------------

void TMDFeConsultaMDFeNaoEnc::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeConsulta;
  FPLayout = TLayOutMDFe::LayMDFeConsNaoEnc;
  FPArqEnv = "ped-cons";
  FPArqResp = "cons";
  versao.clear();
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  tpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  cUF = ConfiguracoesMDFe().WebServices().UFCodigo();
  FInfMDFe = std::make_unique<TRetInfMDFeCollection>();
  FRetorno = std::make_unique<TRetConsMDFeNaoEnc>();
}

void TMDFeConsultaMDFeNaoEnc::DefinirURL() {
  // The layout is put back before the base method runs, so the address does not depend on what
  // FPLayout held since Clear.
  FPLayout = TLayOutMDFe::LayMDFeConsNaoEnc;
  TMDFeWebService::DefinirURL();
}

void TMDFeConsultaMDFeNaoEnc::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "MDFeConsNaoEnc";
  FPSoapAction = FPServico + "/mdfeConsNaoEnc";
}

void TMDFeConsultaMDFeNaoEnc::DefinirDadosMsg() {
  TConsMDFeNaoEnc cons;
  cons.tpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  // Punctuation typed by the user is dropped here: "12.345.678/0001-95" goes out as
  // "12345678000195".
  cons.CNPJCPF = pu::OnlyNumber(CNPJCPF);
  cons.Versao = FPVersaoServico;
  // The common options come first, because the accent setting that follows must have the last word
  // over them.
  AjustarOpcoes(cons.Gerador.Opcoes);
  // The service text carries its accented letter.
  cons.Gerador.Opcoes.RetirarAcentos = false;
  cons.GerarXML();
  FPDadosMsg = cons.Gerador.ArquivoFormatoXML;
}

bool TMDFeConsultaMDFeNaoEnc::TratarResposta() {
  FPRetWS = ConteudoResposta("mdfeConsNaoEncResult");
  // A new reader for each answer keeps fields of an earlier one from showing through when the new
  // text lacks them.
  FRetorno = std::make_unique<TRetConsMDFeNaoEnc>();
  FRetorno->Leitor.Arquivo = FPRetWS;
  FRetorno->LerXml();
  const auto& r = *FRetorno;
  versao = r.versao;
  tpAmb = r.tpAmb;
  verAplic = r.verAplic;
  cStat = r.cStat;
  xMotivo = r.xMotivo;
  cUF = r.cUF;
  FPMsg = xMotivo;
  // The items go into the list made by Clear, which is not emptied here.
  for (const auto& item : r.InfMDFe) FInfMDFe->New(item);
  // Two status codes count as success. With another one the result is false, but the fields and
  // FPMsg are already filled, so the caller can still report the reason.
  return cStat == 111 || cStat == 112;
}

std::string TMDFeConsultaMDFeNaoEnc::GerarMsgLog() {
  return "Versão Layout: " + versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(tpAmb) + " " + kCRLF +
         "Versão Aplicativo: " + verAplic + " " + kCRLF + "Status Código: " + std::to_string(cStat) + " " + kCRLF +
         "Status Descrição: " + xMotivo + " " + kCRLF + "UF: " + dfe::CUFtoUF(cUF) + " " + kCRLF;
}

// The exception is ignored: its details do not reach this fixed text.
std::string TMDFeConsultaMDFeNaoEnc::GerarMsgErro(const std::exception& /*E*/) {
  return std::string("WebService Consulta MDF-e nao Encerradas:") + kCRLF + "- Inativo ou Inoperante tente novamente.";
}

}  // namespace mdfe

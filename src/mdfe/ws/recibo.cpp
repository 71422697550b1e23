/*
 * Follows a reception receipt to its result, in two ways that send the same kind of request.
 * TMDFeRetRecepcao repeats the query while the batch is in processing, then spreads the protocols
 * over the loaded manifests and sums up which were confirmed. TMDFeRecibo asks once and leaves the
 * manifests untouched, using them just to find the version and address. The two TratarResposta
 * methods return true for different things: "ask again" in the first, "batch processed" in the
 * second.
 */
#include "mdfe/ws/recibo.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "dfe/util.h"
#include "mdfe/manifestos.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;

namespace {

constexpr const char* kCRLF = "\r\n";

void DormirDeVerdade(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string NamespaceMDFe() { return std::string("xmlns=\"") + kNameSpaceMDFe + "\""; }

}  // namespace

// ---- Receipt polling ------------------------------------------------------------------------------

TMDFeRetRecepcao::TMDFeRetRecepcao(TVAZaMDFe& AOwner, TManifestos& AManifestos)
    : TMDFeWebService(AOwner), FManifestos(AManifestos) {
  // Executar calls this without testing it, and an empty std::function throws, so a replacement
  // must be callable.
  Dormir = DormirDeVerdade;
}

std::string TMDFeRetRecepcao::Recibo() const { return pu::Trim(FRecibo); }

// FRecibo is not cleared, so the receipt to ask for survives. This also changes the loaded
// manifests, not just this object.
void TMDFeRetRecepcao::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeRetRecepcao;
  FPLayout = TLayOutMDFe::LayMDFeRetRecepcao;
  FPArqEnv = "ped-rec";
  FPArqResp = "pro-rec";
  versao.clear();
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  cMsg = 0;
  xMsg.clear();
  Protocolo.clear();
  ChaveMDFe.clear();
  TpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  cUF = ConfiguracoesMDFe().WebServices().UFCodigo();
  // The manifests the previous answer had matched lose what it gave them.
  if (FMDFeRetorno) {
    // This must run before FMDFeRetorno is replaced below, since the old answer is the record of
    // which manifests to reset. On the first Clear there is no answer yet and the step is skipped.
    for (const auto& prot : FMDFeRetorno->ProtDFe) {
      const std::string chave = pu::OnlyNumber(prot.chDFe);
      for (int i = 0; i < FManifestos.Count(); ++i) {
        auto& m = FManifestos.Items(i);
        if (m.NumID() != chave) continue;
        auto& p = m.MDFe().procMDFe;
        p.verAplic.clear();
        p.chMDFe.clear();
        p.nProt.clear();
        p.digVal.clear();
        p.xMotivo.clear();
        p.dhRecbto = {};
        p.cStat = 0;
      }
    }
  }
  FMDFeRetorno = std::make_unique<dfe::TRetConsReciDFe>("MDFe");
}

void TMDFeRetRecepcao::InicializarServico() {
  FVersaoDF = VersaoDoManifesto(FManifestos);
  TMDFeWebService::InicializarServico();
}

void TMDFeRetRecepcao::DefinirURL() {
  DefinirURLPeloManifesto(FManifestos, TLayOutMDFe::LayMDFeRetRecepcao, FVersaoDF, cUF, TpAmb);
}

void TMDFeRetRecepcao::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "MDFeRetRecepcao";
  FPSoapAction = FPServico + "/mdfeRetRecepcao";
}

void TMDFeRetRecepcao::DefinirDadosMsg() {
  dfe::TConsReciDFe cons(FPVersaoServico, NamespaceMDFe(), "MDFe");
  // Taken from the configuration and not from TpAmb, which TWebServices may have filled from a
  // reception's answer.
  cons.tpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  cons.nRec = Recibo();
  AjustarOpcoes(cons.Gerador.Opcoes);
  cons.GerarXML();
  FPDadosMsg = cons.Gerador.ArquivoFormatoXML;
}

bool TMDFeRetRecepcao::TratarResposta() {
  FPRetWS = ConteudoResposta("mdfeRetRecepcaoResult");
  auto& r = *FMDFeRetorno;
  r.Leitor.Arquivo = FPRetWS;
  r.LerXML();
  CopiarCabecalho(r);
  FPMsg = xMotivo;
  // True means "still in processing, ask again", not success; Executar relies on this to keep its
  // loop going.
  return cStat == 105;
}

// Runs the base call once per query and judges the batch after the last one. Status 104 leads to
// TratarRespostaFinal; any other, including a batch still at 105 when the attempts run out, gives
// false.
bool TMDFeRetRecepcao::Executar() {
  FPMDFe.SetStatus(TStatusVAZaMDFe::stMDFeRetRecepcao);
  // The destructor puts the component back to idle on every way out, including an exception from a
  // query or from the digest check.
  struct Ocioso {
    TVAZaMDFe& c;
    ~Ocioso() { c.SetStatus(TStatusVAZaMDFe::stMDFeIdle); }
  } ocioso{FPMDFe};

  auto& ws = ConfiguracoesMDFe().WebServices();
  Dormir(ws.AguardarConsultaRet);
  // The pause has a floor of one second: a setting of 200 becomes 1000, while 3000 stays.
  const uint32_t intervalo = std::max<uint32_t>(ws.IntervaloTentativas(), 1000);
  bool emProcessamento = TMDFeWebService::Executar();
  // Tentativas counts the repeats, not the first query: with 5, up to 6 queries are sent.
  for (int repeticoes = 0; emProcessamento && repeticoes < ws.Tentativas(); ++repeticoes) {
    Dormir(intervalo);
    emProcessamento = TMDFeWebService::Executar();
  }
  return cStat == 104 ? TratarRespostaFinal() : false;
}

// Gives each protocol to the manifest with the same key, then looks at the whole list. The result
// is true when at least one manifest is confirmed, even if others were refused.
bool TMDFeRetRecepcao::TratarRespostaFinal() {
  auto& r = *FMDFeRetorno;
  if (r.ProtDFe.Count() > 0) {
    xMotivo = r.ProtDFe.Items(0).xMotivo;
    FPMsg = xMotivo;
  }
  for (const auto& prot : r.ProtDFe) {
    const std::string chave = pu::OnlyNumber(prot.chDFe);
    for (int i = 0; i < FManifestos.Count(); ++i) {
      auto& m = FManifestos.Items(i);
      if (m.NumID() != chave) continue;
      // An exception here stops the loop, and protocols handled earlier in it stay attached to
      // their manifests.
      if (ConfiguracoesMDFe().Geral().ValidarDigest && !prot.digVal.empty() &&
          prot.digVal != m.MDFe().signature.DigestValue)
        throw EVAZaMDFeException("DigestValue do documento " + m.NumID() + " não confere.");
      TProcMDFe dados;
      dados.tpAmb = prot.tpAmb;
      dados.verAplic = prot.verAplic;
      dados.chMDFe = prot.chDFe;
      dados.dhRecbto = prot.dhRecbto;
      dados.nProt = prot.nProt;
      dados.digVal = prot.digVal;
      dados.cStat = prot.cStat;
      dados.xMotivo = prot.xMotivo;
      // Status 100 alone gets the protocol attached and saved. For other statuses the data is just
      // noted on the manifest, so that the summary below and the caller can see why it was
      // refused.
      if (prot.cStat == 100) {
        AnexarProtocoloEGravar(m, dados, prot.XMLprotDFe, FPVersaoServico);
      } else {
        auto& p = m.MDFe().procMDFe;
        p.tpAmb = dados.tpAmb;
        p.verAplic = dados.verAplic;
        p.chMDFe = dados.chMDFe;
        p.dhRecbto = dados.dhRecbto;
        p.nProt = dados.nProt;
        p.digVal = dados.digVal;
        p.cStat = dados.cStat;
        p.xMotivo = dados.xMotivo;
      }
      break;
    }
  }

  bool algumConfirmado = false;
  std::string naoConfirmados;
  // Goes through the loaded manifests, not the protocols, so one the answer does not mention is
  // reported too. Number 12 with status 204 adds a line starting "12->204-" and ending with its
  // message.
  for (int i = 0; i < FManifestos.Count(); ++i) {
    auto& m = FManifestos.Items(i);
    if (m.Confirmado()) {
      algumConfirmado = true;
    } else {
      naoConfirmados += std::to_string(m.MDFe().Ide.nMDF) + "->" + std::to_string(m.cStat()) + "-" + m.Msg() + kCRLF;
    }
  }
  // Replaces the message of the first protocol, also when some manifests were confirmed and the
  // result is true.
  if (!naoConfirmados.empty()) FPMsg = std::string("Manifesto(s) não confirmado(s):") + kCRLF + naoConfirmados;

  // Here cStat changes from the batch's 104 to the first manifest's status, for instance 100.
  // Executar has tested for 104 by now; after it returns, read the batch status from
  // MDFeRetorno().
  if (r.ProtDFe.Count() > 0) {
    const auto& primeiro = r.ProtDFe.Items(0);
    ChaveMDFe = primeiro.chDFe;
    Protocolo = primeiro.nProt;
    cStat = primeiro.cStat;
  }
  return algumConfirmado;
}

std::string TMDFeRetRecepcao::GerarMsgLog() {
  const auto& r = *FMDFeRetorno;
  return "Versão Layout: " + r.versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(r.tpAmb) + " " + kCRLF +
         "Versão Aplicativo: " + r.verAplic + " " + kCRLF + "Recibo: " + r.nRec + " " + kCRLF +
         "Status Código: " + std::to_string(r.cStat) + " " + kCRLF + "Status Descrição: " + r.xMotivo + " " + kCRLF +
         "UF: " + dfe::CUFtoUF(r.cUF) + " " + kCRLF + "cMsg: " + std::to_string(r.cMsg) + " " + kCRLF +
         "xMsg: " + r.xMsg + " " + kCRLF;
}

// The receipt comes from the authority: only safe characters reach a file name.
std::string TMDFeRetRecepcao::GerarPrefixoArquivo() { return pu::SafeFileName(Recibo()); }

// ---- Receipt query --------------------------------------------------------------------------------

TMDFeRecibo::TMDFeRecibo(TVAZaMDFe& AOwner, TManifestos& AManifestos)
    : TMDFeWebService(AOwner), FManifestos(AManifestos) {}

// Unlike the polling class, this leaves the manifests alone. Recibo keeps its value as well.
void TMDFeRecibo::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeRecibo;
  FPLayout = TLayOutMDFe::LayMDFeRetRecepcao;
  FPArqEnv = "ped-rec";
  FPArqResp = "pro-rec";
  versao.clear();
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  xMsg.clear();
  cMsg = 0;
  TpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  cUF = ConfiguracoesMDFe().WebServices().UFCodigo();
  FMDFeRetorno = std::make_unique<dfe::TRetConsReciDFe>("MDFe");
}

void TMDFeRecibo::InicializarServico() {
  FVersaoDF = VersaoDoManifesto(FManifestos);
  TMDFeWebService::InicializarServico();
}

void TMDFeRecibo::DefinirURL() {
  DefinirURLPeloManifesto(FManifestos, TLayOutMDFe::LayMDFeRetRecepcao, FVersaoDF, cUF, TpAmb);
}

void TMDFeRecibo::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "MDFeRetRecepcao";
  FPSoapAction = FPServico + "/mdfeRetRecepcao";
}

void TMDFeRecibo::DefinirDadosMsg() {
  dfe::TConsReciDFe cons(FPVersaoServico, NamespaceMDFe(), "MDFe");
  // Uses the field, so a caller can choose another environment after Clear; the polling class
  // reads the configuration instead.
  cons.tpAmb = TpAmb;
  // Sent exactly as given, without the trimming that TMDFeRetRecepcao::Recibo applies.
  cons.nRec = Recibo;
  AjustarOpcoes(cons.Gerador.Opcoes);
  cons.GerarXML();
  FPDadosMsg = cons.Gerador.ArquivoFormatoXML;
}

bool TMDFeRecibo::TratarResposta() {
  FPRetWS = ConteudoResposta("mdfeRetRecepcaoResult");
  auto& r = *FMDFeRetorno;
  r.Leitor.Arquivo = FPRetWS;
  r.LerXML();
  CopiarCabecalho(r);
  FPMsg = xMotivo;
  // True once the batch is processed. That says nothing about whether its manifests were accepted:
  // their protocols are in MDFeRetorno().
  return cStat == 104;
}

std::string TMDFeRecibo::GerarMsgLog() {
  const auto& r = *FMDFeRetorno;
  return "Versão Layout: " + r.versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(r.tpAmb) + " " + kCRLF +
         "Versão Aplicativo: " + r.verAplic + " " + kCRLF + "Recibo: " + r.nRec + " " + kCRLF +
         "Status Código: " + std::to_string(r.cStat) + " " + kCRLF + "Status Descrição: " + r.xMotivo + " " + kCRLF +
         "UF: " + dfe::CUFtoUF(r.cUF) + " " + kCRLF;
}

}  // namespace mdfe

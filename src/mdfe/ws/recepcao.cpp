/*
 * Sends one signed MDF-e, compressed and in Base64, and stores the authority's protocol on the
 * loaded manifest it belongs to. InicializarServico settles the synchronous mode and the manifest
 * version that DefinirURL needs, then DefinirDadosMsg cuts out and packs the signed XML.
 * TratarResposta copies the answer to the public fields before judging it, so a refusal can be
 * explained too. The manifests are shared with the owner and are changed in place.
 */
#include "mdfe/ws/recepcao.h"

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

// ---- Reception -----------------------------------------------------------------------------------------

TMDFeRecepcao::TMDFeRecepcao(TVAZaMDFe& AOwner, TManifestos& AManifestos)
    : TMDFeWebService(AOwner), FManifestos(AManifestos) {}

std::string TMDFeRecepcao::Lote() const { return pu::Trim(FLote); }
std::string TMDFeRecepcao::Recibo() const { return pu::Trim(FRecibo); }

// FLote is left alone, so a batch number set earlier survives. TratarResposta overwrites TpAmb and
// cUF with the answer's values, and this brings the configured ones back before another send.
void TMDFeRecepcao::Clear() {
  TMDFeWebService::Clear();
  FPStatus = TStatusVAZaMDFe::stMDFeRecepcao;
  FPLayout = TLayOutMDFe::LayMDFeRecepcao;
  FPArqEnv = "env-lot";
  FPArqResp = "rec";
  versao.clear();
  verAplic.clear();
  cStat = 0;
  xMotivo.clear();
  dhRecbto = {};
  TMed = 0;
  FRecibo.clear();
  Protocolo.clear();
  TpAmb = ConfiguracoesMDFe().WebServices().Ambiente();
  cUF = ConfiguracoesMDFe().WebServices().UFCodigo();
  FRetorno = std::make_unique<TRetConsSitMDFe>();
}

void TMDFeRecepcao::InicializarServico() {
  // Replaces whatever the caller chose; TWebServices::Envia reads the flag again after the call.
  Sincrono = true;
  FVersaoDF = VersaoDoManifesto(FManifestos);
  TMDFeWebService::InicializarServico();
}

void TMDFeRecepcao::DefinirURL() {
  DefinirURLPeloManifesto(FManifestos, TLayOutMDFe::LayMDFeRecepcaoSinc, FVersaoDF, cUF, TpAmb);
}

void TMDFeRecepcao::DefinirServicoEAction() {
  FPServico = GetUrlWsd() + "MDFeRecepcaoSinc";
  FPSoapAction = FPServico + "/mdfeRecepcao";
}

void TMDFeRecepcao::DefinirDadosMsg() {
  // Just Items(0) is sent below, so a second manifest would be left out silently without this
  // check.
  if (FManifestos.Count() > 1)
    GerarException("ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: " +
                   std::to_string(FManifestos.Count()));
  std::string xml = FManifestos.Count() > 0 ? FManifestos.Items(0).XMLAssinado() : std::string();
  // Keeps the text from "<MDFe" through "</MDFe>", dropping an XML declaration or wrapper around
  // it. In "..<MDFe>x</MDFe>" ini is 2 and fim is 9, so substr(7, 2) gives ">x" and the result is
  // "<MDFe>x</MDFe>". Testing fim > ini keeps the unsigned length from wrapping round.
  auto ini = xml.find("<MDFe");
  auto fim = xml.find("</MDFe>");
  MsgUnZip = ini != std::string::npos && fim != std::string::npos && fim > ini
                 ? "<MDFe" + xml.substr(ini + 5, fim - ini - 5) + "</MDFe>"
                 : std::string();
  // The signed bytes go out as they were signed: any re-encoding here would
  // change text under the signature.
  FPDadosMsg = pu::EncodeBase64(pu::GZipCompress(MsgUnZip));
  // The limit applies to the Base64 text, not to the XML: 1048576 characters pass, which is 786432
  // compressed bytes, and one more is refused.
  if (FPDadosMsg.size() > 1048576)
    GerarException("Tamanho do XML de Dados superior a 1024 Kbytes. Tamanho atual: " +
                   std::to_string(FPDadosMsg.size() / 1024) + " Kbytes");
  FRecibo.clear();
}

bool TMDFeRecepcao::TratarResposta() {
  FPRetWS = ConteudoResposta("mdfeRecepcaoLoteResult");
  // The result element may come under either of two names; the second is tried when the first
  // yields nothing.
  if (FPRetWS.empty()) FPRetWS = ConteudoResposta("mdfeRecepcaoResult");
  std::string texto = FPRetWS;
  // The reader class is the one for retConsSitMDFe, so the root is renamed to suit it. Text
  // already using that name does not contain "retmdfe" and stays as it is.
  if (pu::LowerCase(texto).find("retmdfe") != std::string::npos)
    texto = pu::ReplaceAll(texto, "retMDFe", "retConsSitMDFe", true);
  FRetorno->Leitor.Arquivo = texto;
  FRetorno->LerXml();
  const auto& r = *FRetorno;
  const auto& prot = r.protMDFe;
  versao = r.versao;
  TpAmb = r.tpAmb;
  verAplic = r.verAplic;
  cUF = r.cUF;
  dhRecbto = prot.dhRecbto;
  // The manifest's own status wins over the outer one when there is a protocol: outer 100 with a
  // protocol status of 0 leaves 100, while a protocol status above 0 replaces it.
  cStat = prot.cStat > 0 ? prot.cStat : r.cStat;
  xMotivo = !prot.xMotivo.empty() ? prot.xMotivo : r.xMotivo;
  FPMsg = xMotivo;

  // Both levels must agree before a manifest is touched. On false the fields above are filled, but
  // Protocolo and the manifests are unchanged.
  if (!(r.cStat == 100 && TVAZaMDFe::cStatProcessado(prot.cStat))) return false;

  Protocolo = prot.nProt;
  dhRecbto = prot.dhRecbto;
  const std::string chave = pu::OnlyNumber(prot.chMDFe);
  for (int i = 0; i < FManifestos.Count(); ++i) {
    auto& m = FManifestos.Items(i);
    if (m.NumID() != chave) continue;
    // Compared before the protocol is attached, so a mismatch leaves the manifest as it was. An
    // answer without a digest skips the comparison.
    if (ConfiguracoesMDFe().Geral().ValidarDigest && !prot.digVal.empty() &&
        prot.digVal != m.MDFe().signature.DigestValue)
      throw EVAZaMDFeException("DigestValue do documento " + m.NumID() + " não confere.");
    TProcMDFe dados;
    dados.tpAmb = r.tpAmb;
    dados.verAplic = r.verAplic;
    dados.chMDFe = prot.chMDFe;
    dados.dhRecbto = prot.dhRecbto;
    dados.nProt = prot.nProt;
    dados.digVal = prot.digVal;
    dados.cStat = prot.cStat;
    dados.xMotivo = prot.xMotivo;
    AnexarProtocoloEGravar(m, dados, r.XMLprotMDFe, FPVersaoServico);
    break;
  }
  return true;
}

std::string TMDFeRecepcao::GerarMsgLog() {
  // Reads the parsed answer, not the public fields, so the logged status is the outer one and can
  // differ from cStat.
  const auto& r = *FRetorno;
  return "Versão Layout: " + r.versao + " " + kCRLF + "Ambiente: " + dfe::TpAmbToStr(r.tpAmb) + " " + kCRLF +
         "Versão Aplicativo: " + r.verAplic + " " + kCRLF + "Status Código: " + std::to_string(r.cStat) + " " +
         kCRLF + "Status Descrição: " + r.xMotivo + " " + kCRLF + "UF: " + dfe::CUFtoUF(r.cUF) + " " + kCRLF +
         "dhRecbto: " + DataHoraBr(r.protMDFe.dhRecbto) + " " + kCRLF + "chMDFe: " + r.chMDFe + " " + kCRLF;
}

// Besides returning the prefix, this replaces the response suffix "rec" set by Clear.
std::string TMDFeRecepcao::GerarPrefixoArquivo() {
  // The receipt comes from the authority: only safe characters reach a file name.
  if (!Recibo().empty()) {
    FPArqResp = "pro-rec";
    return pu::SafeFileName(Recibo());
  }
  FPArqResp = "pro-lot";
  return pu::SafeFileName(Lote());
}

}  // namespace mdfe

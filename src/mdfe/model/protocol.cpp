/*
 * Joins a signed manifest and its authorisation protocol into one mdfeProc text. GerarXML works
 * from XML_MDFe and XML_Prot; when both are empty, LerDeArquivos first derives them from the path
 * fields. The protocol then comes from a receipt answer, from a situation answer or, when neither
 * path is given, from the object's own fields. Problems met on the way become alerts in Gerador,
 * and a single alert keeps the document from being built.
 */
#include "mdfe/model/protocol.h"

#include "dfe/xml/reader.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;

namespace {

constexpr std::string_view kArquivoNaoEncontrado = "Arquivo não encontrado";

// "<tag>" + the text between that tag's opening and closing in `fonte` + "</tag>".
std::string Copiar(std::string_view tag, const std::string& fonte) {
  std::string t(tag);
  // The text is copied without escaping because it is cut out of XML and already carries its
  // escapes; escaping it here would double them.
  return "<" + t + ">" + pu::RetornarConteudoEntre(fonte, "<" + t + ">", "</" + t + ">") + "</" + t + ">";
}

std::string Elemento(std::string_view tag, std::string_view valor) {
  std::string t(tag);
  // Texts of the authority may carry "&" or "<"; unescaped they would break the document.
  return "<" + t + ">" + pu::EscapeXml(valor) + "</" + t + ">";
}

}  // namespace

std::string TProcMDFe::ProtocoloDosCampos(std::string_view versao, const pu::TTimeZoneConf& fuso) const {
  std::string s = "<protMDFe versao=\"" + pu::EscapeXml(versao) + "\">";
  // Without an identifier the attribute is left out altogether rather than written empty.
  s += Id.empty() ? "<infProt>" : "<infProt Id=\"" + pu::EscapeXml(Id) + "\">";
  s += Elemento("tpAmb", dfe::TpAmbToStr(tpAmb));
  s += Elemento("verAplic", verAplic);
  s += Elemento("chMDFe", chMDFe);
  // The layout wants the receipt time with its zone; the state is the key's.
  std::string uf = chMDFe.size() >= 2 ? dfe::CUFtoUF(pu::StrToIntDef(chMDFe.substr(0, 2), 0)) : std::string();
  s += Elemento("dhRecbto", pu::DateTimeTodhUTC(fuso, dhRecbto, uf));
  s += Elemento("nProt", nProt);
  s += Elemento("digVal", digVal);
  s += Elemento("cStat", std::to_string(cStat));
  s += Elemento("xMotivo", xMotivo);
  s += "</infProt>";
  // Either a code or a text is enough for the block, and then both elements are written: a text
  // with cMsg 0 gives a cMsg element holding 0.
  if (cMsg > 0 || !xMsg.empty()) {
    s += "<infFisco>";
    s += Elemento("cMsg", std::to_string(cMsg));
    s += Elemento("xMsg", xMsg);
    s += "</infFisco>";
  }
  s += "</protMDFe>";
  return s;
}

// Sets chMDFe, XML_MDFe and XML_Prot anew, even when a file is missing; in that case they end up
// empty and an alert says why. Nothing is thrown here for a path that does not exist.
void TProcMDFe::LerDeArquivos() {
  // A caller that fills the fields itself keeps its protocol number.
  const std::string nProtInformado = nProt;
  // The receipt loop below takes a filled nProt as the sign that the wanted protocol was found. A
  // number left from before would make it accept the first group, whichever manifest that belongs
  // to.
  nProt.clear();
  std::string protocolo;

  std::string xmlMDFe;
  if (pu::FileExists(PathMDFe)) {
    xmlMDFe = pu::ReadFileBytes(PathMDFe).value_or(std::string());
  } else {
    Gerador.wAlerta("XR04", "MDFe", "MDFe", kArquivoNaoEncontrado);
  }

  chMDFe.clear();
  // The search text is 8 characters long, so p + 8 is the first character of the key itself. If
  // the closing quote is missing, the rest of the text is taken.
  auto p = xmlMDFe.find("Id=\"MDFe");
  if (p != std::string::npos) {
    p += 8;
    auto fim = xmlMDFe.find('"', p);
    chMDFe = xmlMDFe.substr(p, fim == std::string::npos ? std::string::npos : fim - p);
  }
  if (pu::Trim(chMDFe).empty()) Gerador.wAlerta("XR01", "ID/MDFe", "Numero da chave do MDFe", "Nenhum valor informado");

  bool dosCampos = false;
  const bool temRecibo = !PathRetConsReciMDFe.empty();
  const bool temSituacao = !PathRetConsSitMDFe.empty();
  // With no answer file to read, the fields can stand in for it, but only when the manifest
  // yielded a key.
  if (!temRecibo && !temSituacao) {
    if (!chMDFe.empty())
      dosCampos = true;
    else
      Gerador.wAlerta("XR06", "RECIBO/SITUAÇÃO", "RECIBO/SITUAÇÃO", kArquivoNaoEncontrado);
  }

  if (temRecibo && !temSituacao) {
    if (pu::FileExists(PathRetConsReciMDFe)) {
      dfe::TLeitor leitor;
      leitor.CarregarArquivo(PathRetConsReciMDFe);
      // One receipt can answer for several manifests, so the groups are walked from 1 until an
      // empty one, and the number is taken only from the group whose key equals chMDFe.
      for (int i = 1;; ++i) {
        std::string grupo = leitor.rExtrai(1, "protMDFe", "", i);
        if (grupo.empty()) break;
        if (leitor.rCampo(dfe::TpcnTipoCampo::tcStr, "chMDFe").AsString() == chMDFe)
          nProt = leitor.rCampo(dfe::TpcnTipoCampo::tcStr, "nProt").AsString();
        if (!pu::Trim(nProt).empty()) {
          protocolo = grupo;
          // Each group passed over before the match has raised an alert, and GerarXML builds
          // nothing while the list holds one. A match in the third group, for example, leaves two
          // alerts to drop.
          Gerador.ListaDeAlertas.clear();
          break;
        }
        Gerador.wAlerta("XR01", "PROTOCOLO/MDFe", "Numero do protocolo", "Nenhum valor informado");
      }
    } else {
      Gerador.wAlerta("XR06", "PROTOCOLO", "PROTOCOLO", kArquivoNaoEncontrado);
    }
  }

  if (temSituacao && !temRecibo) {
    if (pu::FileExists(PathRetConsSitMDFe)) {
      std::string sit = pu::ReadFileBytes(PathRetConsSitMDFe).value_or(std::string());
      std::string status = pu::Trim(pu::RetornarConteudoEntre(sit, "<cStat>", "</cStat>"));
      // A cancelled manifest answers with its cancellation protocol.
      std::string parte = status == "101" ? pu::RetornarConteudoEntre(sit, "<infCanc", "</infCanc>")
                                          : pu::RetornarConteudoEntre(sit, "<infProt", "</infProt>");
      // Only dhRecbto and nProt are taken from the part chosen above; the other elements are
      // looked up in the whole answer.
      protocolo = "<protMDFe versao=\"" + pu::EscapeXml(Versao) + "\"><infProt>" + Copiar("tpAmb", sit) +
                  Copiar("verAplic", sit) + Copiar("chMDFe", sit) + Copiar("dhRecbto", parte) +
                  Copiar("nProt", parte) + Copiar("digVal", sit) + Copiar("cStat", sit) + Copiar("xMotivo", sit) +
                  "</infProt>";
      if (!pu::RetornarConteudoEntre(sit, "<cMsg>", "</cMsg>").empty() ||
          !pu::RetornarConteudoEntre(sit, "<xMsg>", "</xMsg>").empty())
        protocolo += "<infFisco>" + Copiar("cMsg", sit) + Copiar("xMsg", sit) + "</infFisco>";
      protocolo += "</protMDFe>";
    } else {
      Gerador.wAlerta("XR06", "SITUAÇÃO", "SITUAÇÃO", kArquivoNaoEncontrado);
    }
  }

  if (dosCampos) {
    // The number was cleared at the start, and ProtocoloDosCampos reads it from the field, so it
    // has to be back before the call.
    nProt = nProtInformado;
    protocolo = ProtocoloDosCampos(Versao, Gerador.Opcoes.FusoHorario());
  }

  XML_MDFe = xmlMDFe;
  XML_Prot = protocolo;
}

bool TProcMDFe::GerarXML() {
  Gerador.ListaDeAlertas.clear();
  if (XML_MDFe.empty() && XML_Prot.empty()) LerDeArquivos();

  // All three conditions matter: a half-filled pair of texts writes nothing, and Gerador's text is
  // not touched.
  if (Gerador.ListaDeAlertas.empty() && !XML_MDFe.empty() && !XML_Prot.empty()) {
    Gerador.ArquivoFormatoXML.clear();
    Gerador.wTexto("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    Gerador.wGrupo("mdfeProc versao=\"" + Versao + "\" xmlns=\"" + kNameSpaceMDFe + "\"");
    std::string documento;
    // Only the MDFe element goes in, so an XML declaration or an outer element around it in the
    // source is left behind. The 7 added to the end is the length of the closing tag, which is
    // kept.
    auto ini = XML_MDFe.find("<MDFe xmlns");
    if (ini != std::string::npos) {
      auto fim = XML_MDFe.find("</MDFe>", ini);
      if (fim != std::string::npos) documento = XML_MDFe.substr(ini, fim + 7 - ini);
    }
    Gerador.wTexto(documento);
    Gerador.wTexto(XML_Prot);
    Gerador.wGrupo("/mdfeProc");
  }
  return Gerador.ListaDeAlertas.empty();
}

}  // namespace mdfe

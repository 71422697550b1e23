/*
 * Joins a signed document and its protocol into one processed envelope. GerarXML first obtains
 * both texts, either from the caller or from files, and then takes one common path that checks
 * that they belong together and writes them. The alert list steers the run: each later stage
 * starts only while it is empty, and any alert left at the end wipes the output. A status answer
 * has no ready protocol element of the wanted form, so MontarProtCTe assembles one from pieces cut
 * out by PreencherTAG.
 */
#include "cte/model/protocol.h"

#include <string>

#include "cte/xml/protcte.h"
#include "dfe/util.h"
#include "dfe/xml/reader.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/exceptions.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;

namespace {

// The prefix is part of the marker, so what follows up to the next quote is the bare key:
// Id="CTe3524..." yields 3524... without the letters.
const std::string kMarcadorChave = "Id=\"CTe";

std::string Entre(std::string_view s, std::string_view ini, std::string_view fim) {
  return pu::RetornarConteudoEntre(s, ini, fim);
}

struct TEnvelope {
  // Points at string literals, which live as long as the program, so the struct can be returned
  // and copied freely.
  const char* nome;
  const char* documento;
};

// The two names must stay a pair: the first is the envelope's root, the second is searched for
// inside the given XML. Model 67 gives cteOSProc around CTeOS; 57 and unknown models take the
// default.
TEnvelope EnvelopeDoModelo(int modelo) {
  switch (modelo) {
    case 64: return {"GTVeProc", "GTVe"};
    case 67: return {"cteOSProc", "CTeOS"};
    default: return {"cteProc", "CTe"};
  }
}

// The protocol element of a status answer: its field parts are the answer's
// own elements, copied as they stand.
struct TPartesProt {
  // versao and Id are bare values that end up in attributes. The others carry their tags already,
  // as in <cStat>100</cStat>, and must not be wrapped again.
  std::string versao, Id, tpAmb, verAplic, chCTe, dhRecbto, nProt, digVal, cStat, xMotivo;
  std::string infFisco;  // the whole group or empty
};

std::string MontarProtCTe(const TPartesProt& p) {
  std::string r = "<protCTe versao=\"" + p.versao + "\">";
  // An answer without an identifier gets a plain infProt, so no empty Id attribute is written.
  r += p.Id.empty() ? "<infProt>" : "<infProt Id=\"" + p.Id + "\">";
  r += p.tpAmb + p.verAplic + p.chCTe + p.dhRecbto + p.nProt + p.digVal + p.cStat + p.xMotivo;
  r += "</infProt>";
  // Goes after the closing infProt as its sibling, not inside it; an empty string adds nothing.
  r += p.infFisco;
  r += "</protCTe>";
  return r;
}

}  // namespace

// The opening tag is matched with its closing bracket, so an element with attributes is not found.
// The tags come back even around empty content.
std::string PreencherTAG(std::string_view TAG, std::string_view Texto) {
  const std::string abre = "<" + std::string(TAG) + ">";
  const std::string fecha = "</" + std::string(TAG) + ">";
  return abre + Entre(Texto, abre, fecha) + fecha;
}

bool TProcCTe::GerarXML() {
  Gerador.ListaDeAlertas.clear();
  Gerador.TagNivel.clear();
  // A failed run must not hand back the envelope of an earlier one.
  Gerador.ArquivoFormatoXML.clear();

  // One text given is enough for text mode: the other is not read from a file, and the check after
  // this block raises the alert for the missing half.
  if (XML_CTe.empty() && XML_prot.empty()) {
    // File mode.
    nProt.clear();
    std::string protocolo;
    bool camposProprios = false;

    std::string xmlCTe;
    if (pu::FileExists(PathCTe)) {
      // The signed document is copied byte for byte.
      auto bytes = pu::ReadFileBytes(PathCTe);
      // A file that exists but cannot be read throws, whereas a missing one only adds an alert and
      // lets the run finish with false.
      if (!bytes) throw pu::EVAZaException("Não foi possível ler o arquivo " + PathCTe);
      xmlCTe = *bytes;
    } else {
      Gerador.wAlerta("XR04", "CTe", "CTe", "Arquivo não encontrado");
    }

    chCTe = Entre(xmlCTe, kMarcadorChave, "\"");
    if (pu::Trim(chCTe).empty())
      Gerador.wAlerta("XR01", "ID/CTe", "Numero da chave do CTe", dfe::kMsgVazio);

    // With no answer file, the protocol comes from this object's own fields, but only if the
    // document gave a key to put into it.
    if (PathRetConsReciCTe.empty() && PathRetConsSitCTe.empty()) {
      if (!chCTe.empty())
        camposProprios = true;
      else
        Gerador.wAlerta("XR06", "RECIBO/SITUAÇÃO", "RECIBO/SITUAÇÃO", "Arquivo não encontrado");
    }

    // Exactly one answer path is expected. With both set, neither branch runs, the protocol stays
    // empty and the later check reports XR06.
    if (!PathRetConsReciCTe.empty() && PathRetConsSitCTe.empty()) {
      if (pu::FileExists(PathRetConsReciCTe)) {
        dfe::TLeitor l;
        l.CarregarArquivo(PathRetConsReciCTe);
        for (int i = 1;; ++i) {
          std::string prot = l.rExtrai(1, "protCTe", "", i);
          if (prot.empty()) break;
          // nProt was emptied above, so it can only be filled by the entry whose key matches. This
          // picks the right protocol out of a batch that answers for several documents.
          if (l.rCampo(dfe::TpcnTipoCampo::tcStr, "chCTe").AsString() == chCTe)
            nProt = l.rCampo(dfe::TpcnTipoCampo::tcStr, "nProt").AsString();
          if (!pu::Trim(nProt).empty()) {
            protocolo = prot;
            // Drops the alerts raised by entries that were passed over: if the third protocol
            // matches, the first two have left one each. An empty document is still caught after
            // the file block.
            Gerador.ListaDeAlertas.clear();
            break;
          }
          Gerador.wAlerta("XR01", "PROTOCOLO/CTe", "Numero do protocolo", dfe::kMsgVazio);
        }
      } else {
        Gerador.wAlerta("XR06", "PROTOCOLO", "PROTOCOLO", "Arquivo não encontrado");
      }
    }

    if (!PathRetConsSitCTe.empty() && PathRetConsReciCTe.empty() && !camposProprios) {
      if (pu::FileExists(PathRetConsSitCTe)) {
        dfe::TLeitor l;
        l.CarregarArquivo(PathRetConsSitCTe);
        const std::string& texto = l.Arquivo;
        std::string status = pu::Trim(Entre(texto, "<cStat>", "</cStat>"));
        std::string corpo;
        // For status 101 the cancellation body is preferred, with infProt as the fallback. Both
        // markers lack the closing bracket so that the attributes stay in corpo, where Id is read
        // next.
        if (status == "101") corpo = Entre(texto, "<infCanc", "</infCanc>");
        if (corpo.empty()) corpo = Entre(texto, "<infProt", "</infProt>");
        TPartesProt p;
        p.versao = Versao;
        p.Id = Entre(corpo, "Id=\"", "\">");
        p.tpAmb = PreencherTAG("tpAmb", corpo);
        p.verAplic = PreencherTAG("verAplic", corpo);
        p.chCTe = PreencherTAG("chCTe", corpo);
        p.dhRecbto = PreencherTAG("dhRecbto", corpo);
        p.nProt = PreencherTAG("nProt", corpo);
        p.digVal = PreencherTAG("digVal", corpo);
        p.cStat = PreencherTAG("cStat", corpo);
        p.xMotivo = PreencherTAG("xMotivo", corpo);
        // The fiscal message follows infProt inside protCTe, so it is looked
        // for in the whole protocol, not only in the body.
        std::string fisco = Entre(texto, "<infFisco>", "</infFisco>");
        if (fisco.empty()) fisco = corpo;
        // The group is built only when cMsg has content; otherwise PreencherTAG would produce an
        // infFisco of empty elements.
        if (!Entre(fisco, "<cMsg>", "</cMsg>").empty())
          p.infFisco = "<infFisco>" + PreencherTAG("cMsg", fisco) + PreencherTAG("xMsg", fisco) + "</infFisco>";
        protocolo = MontarProtCTe(p);
      } else {
        Gerador.wAlerta("XR06", "SITUAÇÃO", "SITUAÇÃO", "Arquivo não encontrado");
      }
    }

    // Runs after chCTe was taken from the document, so the generated protocol names the key that
    // the comparison below expects.
    if (camposProprios)
      protocolo = GerarProtCTeXML(*this, Versao, pu::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", dhRecbto));

    // The texts stay in the object. A second call therefore runs in text mode on them; to read the
    // files again, empty both first.
    XML_CTe = xmlCTe;
    XML_prot = protocolo;
  }

  if (Gerador.ListaDeAlertas.empty()) {
    // Without both halves there is no processed document to give back.
    if (XML_CTe.empty())
      Gerador.wAlerta("XR04", "CTe", "CTe", dfe::kMsgVazio);
    else if (XML_prot.empty())
      Gerador.wAlerta("XR06", "protCTe", "PROTOCOLO", dfe::kMsgVazio);
  }

  if (Gerador.ListaDeAlertas.empty()) {
    chCTe = Entre(XML_CTe, kMarcadorChave, "\"");
    // The model is part of the key itself. If it cannot be read as a number, 57 is assumed and the
    // document is looked for as a plain CTe.
    int modelo = pu::StrToIntDef(dfe::ExtrairModeloChaveAcesso(chCTe), 57);
    TEnvelope env = EnvelopeDoModelo(modelo);
    // Left open after xmlns so that the namespace and other attributes fall into the extracted
    // text. Writing abre, documento and fecha back restores the element unchanged, without any XML
    // declaration or outer envelope that surrounded it.
    const std::string abre = std::string("<") + env.documento + " xmlns";
    const std::string fecha = std::string("</") + env.documento + ">";
    std::string documento = Entre(XML_CTe, abre, fecha);

    // The protocol must be the document's own: one left over from an earlier
    // answer, or one of another key, must not seal this document.
    std::string chaveProt = pu::Trim(Entre(XML_prot, "<chCTe>", "</chCTe>"));
    if (documento.empty())
      Gerador.wAlerta("XR04", env.documento, env.documento, "Documento não encontrado");
    else if (chaveProt != chCTe)
      Gerador.wAlerta("XR01", "protCTe/chCTe", "Chave do protocolo", "Protocolo de outro documento");

    if (Gerador.ListaDeAlertas.empty()) {
      Gerador.wTexto("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
      Gerador.wGrupo(std::string(env.nome) + " versao=\"" + Versao + "\" xmlns=\"" + std::string(kNameSpaceCTe) +
                     "\"");
      Gerador.wTexto(abre + documento + fecha);
      Gerador.wTexto(XML_prot);
      Gerador.wGrupo(std::string("/") + env.nome);
    }
  }

  // Repeats the clearing because alerts can also be present after writing has begun; the return
  // value and the text must agree.
  if (!Gerador.ListaDeAlertas.empty()) Gerador.ArquivoFormatoXML.clear();
  return Gerador.ListaDeAlertas.empty();
}

}  // namespace cte

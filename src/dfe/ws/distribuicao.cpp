/*
 * Writes the request that asks for distributed documents and reads the answer into a list of
 * entries. The request carries one of three queries, chosen by which fields are filled. On the way
 * back the outer reader walks the answer, and each entry is decoded to XML text and handed to a
 * second reader that fills the part of the item matching its kind. Reads act on the group
 * extracted last, so the order of extractions matters throughout. The document type text tpDFe
 * builds many of the element names looked for.
 */
#include "dfe/ws/distribuicao.h"

#include "dfe/util.h"
#include "dfe/exceptions.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace dfe {

namespace u = platform::util;
using T = TpcnTipoCampo;

// ---- Request --------------------------------------------------------------------------

TDistDFeInt::TDistDFeInt(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg,
                         std::string AtagconsChDFe, std::string AtagchDFe, bool AGerarcUFAutor)
    : Versao(std::move(AVersao)), NameSpace(std::move(ANameSpace)), tagGrupoMsg(std::move(AtagGrupoMsg)),
      tagconsChDFe(std::move(AtagconsChDFe)), tagchDFe(std::move(AtagchDFe)), GerarcUFAutor(AGerarcUFAutor) {}

// The first filled field decides the query: NSU wins over Chave, and with both empty the request
// asks for what follows ultNSU. The result is false as soon as one alert was raised, yet the XML
// is still built in full. Clearing the output and alerts first lets the same object generate
// again.
bool TDistDFeInt::GerarXML() {
  Gerador.ArquivoFormatoXML.clear();
  Gerador.ListaDeAlertas.clear();
  if (!tagGrupoMsg.empty()) Gerador.wGrupo(tagGrupoMsg);
  // NameSpace goes into the start tag as it stands, so it must hold the whole attribute and not
  // just the address. The closing tag is written separately, without attributes.
  Gerador.wGrupo("distDFeInt " + NameSpace + " versao=\"" + Versao + "\"");
  Gerador.wCampo(T::tcStr, "A03", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), "Identificação do Ambiente");
  if (GerarcUFAutor) Gerador.wCampo(T::tcInt, "A04", "cUFAutor", 2, 2, 0, cUFAutor, "Sigla da UF");
  Gerador.wCampoCNPJCPF("A05", "A06", CNPJCPF, true, true);
  // Pads to 15 digits: "123" becomes "000000000000123". Empty or non-numeric text counts as 0 and
  // gives fifteen zeros, so an empty ultNSU still yields a well-formed field.
  auto nsu15 = [](const std::string& s) { return u::IntToStrZero(u::StrToInt64Def(s, 0), 15); };
  if (!NSU.empty()) {
    Gerador.wGrupo("consNSU");
    Gerador.wCampo(T::tcStr, "A10", "NSU", 1, 15, 1, nsu15(NSU), "NSU específico");
    Gerador.wGrupo("/consNSU");
  } else if (!Chave.empty()) {
    Gerador.wGrupo(tagconsChDFe);
    Gerador.wCampo(T::tcStr, "A12", tagchDFe, 44, 44, 1, Chave, "Chave do DFe");
    // A key that fails the check is still written; the alert is what turns the result to false.
    if (!ValidarChave(Chave)) Gerador.wAlerta("A12", tagchDFe, "Chave do DFe", "Chave do DFe inválida");
    Gerador.wGrupo("/" + tagconsChDFe);
  } else {
    Gerador.wGrupo("distNSU");
    Gerador.wCampo(T::tcStr, "A08", "ultNSU", 1, 15, 1, nsu15(ultNSU), "Último NSU recebido pela Empresa");
    Gerador.wGrupo("/distNSU");
  }
  Gerador.wGrupo("/distDFeInt");
  if (!tagGrupoMsg.empty()) Gerador.wGrupo("/" + tagGrupoMsg);
  return Gerador.ListaDeAlertas.empty();
}

std::string TDistDFeInt::ObterNomeArquivo() const {
  return u::FormatDateTime("yyyymmddhhnnss", u::Now()) + "-con-dist-dfe.xml";
}

// ---- Answer ------------------------------------------------------------------------------

namespace {
// These read from the group the given reader extracted last, so what a tag such as nProt refers to
// depends on the rExtrai call before it.
std::string S(TLeitor& l, std::string_view tag) { return l.rCampo(T::tcStr, tag).AsString(); }
int I(TLeitor& l, std::string_view tag) { return l.rCampo(T::tcInt, tag).AsInteger(); }
u::TDateTime DH(TLeitor& l, std::string_view tag) { return l.rCampo(T::tcDatHor, tag).AsDateTime(); }
}  // namespace

// False means either that the file did not load or that the root element was not found; failures
// while reading the content come as an exception.
bool TRetDistDFeInt::LerXMLFromFile(const std::string& CaminhoArquivo) {
  if (!Leitor.CarregarArquivo(CaminhoArquivo)) return false;
  return LerXml();
}

// Expects Leitor.Arquivo to be loaded already. Entries are added to docZip, which is not emptied
// here.
bool TRetDistDFeInt::LerXml() {
  try {
    XML = Leitor.Arquivo;
    Leitor.Grupo = Leitor.Texto();
    if (Leitor.rExtrai(1, "retDistDFeInt").empty()) return false;
    versao = Leitor.rAtributo("versao", "retDistDFeInt");
    bool ok = false;
    tpAmb = StrToTpAmb(ok, S(Leitor, "tpAmb"));
    verAplic = S(Leitor, "verAplic");
    cStat = I(Leitor, "cStat");
    xMotivo = S(Leitor, "xMotivo");
    dhResp = DH(Leitor, "dhResp");
    ultNSU = S(Leitor, "ultNSU");
    maxNSU = S(Leitor, "maxNSU");
    // Occurrences count from 1 and the first empty extraction ends the list.
    for (int n = 1;; ++n) {
      std::string grupo = Leitor.rExtrai(2, "docZip", "", n);
      if (grupo.empty()) break;
      // The item joins the list before its content is decoded, so when decoding throws, the last
      // item holds its NSU and schema but no XML.
      TdocZipCollectionItem& item = docZip.New();
      item.NSU = Leitor.rAtributo("NSU", "docZip");
      item.schema = StrToSchemaDFe(Leitor.rAtributo("schema", "docZip"));
      size_t a = grupo.find('>');
      size_t b = grupo.find("</docZip");
      // Takes what lies between the end of the start tag and the closing tag. With the first tag
      // ending at position 15 and the closing one starting at 20, it copies 4 characters from 16.
      // An element without a closing tag gives empty text.
      item.InfZip = (a == std::string::npos || b == std::string::npos || b < a) ? std::string()
                                                                                : grupo.substr(a + 1, b - a - 1);
      // The order mirrors the packing: Base64 outside, gzip inside, then text brought to UTF-8.
      // InfZip keeps the Base64 form.
      std::string texto = u::AnyToUtf8(u::GZipDecompress(u::DecodeBase64(item.InfZip)));
      LerEntrada(item, texto);
    }
    return true;
  } catch (const std::exception& e) {
    // A damaged entry ends the reading with its own message; the entries read so far stay.
    throw EVAZaDFeException(e.what());
  }
}

// Uses a reader of its own, so the outer one keeps its place in the answer for the next docZip.
// Each kind of content is tried in turn, and an entry matching none leaves the item's XML
// untouched.
void TRetDistDFeInt::LerEntrada(TdocZipCollectionItem& item, const std::string& texto) {
  TLeitor l;
  l.Arquivo = texto;
  l.Grupo = texto;
  std::string ultimo;
  bool ok = false;
  auto cnpjcpf = [&l]() { return l.rCampoCNPJCPF(); };

  // Document summary.
  std::string res = l.rExtrai(1, "res" + tpDFe);
  if (!res.empty()) {
    ultimo = res;
    TresDFe& r = item.resDFe;
    r.chDFe = S(l, "ch" + tpDFe);
    r.CNPJCPF = cnpjcpf();
    r.xNome = S(l, "xNome");
    r.IE = S(l, "IE");
    r.dhEmi = DH(l, "dhEmi");
    r.tpNF = StrToTpNF(ok, S(l, "tpNF"));
    r.vNF = l.rCampo(T::tcDe2, "vNF").AsCurrency();
    r.digVal = S(l, "digVal");
    r.dhRecbto = DH(l, "dhRecbto");
    r.nProt = S(l, "nProt");
    r.cSitDFe = StrToSituacaoDFe(ok, S(l, "cSitNFe"));
  }

  // Event summary.
  std::string resEv = l.rExtrai(1, "resEvento");
  if (!resEv.empty()) {
    ultimo = resEv;
    TresEvento& r = item.resEvento;
    r.cOrgao = I(l, "cOrgao");
    r.CNPJCPF = cnpjcpf();
    r.chDFe = S(l, "ch" + tpDFe);
    r.dhEvento = DH(l, "dhEvento");
    r.tpEvento = StrToTpEventoDFe(ok, S(l, "tpEvento"), tpDFe);
    r.nSeqEvento = static_cast<int8_t>(I(l, "nSeqEvento"));
    r.xEvento = S(l, "xEvento");
    r.dhRecbto = DH(l, "dhRecbto");
    r.nProt = S(l, "nProt");
  }

  // Processed document.
  const std::string minusculo = u::LowerCase(tpDFe);
  std::string proc;
  // For "CTe" the names tried are cteProc, cteOSProc and GTVeProc; the first one found wins.
  for (const std::string& g : {minusculo + "Proc", minusculo + "OSProc", std::string("GTVeProc")}) {
    proc = l.rExtrai(1, g);
    if (!proc.empty()) break;
  }
  if (!proc.empty()) {
    ultimo = proc;
    TresDFe& r = item.resDFe;
    const std::string inf = tpDFe == "CTe" ? "infCte" : "inf" + tpDFe;
    // The returned text is not needed; the call makes this element the first-level group in which
    // emit, ide and the totals are then sought.
    l.rExtrai(1, inf);
    std::string marca = "Id=\"" + tpDFe;
    size_t p = proc.find(marca);
    // The key is cut from the Id attribute, not read from a field. For "NFe" the mark is 7
    // characters long, so a mark found at 10 puts the start of the key at 17.
    if (p != std::string::npos) r.chDFe = proc.substr(p + marca.size(), 44);
    if (!l.rExtrai(2, "emit").empty()) {
      r.CNPJCPF = cnpjcpf();
      r.xNome = S(l, "xNome");
      r.IE = S(l, "IE");
    }
    if (!l.rExtrai(2, "ide").empty()) {
      r.dhEmi = DH(l, "dhEmi");
      // Falls back to the date-only field when there is no date with time.
      if (r.dhEmi.IsZero()) r.dhEmi = l.rCampo(T::tcDat, "dEmi").AsDateTime();
      r.tpNF = StrToTpNF(ok, S(l, "tpNF"));
    }
    if (!l.rExtrai(2, "total").empty()) r.vNF = l.rCampo(T::tcDe2, "vNF").AsCurrency();
    // Documents without a vNF total take their value from the service total instead.
    if (r.vNF.IsZero() && !l.rExtrai(2, "vPrest").empty()) r.vNF = l.rCampo(T::tcDe2, "vTPrest").AsCurrency();
    // The protocol sits beside the document, not inside it.
    if (!l.rExtrai(1, "infProt").empty()) {
      // Extracting infProt replaces the first-level group, so it has to follow the reads of emit,
      // ide and total above.
      r.digVal = S(l, "digVal");
      r.dhRecbto = DH(l, "dhRecbto");
      r.nProt = S(l, "nProt");
      // Any other status leaves cSitDFe as it was.
      switch (I(l, "cStat")) {
        case 100: r.cSitDFe = TSituacaoDFe::snAutorizado; break;
        case 101: r.cSitDFe = TSituacaoDFe::snCancelado; break;
        case 110: r.cSitDFe = TSituacaoDFe::snDenegado; break;
        case 132: r.cSitDFe = TSituacaoDFe::snEncerrado; break;
        default: break;
      }
    }
  }

  // Processed event.
  std::string procEv = l.rExtrai(1, "procEvento" + tpDFe);
  if (!procEv.empty()) {
    ultimo = procEv;
    TprocEvento& e = item.procEvento;
    e.Id = l.rAtributo("Id");
    e.cOrgao = I(l, "cOrgao");
    e.tpAmb = StrToTpAmb(ok, S(l, "tpAmb"));
    e.CNPJ = S(l, "CNPJ");
    e.chDFe = S(l, "ch" + tpDFe);
    e.dhEvento = DH(l, "dhEvento");
    e.tpEvento = StrToTpEventoDFe(ok, S(l, "tpEvento"), tpDFe);
    e.nSeqEvento = I(l, "nSeqEvento");
    e.verEvento = S(l, "verEvento");
    if (!l.rExtrai(2, "detEvento").empty()) {
      TprocEvento_DetEvento& d = e.detEvento;
      // The fields of detEvento itself are read before its subgroups are extracted, because CTe
      // has an nProt of its own and emit comes with its own fields.
      d.versao = l.rAtributo("versao");
      d.nProt = S(l, "nProt");
      d.xJust = S(l, "xJust");
      d.xCorrecao = S(l, "xCorrecao");
      d.descEvento = S(l, "descEvento");
      d.tpAutor = I(l, "tpAutor");
      d.verAplic = S(l, "verAplic");
      if (!l.rExtrai(3, "CTe").empty()) {
        d.CTe.chCTe = S(l, "chCTe");
        d.CTe.modal = StrToTpModal(ok, S(l, "modal"));
        d.CTe.dhEmi = DH(l, "dhEmi");
        d.CTe.nProt = S(l, "nProt");
        d.CTe.dhRecbto = DH(l, "dhRecbto");
      }
      if (!l.rExtrai(3, "emit").empty()) {
        d.emit.CNPJ = S(l, "CNPJ");
        d.emit.IE = S(l, "IE");
        d.emit.xNome = S(l, "xNome");
      }
      for (int k = 1;; ++k) {
        if (l.rExtrai(3, "itensAverbados", "", k).empty()) break;
        TitensAverbadosCollectionItem& it = d.itensAverbados.New();
        it.dhEmbarque = DH(l, "dhEmbarque");
        it.dhAverbacao = DH(l, "dhAverbacao");
        it.nDue = S(l, "nDue");
        it.nItem = I(l, "nItem");
        it.nItemDue = I(l, "nItemDue");
        it.qItem = I(l, "qItem");
        it.motAlteracao = I(l, "motAlteracao");
      }
    }
    std::string ret = l.rExtrai(2, "retEvento");
    // The name with the type suffix, such as retEventoCTe, is tried only when the plain one is
    // absent.
    if (ret.empty()) ret = l.rExtrai(2, "retEvento" + tpDFe);
    if (!ret.empty()) {
      TprocEvento_RetInfEvento& r = e.RetinfEvento;
      r.Id = l.rAtributo("Id");
      r.tpAmb = StrToTpAmb(ok, S(l, "tpAmb"));
      r.verAplic = S(l, "verAplic");
      r.cOrgao = I(l, "cOrgao");
      r.cStat = I(l, "cStat");
      r.xMotivo = S(l, "xMotivo");
      r.chDFe = S(l, "ch" + tpDFe);
      r.tpEvento = StrToTpEventoDFe(ok, S(l, "tpEvento"), tpDFe);
      r.xEvento = S(l, "xEvento");
      r.nSeqEvento = I(l, "nSeqEvento");
      r.CNPJDest = S(l, "CNPJDest");
      r.dhRegEvento = DH(l, "dhRegEvento");
      r.nProt = S(l, "nProt");
    }
  }

  if (!ultimo.empty()) {
    // Keeps the last kind recognised, with its wrapper and protocol where it has them, and puts
    // the XML declaration in front unless the text already starts with one.
    item.XML = u::StartsStr("<?xml", ultimo) ? ultimo : std::string(u::kDeclaracaoUTF8) + ultimo;
  }
}

}  // namespace dfe

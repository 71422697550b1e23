/*
 * Builds the query XML for service status, batch receipt and taxpayer registry, and reads the
 * replies into public fields. The status and registry replies are loaded from XmlRetorno into a
 * node tree and read through the small helpers below, which ignore namespace prefixes. The receipt
 * reply is cut out of the text held by Leitor instead. The caller must fill that input before
 * calling a reader. A std::exception during parsing becomes a false result, and fields assigned
 * before it keep their new values.
 */
#include "dfe/ws/servicos_comuns.h"

#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"

namespace dfe {

namespace u = platform::util;

namespace {
// The content of the first child `tag` of `parent` in any namespace, by type.
TValor Filho(TVAZaXmlNode* parent, std::string_view tag, TVAZaTipoCampo tipo) {
  // A null parent and a missing child take the same path, a null node handed to ObterConteudoTag,
  // so the callers need no checks of their own for optional tags.
  return ObterConteudoTag(parent ? parent->Childrens().FindAnyNs(tag) : nullptr, tipo);
}
std::string Texto(TVAZaXmlNode* parent, std::string_view tag) {
  return Filho(parent, tag, TVAZaTipoCampo::tcStr).AsString();
}
int Inteiro(TVAZaXmlNode* parent, std::string_view tag) { return Filho(parent, tag, TVAZaTipoCampo::tcInt).AsInteger(); }
u::TDateTime DataHora(TVAZaXmlNode* parent, std::string_view tag) {
  return Filho(parent, tag, TVAZaTipoCampo::tcDatHor).AsDateTime();
}
u::TDateTime Data(TVAZaXmlNode* parent, std::string_view tag) {
  return Filho(parent, tag, TVAZaTipoCampo::tcDat).AsDateTime();
}
std::string Atributo(TVAZaXmlNode* node, std::string_view name) {
  return node ? ObterConteudoTag(node->Attributes().Items(name)) : std::string();
}
// A registry number, left-padded with zeros to its full width when given.
std::string Documento(TVAZaXmlNode* parent, std::string_view tag, size_t width) {
  std::string v = Texto(parent, tag);
  // An empty value stays empty, so an absent number is not turned into a row of zeros. With width
  // 14, "12345678901" becomes "00012345678901"; text already at or over the width is kept as it
  // is.
  if (!v.empty() && v.size() < width) v = u::PadLeft(v, width, '0');
  return v;
}
}  // namespace

// ---- Service status ------------------------------------------------------------------

TConsStatServ::TConsStatServ(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg, bool AGerarcUF)
    : Versao(std::move(AVersao)), NameSpace(std::move(ANameSpace)), tagGrupoMsg(std::move(AtagGrupoMsg)),
      GerarcUF(AGerarcUF) {}

std::string TConsStatServ::GerarXML() const {
  // NameSpace is pasted in as a whole attribute, so it must already have the form xmlns="..."
  // here, unlike TConsCad::GerarXML, which writes the attribute name itself. With the group "CTe"
  // the element is consStatServCTe, and the closing tag must be built from the same parts.
  std::string xml = "<consStatServ" + tagGrupoMsg + " " + NameSpace + " versao=\"" + Versao + "\">";
  xml += "<tpAmb>" + TpAmbToStr(tpAmb) + "</tpAmb>";
  if (GerarcUF) xml += "<cUF>" + std::to_string(cUF) + "</cUF>";
  xml += "<xServ>STATUS</xServ>";
  xml += "</consStatServ" + tagGrupoMsg + ">";
  return xml;
}

std::string TConsStatServ::ObterNomeArquivo() const {
  return u::FormatDateTime("yyyymmddhhnnss", u::Now()) + "-ped-sta.xml";
}

// True means the text was parsed, not that the service is running; callers judge that from cStat.
// If the document has no root the result is still true and the fields keep their earlier values.
bool TRetConsStatServ::LerXml() {
  if (XmlRetorno.empty()) return false;
  try {
    TVAZaXmlDocument doc;
    doc.LoadFromXml(XmlRetorno);
    TVAZaXmlNode* root = doc.Root();
    if (root) {
      versao = Atributo(root, "versao");
      bool ok = false;
      tpAmb = StrToTipoAmbiente(ok, Texto(root, "tpAmb"));
      verAplic = Texto(root, "verAplic");
      cStat = Inteiro(root, "cStat");
      xMotivo = Texto(root, "xMotivo");
      cUF = Inteiro(root, "cUF");
      dhRecbto = DataHora(root, "dhRecbto");
      tMed = Inteiro(root, "tMed");
      dhRetorno = DataHora(root, "dhRetorno");
      xObs = Texto(root, "xObs");
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- Batch receipt ---------------------------------------------------------------------

TConsReciDFe::TConsReciDFe(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg)
    : Versao(std::move(AVersao)), NameSpace(std::move(ANameSpace)), tagGrupoMsg(std::move(AtagGrupoMsg)) {}

bool TConsReciDFe::GerarXML() {
  // Both outputs are emptied first so that the object can be used again: old text would otherwise
  // precede the new query, and an old alert would make the result false. The XML stays in
  // Gerador.ArquivoFormatoXML for the caller to collect.
  Gerador.ArquivoFormatoXML.clear();
  Gerador.ListaDeAlertas.clear();
  Gerador.wGrupo("consReci" + tagGrupoMsg + " " + NameSpace + " versao=\"" + Versao + "\"");
  Gerador.wCampo(TpcnTipoCampo::tcStr, "BP03", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb), "Identificação do Ambiente");
  Gerador.wCampo(TpcnTipoCampo::tcEsp, "BP04", "nRec", 15, 15, 1, nRec, "Numero do recibo");
  Gerador.wGrupo("/consReci" + tagGrupoMsg);
  return Gerador.ListaDeAlertas.empty();
}

// Non-digits are dropped from the receipt number, so "351-22" gives "35122-ped-rec.xml".
std::string TConsReciDFe::ObterNomeArquivo() const { return u::OnlyNumber(nRec) + "-ped-rec.xml"; }

bool TRetConsReciDFe::LerXML() {
  try {
    // The search starts again from the whole reply, so a group left by an earlier read does not
    // limit this one.
    Leitor.Grupo = Leitor.Texto();
    const std::string grupo = "retConsReci" + tagGrupoMsg;
    // Without the expected group the method stops before it has changed any result field.
    if (Leitor.rExtrai(1, grupo).empty()) return false;
    versao = Leitor.rAtributo("versao", grupo);
    bool ok = false;
    tpAmb = StrToTpAmb(ok, Leitor.rCampo(TpcnTipoCampo::tcStr, "tpAmb").AsString());
    verAplic = Leitor.rCampo(TpcnTipoCampo::tcStr, "verAplic").AsString();
    nRec = Leitor.rCampo(TpcnTipoCampo::tcStr, "nRec").AsString();
    cStat = Leitor.rCampo(TpcnTipoCampo::tcInt, "cStat").AsInteger();
    xMotivo = Leitor.rCampo(TpcnTipoCampo::tcStr, "xMotivo").AsString();
    cUF = Leitor.rCampo(TpcnTipoCampo::tcInt, "cUF").AsInteger();
    cMsg = Leitor.rCampo(TpcnTipoCampo::tcInt, "cMsg").AsInteger();
    xMsg = Leitor.rCampo(TpcnTipoCampo::tcStr, "xMsg").AsString();
    // Protocols are read for this status alone; with another cStat the method returns true and
    // ProtDFe stays as it was.
    if (cStat == 104) {
      for (int n = 1;; ++n) {
        // The last argument picks the n-th protocol block, counted from 1. With two protCTe
        // blocks, n = 1 and n = 2 each add an item, and n = 3 gives empty text and ends the loop.
        std::string prot = Leitor.rExtrai(1, "prot" + tagGrupoMsg, "", n);
        if (prot.empty()) break;
        TProtDFeCollectionItem& item = ProtDFe.New();
        item.XMLprotDFe = prot;
        // A protocol without infProt still keeps its item, with the raw XML and default values
        // elsewhere. The extraction must come before the reads below, because tpAmb, cStat and
        // xMotivo exist for the batch as well as for the protocol.
        if (Leitor.rExtrai(2, "infProt").empty()) continue;
        item.Id = Leitor.rAtributo("Id", "infProt");
        item.tpAmb = StrToTpAmb(ok, Leitor.rCampo(TpcnTipoCampo::tcStr, "tpAmb").AsString());
        item.verAplic = Leitor.rCampo(TpcnTipoCampo::tcStr, "verAplic").AsString();
        // The key's tag follows the document group: "ch" plus "CTe" reads chCTe.
        item.chDFe = Leitor.rCampo(TpcnTipoCampo::tcStr, "ch" + tagGrupoMsg).AsString();
        item.dhRecbto = Leitor.rCampo(TpcnTipoCampo::tcDatHor, "dhRecbto").AsDateTime();
        item.nProt = Leitor.rCampo(TpcnTipoCampo::tcStr, "nProt").AsString();
        item.digVal = Leitor.rCampo(TpcnTipoCampo::tcStr, "digVal").AsString();
        item.cStat = Leitor.rCampo(TpcnTipoCampo::tcInt, "cStat").AsInteger();
        item.xMotivo = Leitor.rCampo(TpcnTipoCampo::tcStr, "xMotivo").AsString();
        item.cMSg = Leitor.rCampo(TpcnTipoCampo::tcInt, "cMsg").AsInteger();
        item.xMsg = Leitor.rCampo(TpcnTipoCampo::tcStr, "xMsg").AsString();
      }
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- Taxpayer registry -------------------------------------------------------------------

std::string TConsCad::GerarXML() const {
  std::string xml = std::string("<ConsCad xmlns=\"") + kNameSpaceNFe + "\" versao=\"" + Versao + "\">";
  xml += "<infCons><xServ>CONS-CAD</xServ><UF>" + UF + "</UF>";
  // Exactly one identifier is sent. IE wins over CNPJ, and CNPJ over CPF; when all three are empty
  // an empty CPF element is written.
  if (!IE.empty()) xml += "<IE>" + IE + "</IE>";
  else if (!CNPJ.empty()) xml += "<CNPJ>" + CNPJ + "</CNPJ>";
  else xml += "<CPF>" + CPF + "</CPF>";
  xml += "</infCons></ConsCad>";
  return xml;
}

bool TRetConsCad::LerXML() {
  if (XmlRetorno.empty()) return false;
  try {
    TVAZaXmlDocument doc;
    doc.LoadFromXml(XmlRetorno);
    TVAZaXmlNode* root = doc.Root();
    // A reply without a root or without infCons also counts as read. The fields below then keep
    // their previous contents, so a caller should look at cStat as well as the result.
    if (!root) return true;
    versao = Atributo(root, "versao");
    TVAZaXmlNode* cons = root->Childrens().FindAnyNs("infCons");
    if (!cons) return true;
    CNPJ = Documento(cons, "CNPJ", 14);
    CPF = Documento(cons, "CPF", 11);
    verAplic = Texto(cons, "verAplic");
    cStat = Inteiro(cons, "cStat");
    xMotivo = Texto(cons, "xMotivo");
    UF = Texto(cons, "UF");
    IE = Texto(cons, "IE");
    dhCons = DataHora(cons, "dhCons");
    cUF = Inteiro(cons, "cUF");
    // The list is emptied just before it is refilled, so reading a second reply does not add to
    // the first one's entries.
    InfCad.Clear();
    for (TVAZaXmlNode* cad : cons->Childrens().FindAllAnyNs("infCad")) {
      TInfCadCollectionItem& it = InfCad.New();
      it.CNPJ = Documento(cad, "CNPJ", 14);
      it.CPF = Documento(cad, "CPF", 11);
      it.IE = Texto(cad, "IE");
      it.UF = Texto(cad, "UF");
      it.cSit = Inteiro(cad, "cSit");
      it.indCredNFe = Inteiro(cad, "indCredNFe");
      it.indCredCTe = Inteiro(cad, "indCredCTe");
      it.xNome = Texto(cad, "xNome");
      it.xFant = Texto(cad, "xFant");
      it.xRegApur = Texto(cad, "xRegApur");
      it.CNAE = Inteiro(cad, "CNAE");
      it.dIniAtiv = Data(cad, "dIniAtiv");
      it.dUltSit = Data(cad, "dUltSit");
      it.dBaixa = Data(cad, "dBaixa");
      it.IEUnica = Texto(cad, "IEUnica");
      it.IEAtual = Texto(cad, "IEAtual");
      // The address group is optional; without it the new item's address fields keep their empty
      // or zero defaults.
      if (TVAZaXmlNode* ender = cad->Childrens().FindAnyNs("ender")) {
        it.xLgr = Texto(ender, "xLgr");
        it.nro = Texto(ender, "nro");
        it.xCpl = Texto(ender, "xCpl");
        it.xBairro = Texto(ender, "xBairro");
        it.cMun = Inteiro(ender, "cMun");
        it.xMun = Texto(ender, "xMun");
        it.CEP = Inteiro(ender, "CEP");
      }
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Copies the reply's header fields only. The receipt number nRec and the ProtDFe list are left
// out, so a caller that needs them must take them from r.
void TCabecalhoRecibo::CopiarCabecalho(const TRetConsReciDFe& r) {
  versao = r.versao;
  TpAmb = r.tpAmb;
  verAplic = r.verAplic;
  cStat = r.cStat;
  cUF = r.cUF;
  xMotivo = r.xMotivo;
  cMsg = r.cMsg;
  xMsg = r.xMsg;
}

}  // namespace dfe

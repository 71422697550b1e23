/*
 * Builds the protCTe element as text, with Campo escaping the value of each child and the
 * attributes escaped on their own.
 */
#include "cte/xml/protcte.h"

#include "dfe/code_tables.h"
#include "platform/util/text/text.h"

namespace cte {

namespace {

std::string Campo(std::string_view tag, std::string_view valor) {
  std::string t(tag);
  return "<" + t + ">" + platform::util::EscapeXml(valor) + "</" + t + ">";
}

}  // namespace

std::string GerarProtCTeXML(const TProcCTe& prot, std::string_view versao, std::string_view dhRecbto) {
  using platform::util::EscapeXml;
  std::string x = "<protCTe versao=\"" + EscapeXml(versao) + "\">";
  // An empty Id leaves the attribute out instead of writing an empty one.
  x += prot.Id.empty() ? "<infProt>" : "<infProt Id=\"" + EscapeXml(prot.Id) + "\">";
  x += Campo("tpAmb", dfe::TpAmbToStr(prot.tpAmb));
  x += Campo("verAplic", prot.verAplic);
  x += Campo("chCTe", prot.chCTe);
  x += Campo("dhRecbto", dhRecbto);
  x += Campo("nProt", prot.nProt);
  x += Campo("digVal", prot.digVal);
  x += Campo("cStat", std::to_string(prot.cStat));
  x += Campo("xMotivo", prot.xMotivo);
  x += "</infProt>";
  // Either one is enough: with cMsg 0 and a filled xMsg the group is written with cMsg 0.
  if (prot.cMsg > 0 || !prot.xMsg.empty())
    x += "<infFisco>" + Campo("cMsg", std::to_string(prot.cMsg)) + Campo("xMsg", prot.xMsg) + "</infFisco>";
  x += "</protCTe>";
  return x;
}

}  // namespace cte

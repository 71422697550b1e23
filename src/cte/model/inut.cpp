/*
 * Builds the XML request that voids a range of CT-e numbers and reads such requests and their
 * answers back from text. GerarXML goes from the object's fields to Gerador's text, gathering
 * alerts instead of stopping. On the way back, LerXML hands the file's text to LerXMLFromString,
 * which fills the request fields through its own Leitor and then runs a separate TRetInutCTe over
 * the same text. That answer's values end up in RetInutCTe, and its LerXml result becomes the
 * return value.
 */
#include "cte/model/inut.h"

#include <exception>

#include "cte/xml/protcte.h"
#include "dfe/util.h"
#include "dfe/ws/cabecalho_retorno.h"
#include "platform/util/text/encoding.h"
#include "platform/util/exceptions.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "platform/util/brazil/validators.h"

namespace cte {

namespace pu = platform::util;
using dfe::TpcnTipoCampo;

using namespace dfe::retorno;

// ---- Request ------------------------------------------------------------------------------------

bool TinutCTe::GerarXML() {
  // Fixed-width parts keep the ID at 41 characters with a 14-digit CNPJ: state 35, model 57,
  // series 1 and numbers 10 to 12 give "ID35", the CNPJ, "57", "001", "000000010", "000000012".
  // The year takes no part.
  ID = "ID" + pu::IntToStrZero(cUF, 2) + pu::OnlyNumber(CNPJ) + pu::IntToStrZero(modelo, 2) +
       pu::IntToStrZero(serie, 3) + pu::IntToStrZero(nCTIni, 9) + pu::IntToStrZero(nCTFin, 9);

  auto& g = Gerador;
  // Text and alerts of an earlier call would otherwise run into this request and its result.
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();

  g.wGrupo("inutCTe xmlns=\"" + std::string(kNameSpaceCTe) + "\" versao=\"" + Versao + "\"");
  g.wGrupo("infInut Id=\"" + ID + "\"");
  if (ID.size() < 39) g.wAlerta("DP04", "ID", "", "ID de inutilização inválido");
  g.wCampo(TpcnTipoCampo::tcStr, "DP05", "tpAmb", 1, 1, 1, dfe::TpAmbToStr(tpAmb), "Identificação do Ambiente");
  g.wCampo(TpcnTipoCampo::tcStr, "DP06", "xServ", 10, 10, 1, "INUTILIZAR");
  g.wCampo(TpcnTipoCampo::tcInt, "DP07", "cUF", 2, 2, 1, cUF, "Código IBGE da UF");
  if (!dfe::ValidarCodigoUF(cUF)) g.wAlerta("DP07", "cUF", "Código IBGE da UF", dfe::kMsgInvalido);
  // The field holds two digits, so 2025 is written as 25, while a year already given as 25 passes
  // unchanged.
  g.wCampo(TpcnTipoCampo::tcInt, "DP08", "ano", 2, 2, 1, ano > 2000 ? ano - 2000 : ano, "Ano");
  const std::string cnpj = pu::OnlyNumber(CNPJ);
  g.wCampo(TpcnTipoCampo::tcStr, "DP09", "CNPJ", 14, 14, 1, cnpj, "CNPJ(MF)");
  if (!pu::ValidarDocumentoCNPJ(cnpj).empty()) g.wAlerta("DP09", "CNPJ", "CNPJ(MF)", dfe::kMsgInvalido);
  g.wCampo(TpcnTipoCampo::tcInt, "DP10", "mod", 2, 2, 1, modelo, "Modelo do Documento Fiscal");
  g.wCampo(TpcnTipoCampo::tcInt, "DP11", "serie", 1, 3, 1, serie, "Série do Documento Fiscal");
  g.wCampo(TpcnTipoCampo::tcInt, "DP12", "nCTIni", 1, 9, 1, nCTIni, "Numero inicial");
  g.wCampo(TpcnTipoCampo::tcInt, "DP13", "nCTFin", 1, 9, 1, nCTFin, "Numero final");
  // Equal numbers are accepted and void a single number.
  if (nCTFin < nCTIni)
    g.wAlerta("DP13", "nCTFin", "Numero final", "O numero final não pode ser menor que o inicial");

  // The reason goes out on one line, without doubled blanks or accents,
  // whatever the configured options say.
  const auto opcoes = g.Opcoes;
  g.Opcoes.RetirarEspacos = true;
  g.Opcoes.RetirarAcentos = true;
  g.Opcoes.QuebraLinha = ";";
  g.wCampo(TpcnTipoCampo::tcStr, "CP14", "xJust", 15, 255, 1, xJust, "Justificativa");
  // Put back before anything else is written, so the forced settings touch xJust alone.
  g.Opcoes = opcoes;
  g.wGrupo("/infInut");

  // An empty URI means unsigned, and the group is left out. The signature has its own writer, so
  // it needs the indent setting copied; its text belongs after infInut but still inside inutCTe.
  if (!signature.URI.empty()) {
    signature.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
    signature.GerarXML();
    g.wTexto(signature.Gerador.ArquivoFormatoXML);
  }
  g.wGrupo("/inutCTe");
  return g.ListaDeAlertas.empty();
}

// ---- Reading back -------------------------------------------------------------------------------

bool TinutCTe::LerXML(const std::string& CaminhoArquivo) {
  auto bytes = pu::ReadFileBytes(CaminhoArquivo);
  // An unreadable file throws here, outside the try block of LerXMLFromString, whereas a parsing
  // failure returns false.
  if (!bytes) throw pu::EVAZaException("Não foi possível ler o arquivo " + CaminhoArquivo);
  std::string texto = *bytes;
  // Drops the three-byte UTF-8 mark before the encoding conversion.
  if (texto.rfind("\xEF\xBB\xBF", 0) == 0) texto.erase(0, 3);
  return LerXMLFromString(pu::AnyToUtf8(texto));
}

// Nothing is reset first: a group absent from the text leaves the values of an earlier read, and
// an exception keeps whatever was already filled.
bool TinutCTe::LerXMLFromString(const std::string& AXML) {
  try {
    auto& l = Leitor;
    l.Arquivo = AXML;
    if (!l.rExtrai(1, "inutCTe").empty()) Versao = l.rAtributo("versao", "inutCTe");
    if (!l.rExtrai(1, "infInut").empty()) {
      ID = l.rAtributo("Id=", "infInut");
      tpAmb = Ambiente(l);
      cUF = Inteiro(l, "cUF");
      ano = Inteiro(l, "ano");
      CNPJ = Texto(l, "CNPJ");
      modelo = Inteiro(l, "mod");
      serie = Inteiro(l, "serie");
      nCTIni = Inteiro(l, "nCTIni");
      nCTFin = Inteiro(l, "nCTFin");
      xJust = Texto(l, "xJust");
    }
    if (!l.rExtrai(1, "Signature").empty()) {
      signature.URI = l.rAtributo("URI=", "Reference");
      signature.DigestValue = Texto(l, "DigestValue");
      signature.SignatureValue = Texto(l, "SignatureValue");
      signature.X509Certificate = Texto(l, "X509Certificate");
    }

    // A fresh object, so no value of a previous answer survives. The copy below runs even when
    // LerXml fails, which then overwrites RetInutCTe with defaults or partly read values.
    TRetInutCTe ret;
    ret.Leitor.Arquivo = AXML;
    const bool result = ret.LerXml();
    if (ID.empty()) {
      ID = ret.Id;
      tpAmb = ret.tpAmb;
    }
    // Copied field by field, leaving RetInutCTe's own Leitor untouched.
    auto& r = RetInutCTe;
    r.versao = ret.versao;
    r.Id = ret.Id;
    r.tpAmb = ret.tpAmb;
    r.verAplic = ret.verAplic;
    r.cStat = ret.cStat;
    r.xMotivo = ret.xMotivo;
    r.cUF = ret.cUF;
    r.xJust = ret.xJust;
    r.ano = ret.ano;
    r.CNPJ = ret.CNPJ;
    r.Modelo = ret.Modelo;
    r.Serie = ret.Serie;
    r.nCTIni = ret.nCTIni;
    r.nCTFin = ret.nCTFin;
    r.dhRecbto = ret.dhRecbto;
    r.nProt = ret.nProt;
    return result;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- Answer ---------------------------------------------------------------------------------------

bool TRetInutCTe::LerXml() {
  try {
    auto& l = Leitor;
    // Taken before the answer group is extracted, since in a processed voiding the request stands
    // beside the answer.
    if (!l.rExtrai(1, "inutCTe").empty()) Id = l.rAtributo("Id=", "infInut");

    std::string grupo = l.rExtrai(1, "retInutCTe");
    const bool resposta = !grupo.empty();
    // Without an answer group the request's infInut is read instead, so a lone request also
    // returns true, with versao empty.
    if (!resposta) grupo = l.rExtrai(1, "infInut");
    if (grupo.empty()) return false;

    versao = resposta ? l.rAtributo("versao", "retInutCTe") : std::string();
    tpAmb = Ambiente(l);
    verAplic = Texto(l, "verAplic");
    cStat = Inteiro(l, "cStat");
    xMotivo = Texto(l, "xMotivo");
    cUF = Inteiro(l, "cUF");
    // With any other status these fields keep their previous values, which in a new object are
    // zero or empty.
    if (cStat == 102) {
      ano = Inteiro(l, "ano");
      CNPJ = Texto(l, "CNPJ");
      Modelo = Inteiro(l, "mod");
      Serie = Inteiro(l, "serie");
      nCTIni = Inteiro(l, "nCTIni");
      nCTFin = Inteiro(l, "nCTFin");
      dhRecbto = l.rCampo(TpcnTipoCampo::tcDatHor, "dhRecbto").AsDateTime();
      nProt = Texto(l, "nProt");
    }
    // Last, because this extraction moves the reader off the group the fields above come from.
    if (!l.rExtrai(1, "infInut").empty()) xJust = Texto(l, "xJust");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace cte

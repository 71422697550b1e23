// TCTeW: dangerous goods, new vehicles, billing, GTV-e references,
// complement, annulment, authorised readers, technical responsible, route
// states and the GTV-e groups.
#include "cte/xml/writer.h"

#include "dfe/util.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;
using T = dfe::TpcnTipoCampo;
using dfe::kMsgInvalido;

namespace {
// A separate copy of the helper in writer_norm.cpp, needed because the one there has internal
// linkage. Text made of blanks counts as empty here too.
bool Vazio(std::string_view s) { return pu::Trim(s).empty(); }
}  // namespace

// Writes one peri group per dangerous product, with fields that depend on the layout. Outside
// Ve200() the total sits in a nested infTotAP with its unit; under Ve200() qTotProd is a direct
// child, next to the shipping name and risk class. Both branches open the same tag and share the
// closing call after them.
void TCTeW::GerarPeri() {
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.peri;
  for (const auto& p : lista) {
    if (!Ve200()) {
      g.wGrupo("peri", "#12");
      g.wCampo(T::tcStr, "#13", "nONU", 1, 4, 1, p.nONU, "Número ONU/UN");
      g.wCampo(T::tcStr, "#14", "qTotEmb", 1, 20, 1, p.qTotEmb, "Quantidade Total de Embalagens");
      g.wGrupo("infTotAP", "#15");
      g.wCampo(T::tcStr, "#16", "qTotProd", 1, 20, 1, p.qTotProd, "Quantidade total por produto");
      g.wCampo(T::tcStr, "#17", "uniAP", 1, 1, 1, UniMedToStr(p.uniAP), "Unidade de Medida");
      g.wGrupo("/infTotAP");
    } else {
      g.wGrupo("peri", "#369");
      g.wCampo(T::tcStr, "#370", "nONU", 1, 4, 1, p.nONU, "Número ONU/UN");
      g.wCampo(T::tcStr, "#371", "xNomeAE", 1, 150, 1, p.xNomeAE, "Nome apropriado para embarque do produto");
      g.wCampo(T::tcStr, "#372", "xClaRisco", 1, 40, 1, p.xClaRisco, "Classe e Risco secundário");
      g.wCampo(T::tcStr, "#373", "grEmb", 1, 6, 0, p.grEmb, "Grupo de Embalagem");
      g.wCampo(T::tcStr, "#374", "qTotProd", 1, 20, 1, p.qTotProd, "Quantidade total por produto");
      g.wCampo(T::tcStr, "#375", "qVolTipo", 1, 60, 0, p.qVolTipo, "Quantidade e tipo de volumes");
      g.wCampo(T::tcStr, "#375", "pontoFulgor", 1, 6, 0, p.pontoFulgor, "Ponto de Fulgor");
    }
    g.wGrupo("/peri");
  }
  AlertaMaximo(lista.Count(), 990, "990", "#369", "peri", "Produtos Perigosos");
}

// Writes one veicNovos per vehicle as direct children of infCTeNorm, so an empty list adds
// nothing. The 17 positions required for chassi are the standard length of a vehicle
// identification number.
void TCTeW::GerarVeicNovos() {
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.veicNovos;
  for (const auto& v : lista) {
    g.wGrupo("veicNovos", "#377");
    g.wCampo(T::tcStr, "#378", "chassi", 17, 17, 1, v.chassi, "Número do chassi");
    g.wCampo(T::tcStr, "#379", "cCor", 1, 4, 1, v.cCor, "Cor do Veículo");
    g.wCampo(T::tcStr, "#380", "xCor", 1, 40, 1, v.xCor, "Descrição da Cor");
    g.wCampo(T::tcStr, "#381", "cMod", 1, 6, 1, v.cMod, "Modelo do Veículo");
    g.wCampo(T::tcDe2, "#382", "vUnit", 1, 15, 1, v.vUnit, "Valor Unitário do Veículo");
    g.wCampo(T::tcDe2, "#383", "vFrete", 1, 15, 1, v.vFrete, "Frete Unitário");
    g.wGrupo("/veicNovos");
  }
  AlertaMaximo(lista.Count(), 990, "990", "#377", "veicNovos", "Veículos Novos");
}

// Invoice and instalments are independent: either can appear without the other, and cobr is left
// out when both are missing.
void TCTeW::GerarCobr() {
  auto& c = CTe.infCTeNorm.cobr;
  // One filled field is enough for the fat group. An original value of 100.00 without a number
  // still produces it, while a blank number with three zero values does not.
  const bool fatura =
      !Vazio(c.fat.nFat) || c.fat.vOrig.Raw() > 0 || c.fat.vDesc.Raw() > 0 || c.fat.vLiq.Raw() > 0;
  // This must come before the group is opened, since the callers do not check for billing data.
  if (!fatura && c.dup.Empty()) return;
  auto& g = Gerador;
  g.wGrupo("cobr", "#384");
  if (fatura) {
    g.wGrupo("fat", "#385");
    g.wCampo(T::tcStr, "#386", "nFat", 1, 60, 0, c.fat.nFat, "Número da fatura");
    g.wCampo(T::tcDe2, "#387", "vOrig", 1, 15, 0, c.fat.vOrig, "Valor Original da Fatura");
    g.wCampo(T::tcDe2, "#388", "vDesc", 1, 15, 0, c.fat.vDesc, "Valor do desconto");
    g.wCampo(T::tcDe2, "#389", "vLiq", 1, 15, 0, c.fat.vLiq, "Valor Líquido da Fatura");
    g.wGrupo("/fat");
  }
  for (const auto& d : c.dup) {
    g.wGrupo("dup", "#390");
    g.wCampo(T::tcStr, "#391", "nDup", 1, 60, 0, d.nDup, "Número da duplicata");
    g.wCampo(T::tcDat, "#392", "dVenc", 10, 10, 0, d.dVenc, "Data de vencimento");
    g.wCampo(T::tcDe2, "#393", "vDup", 1, 15, 0, d.vDup, "Valor da duplicata");
    g.wGrupo("/dup");
  }
  g.wGrupo("/cobr");
}

// Repeats infGTVe directly under infCTeNorm, with no list element around it. A reference without
// components is written with its key alone.
void TCTeW::GerarInfGTVe() {
  auto& lista = CTe.infCTeNorm.infGTVe;
  if (lista.Empty()) return;
  auto& g = Gerador;
  for (const auto& i : lista) {
    g.wGrupo("infGTVe", "#");
    g.wCampo(T::tcStr, "#", "chCTe", 44, 44, 1, i.chCTe, "Chave do DFe");
    for (const auto& c : i.Comp) {
      g.wGrupo("Comp", "#");
      g.wCampo(T::tcStr, "#", "tpComp", 1, 1, 1, tpCompToStr(c.tpComp), "Tipo de Componente");
      g.wCampo(T::tcDe2, "#", "vComp", 1, 15, 1, c.vComp, "Valor do Componente");
      g.wCampo(T::tcStr, "#", "xComp", 1, 15, 0, c.xComp, "Descrição do Componente");
      g.wGrupo("/Comp");
    }
    g.wGrupo("/infGTVe");
  }
  AlertaMaximo(lista.Count(), 999, "999", "#", "infGTVe", "Informações do GTVe");
}

// Complement counterpart of GerarInfCTeNorm: the guards on tpCTe make the two mutually exclusive
// for a given document.
void TCTeW::GerarInfCTeComp() {
  if (CTe.ide.tpCTe != TpcteTipoCTe::tcComplemento) return;
  auto& g = Gerador;
  const char* descCTe = "Chave de acesso do CT-e referenciado";
  if (Ve400()) {
    // Under Ve400() several CT-e can be complemented, so the keys come from the list infCteComp10
    // and each gets its own group. The other layouts read the single infCteComp, so data placed in
    // the wrong member is not written.
    for (const auto& c : CTe.infCteComp10) {
      g.wGrupo("infCteComp", "#382");
      g.wCampo(T::tcEsp, "#383", "chCTe", 44, 44, 1, pu::OnlyNumber(c.chCTe), "Chave do DFe");
      AlertaChave("#383", "chCTe", descCTe, c.chCTe);
      g.wGrupo("/infCteComp");
    }
    AlertaMaximo(CTe.infCteComp10.Count(), 10, "10", "#382", "infCteComp", "");
  } else {
    // Just the tag name varies with the layout here. The value comes from infCteComp.chave in both
    // cases, unlike GerarDocAnt, where the source field changes too.
    const std::string tag = Ve200() ? "chave" : "chCTe";
    g.wGrupo("infCteComp", "#410");
    g.wCampo(T::tcEsp, "#411", tag, 44, 44, 1, pu::OnlyNumber(CTe.infCteComp.chave), "Chave do DFe");
    AlertaChave("#411", tag, descCTe, CTe.infCteComp.chave);
    g.wGrupo("/infCteComp");
  }
}

// Writes the annulled CT-e's key and a date, for annulment documents alone. The tag is spelled
// chCte although the field is chCTe; XML names are case-sensitive, so the two spellings must not
// be unified.
void TCTeW::GerarInfCTeAnu() {
  if (CTe.ide.tpCTe != TpcteTipoCTe::tcAnulacao) return;
  auto& g = Gerador;
  g.wGrupo("infCteAnu", "#412");
  g.wCampo(T::tcEsp, "#413", "chCte", 44, 44, 1, pu::OnlyNumber(CTe.infCteAnu.chCTe), "Chave do DFe");
  AlertaChave("#413", "chCte", "Chave de acesso do CT-e referenciado", CTe.infCteAnu.chCTe);
  g.wCampo(T::tcDat, "#414", "dEmi", 10, 10, 1, CTe.infCteAnu.dEmi, "Data de emissão");
  g.wGrupo("/infCteAnu");
}

// Besides writing, this changes the document: entries that repeat a party are deleted from
// CTe.autXML, so code that runs later sees the shortened list.
void TCTeW::GerarautXML() {
  auto& lista = CTe.autXML;
  auto& g = Gerador;
  // The parties compared are sender, recipient, dispatcher, receiver and service taker. Both sides
  // are trimmed, so surrounding blanks do not hide a repetition.
  const std::string partes[] = {pu::Trim(CTe.rem.CNPJCPF), pu::Trim(CTe.dest.CNPJCPF), pu::Trim(CTe.exped.CNPJCPF),
                                pu::Trim(CTe.receb.CNPJCPF), pu::Trim(CTe.toma.CNPJCPF)};
  int i = 0;
  // The index is advanced by hand and Count() is read again on each pass, because the list can
  // shrink inside the loop.
  while (i < lista.Count()) {
    const std::string doc = pu::Trim(lista[i].CNPJCPF);
    bool repetido = false;
    for (const auto& p : partes) repetido = repetido || doc == p;
    // A party already receives the document: listing it again is dropped.
    if (repetido) {
      // Deletion moves the next entry into position i, so the index must stay. With A, B, C and B
      // a party, B is removed at 1, C takes its place and is examined next; advancing would skip
      // it.
      lista.Delete(i);
      continue;
    }
    g.wGrupo("autXML", "#415");
    g.wCampoCNPJCPF("#416", "#417", lista[i].CNPJCPF);
    g.wGrupo("/autXML");
    ++i;
  }
  // Counted after the removals: twelve entries of which two are parties give 10, which is within
  // the limit.
  AlertaMaximo(lista.Count(), 10, "10", "#415", "autXML", "Autorizados para download do XML do DF-e");
}

// The CNPJ decides whether the group exists. Without it, contact, e-mail and phone are ignored
// even when filled.
void TCTeW::GerarinfRespTec() {
  auto& r = CTe.infRespTec;
  if (r.CNPJ.empty()) return;
  auto& g = Gerador;
  g.wGrupo("infRespTec", "#081");
  g.wCampoCNPJ("#82", r.CNPJ, 1058, true);
  g.wCampo(T::tcStr, "#083", "xContato", 2, 60, 1, r.xContato, "Nome da pessoa a ser contatada");
  g.wCampo(T::tcStr, "#084", "email", 6, 60, 1, r.email, "Endereço de E-mail");
  g.wCampo(T::tcStr, "#085", "fone", 7, 12, 1, r.fone, "Telefone");
  // Identifier and hash are written as a pair, and just when both the id and the token are
  // configured.
  if (IdCSRT != 0 && !CSRT.empty()) {
    g.wCampo(T::tcInt, "#086", "idCSRT", 3, 3, 1, IdCSRT,
             "Identificador do código de segurança do responsável técnico");
    // The hash combines the token with the access key, so ChaveCTe must already hold the final key
    // of this document. The token itself is not placed in the XML.
    g.wCampo(T::tcStr, "#087", "hashCSRT", 28, 28, 1, dfe::CalcularHashCSRT(CSRT, ChaveCTe),
             "Hash do token do código de segurança do responsável técnico");
  }
  g.wGrupo("/infRespTec");
}

// Writes the states crossed in list order, one infPercurso each. An empty list produces no output.
void TCTeW::GerarinfPercurso() {
  auto& g = Gerador;
  auto& lista = CTe.ide.infPercurso;
  for (const auto& p : lista) {
    g.wGrupo("infPercurso", "#023");
    g.wCampo(T::tcStr, "#024", "UFPer", 2, 2, 1, p.UFPer, "Sigla da UF do percurso do veículo");
    g.wGrupo("/infPercurso");
  }
  AlertaMaximo(lista.Count(), 25, "25", "#023", "infPercurso", "");
}

// Writes an address under the group name given by the caller, so one method serves several groups.
// The street decides whether it exists: with xLgr empty, the rest of the address is not written.
void TCTeW::GerarOrigemDestino(const TEnderEmit& e, std::string_view grupo, int idBase) {
  if (e.xLgr.empty()) return;
  // Ids are counted from the base of the group. With idBase 100 the group is #100, the street
  // #101, cMun #105 and the phone #109, so inserting a field in the middle shifts the ids after
  // it.
  auto id = [idBase](int k) { return "#" + std::to_string(idBase + k); };
  auto& g = Gerador;
  // City code, city name and state must be taken from this adjusted result and not from the
  // address, so that the three agree with one another.
  TMunicipio m = AjustarMunicipioUF(e.cMun, e.xMun, e.UF, 1058);
  // A std::string copy is needed because the closing tag is built by concatenation, which
  // string_view does not offer with a literal.
  const std::string nome(grupo);
  g.wGrupo(nome, id(0));
  g.wCampo(T::tcStr, id(1), "xLgr", 2, 60, 1, e.xLgr, "Logradouro");
  g.wCampo(T::tcStr, id(2), "nro", 1, 60, 1, e.nro, "Número do Logradouro");
  g.wCampo(T::tcStr, id(3), "xCpl", 1, 60, 0, e.xCpl, "Complemento");
  g.wCampo(T::tcStr, id(4), "xBairro", 2, 60, 1, e.xBairro, "Bairro");
  g.wCampo(T::tcInt, id(5), "cMun", 7, 7, 1, m.cMun, "Código IBGE do município");
  g.wCampo(T::tcStr, id(6), "xMun", 2, 60, 1, m.xMun, "Nome do município");
  g.wCampo(T::tcInt, id(7), "CEP", 8, 8, 0, e.CEP, "CEP");
  g.wCampo(T::tcStr, id(8), "UF", 2, 2, 1, m.UF, "Sigla da UF");
  g.wCampo(T::tcStr, id(9), "fone", FoneMin(), FoneMax(), 0, pu::OnlyNumber(e.fone), "Telefone");
  // The alerts use the ids of cMun and UF above, so offsets 5 and 8 have to follow if the fields
  // are renumbered.
  AlertasEndereco(id(5), id(8), e.cMun, m.UF);
  g.wGrupo("/" + nome);
}

// Writes the contents of a GTV: kinds of valuables, total volumes, then vehicles. There is no
// guard on the document type or on empty data, so the decision to write detGTV rests with the
// caller.
void TCTeW::GerardetGTV() {
  auto& d = CTe.detGTV;
  auto& g = Gerador;
  g.wGrupo("detGTV", "#137");
  for (const auto& e : d.infEspecie) {
    g.wGrupo("infEspecie", "#138");
    g.wCampo(T::tcStr, "#139", "tpEspecie", 1, 1, 1, TEspecieToStr(e.tpEspecie), "Tipo de Espécie");
    g.wCampo(T::tcDe2, "#140", "vEspecie", 1, 15, 1, e.vEspecie, "Valor em Espécie");
    g.wCampo(T::tcStr, "#141", "tpNumerario", 1, 1, 1, tpNumerarioToStr(e.tpNumerario), "Tipo de Numerário");
    g.wCampo(T::tcStr, "#142", "xMoedaEstr", 2, 60, 0, e.xMoedaEstr, "Nome da Moeda Estrangeira");
    g.wGrupo("/infEspecie");
  }
  AlertaMaximo(d.infEspecie.Count(), 999, "999", "#138", "infEspecie", "");
  // A single quantity for the whole GTV, placed between the two lists; it is written even when
  // both are empty.
  g.wCampo(T::tcDe4, "#143", "qCarga", 1, 15, 1, d.qCarga, "Quantidade de volumes");
  for (const auto& v : d.infVeiculo) {
    g.wGrupo("infVeiculo", "#144");
    g.wCampo(T::tcStr, "#145", "placa", 1, 7, 1, v.placa, "Placa do Veículo");
    g.wCampo(T::tcStr, "#146", "UF", 2, 2, 0, v.UF, "Sigla da UF");
    g.wCampo(T::tcStr, "#147", "RNTRC", 8, 8, 0, v.RNTRC, "Registro Nacional de Transportadores Rodoviários de Carga");
    g.wGrupo("/infVeiculo");
  }
  AlertaMaximo(d.infVeiculo.Count(), 999, "999", "#148", "infVeiculo", "");
  g.wGrupo("/detGTV");
}

}  // namespace cte

// TCTeW: the modal groups written inside infModal.
#include "cte/xml/writer.h"

#include "dfe/util.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;
using T = dfe::TpcnTipoCampo;
using dfe::kMsgInvalido;

namespace {
// Text made up of blanks counts as empty here. The places that call .empty() directly, such as the
// TAF and xSeg tests, are stricter: a single space there counts as filled.
bool Vazio(std::string_view s) { return pu::Trim(s).empty(); }
constexpr const char* kDescRNTRC = "Registro Nacional de Transportadores Rodoviários de Carga";
}  // namespace

// Only RNTRC and the occ groups are common to all layouts; the rest is written for ve200. The
// calls run in the order the elements must have in the XML, so moving a call moves its group in
// the output.
void TCTeW::GerarRodo() {
  auto& r = CTe.infCTeNorm.rodo;
  auto& g = Gerador;
  g.wGrupo("rodo", "#01");
  // The exemption word has to bypass OnlyNumber, which would strip its letters and leave nothing.
  // The comparison is exact, so "ISENTO" goes out as six characters, while "12.345.678" is reduced
  // to "12345678" to fill the eight-digit width.
  if (r.RNTRC == "ISENTO")
    g.wCampo(T::tcStr, "#02", "RNTRC", 6, 6, 1, r.RNTRC, kDescRNTRC);
  else
    g.wCampo(T::tcStr, "#02", "RNTRC", 8, 8, 1, pu::OnlyNumber(r.RNTRC), kDescRNTRC);
  // The test is for ve200 and not for ve400, so every other version takes the short form: RNTRC
  // followed by the collection orders.
  if (!Ve200()) {
    GerarOCC();
  } else {
    g.wCampo(T::tcDat, "#03", "dPrev", 10, 10, 1, r.dPrev, "Data prevista de entrega");
    g.wCampo(T::tcStr, "#04", "lota", 1, 1, 1, TpLotacaoToStr(r.lota), "Indicador de lotação");
    g.wCampo(T::tcStr, "#05", "CIOT", 12, 12, 0, r.CIOT, "Código Identificador da Operação de Transporte");
    GerarOCC();
    GerarValePed();
    // Vehicles and drivers depend on lota being ltSim, while valePed and lacRodo do not. With any
    // other lota, filled veic and moto lists are left out without an alert from here. The same
    // test appears twice because lacRodo has to stand between the two groups.
    if (r.lota == TpcteLotacao::ltSim) GerarVeic();
    GerarLacre();
    if (r.lota == TpcteLotacao::ltSim) GerarMoto();
  }
  g.wGrupo("/rodo");
}

// Writes one occ group per collection order, with its issuer nested in emiOcc; an empty list
// leaves no trace in the XML. Both layout branches of GerarRodo use it.
void TCTeW::GerarOCC() {
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.rodo.occ;
  for (const auto& o : lista) {
    g.wGrupo("occ", "#06");
    g.wCampo(T::tcStr, "#07", "serie", 1, 3, 0, o.serie, "Série do Documento Fiscal");
    g.wCampo(T::tcInt, "#08", "nOcc", 1, 6, 1, o.nOcc, "Número da Ordem de Coleta");
    g.wCampo(T::tcDat, "#09", "dEmi", 10, 10, 1, o.dEmi, "Data de emissão");
    g.wGrupo("emiOcc", "#10");
    g.wCampoCNPJ("#11", o.emiOcc.CNPJ, 1058, true);
    g.wCampo(T::tcStr, "#12", "cInt", 1, 10, 0, o.emiOcc.cInt, "Código interno do emitente");
    g.wCampo(T::tcStr, "#13", "IE", 2, 14, 1, pu::OnlyNumber(o.emiOcc.IE), "Inscrição Estadual");
    // The registration is checked as the model holds it, not in the digits-only form just written,
    // and together with the UF it belongs to. The alert reuses the id and tag of the field so that
    // it points at the right element.
    if (Opcoes.ValidarInscricoes && !dfe::ValidarIE(o.emiOcc.IE, o.emiOcc.UF))
      g.wAlerta("#13", "IE", "Inscrição Estadual", kMsgInvalido);
    g.wCampo(T::tcStr, "#14", "UF", 2, 2, 1, o.emiOcc.UF, "Sigla da UF");
    // Unlike the registration check, the UF check does not depend on ValidarInscricoes.
    if (!dfe::ValidarUF(o.emiOcc.UF)) g.wAlerta("#14", "UF", "Sigla da UF", kMsgInvalido);
    g.wCampo(T::tcStr, "#15", "fone", FoneMin(), FoneMax(), 0, pu::OnlyNumber(o.emiOcc.fone), "Telefone");
    g.wGrupo("/emiOcc");
    g.wGrupo("/occ");
  }
  // The count is compared after the loop, so nothing is cut off: 11 orders give 11 occ groups in
  // the XML and the excess is left to the alert. The other lists with a maximum follow the same
  // pattern.
  AlertaMaximo(lista.Count(), 10, "10", "#06", "occ", "Ordens de Coleta associados");
}

// Both CNPJ values are passed on as plain text, without OnlyNumber or wCampoCNPJ, so the model
// should already hold 14 characters with no punctuation.
void TCTeW::GerarValePed() {
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.rodo.valePed;
  for (const auto& v : lista) {
    g.wGrupo("valePed", "#16");
    g.wCampo(T::tcStr, "#17", "CNPJForn", 14, 14, 1, v.CNPJForn, "CNPJ(MF)");
    g.wCampo(T::tcStr, "#18", "nCompra", 1, 20, 1, v.nCompra, "Número do Comprovante de Compra");
    g.wCampo(T::tcStr, "#19", "CNPJPg", 14, 14, 0, v.CNPJPg, "CNPJ(MF)");
    g.wCampo(T::tcDe2, "#20", "vValePed", 1, 15, 1, v.vValePed, "Valor do Vale-Pedagio");
    g.wGrupo("/valePed");
  }
  AlertaMaximo(lista.Count(), 990, "990", "#16", "valePed", "Valor do Vale-Pedagio");
}

// Writes the vehicles of the ve200 road group, each with an optional owner. tpProp occurs at two
// levels with different conversions: TpPropriedadeToStr for the vehicle and dfe::TpPropToStr for
// the owner. They must not be swapped.
void TCTeW::GerarVeic() {
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.rodo.veic;
  for (const auto& v : lista) {
    g.wGrupo("veic", "#21");
    g.wCampo(T::tcStr, "#22", "cInt", 1, 10, 0, v.cInt, "Código interno do Veículo");
    g.wCampo(T::tcStr, "#23", "RENAVAM", 9, 11, 1, v.RENAVAM, "RENAVAM");
    g.wCampo(T::tcStr, "#24", "placa", 1, 7, 1, v.placa, "Placa do Veículo");
    g.wCampo(T::tcInt, "#25", "tara", 1, 6, 1, v.tara, "Tara em KG");
    g.wCampo(T::tcInt, "#26", "capKG", 1, 6, 1, v.capKG, "Capacidade em KG");
    g.wCampo(T::tcInt, "#27", "capM3", 1, 3, 1, v.capM3, "Capacidade em M3");
    g.wCampo(T::tcStr, "#28", "tpProp", 1, 1, 1, TpPropriedadeToStr(v.tpProp), "Tipo de Proprietário");
    g.wCampo(T::tcStr, "#29", "tpVeic", 1, 1, 1, TpVeiculoToStr(v.tpVeic), "Tipo de Veículo");
    g.wCampo(T::tcStr, "#30", "tpRod", 2, 2, 1, dfe::TpRodadoToStr(v.tpRod), "Tipo de Rodado");
    g.wCampo(T::tcStr, "#31", "tpCar", 2, 2, 1, dfe::TpCarroceriaToStr(v.tpCar), "Tipo de Carroceria");
    g.wCampo(T::tcStr, "#32", "UF", 2, 2, 1, v.UF, "Sigla da UF");
    if (!dfe::ValidarUF(v.UF)) g.wAlerta("#32", "UF", "Sigla da UF", kMsgInvalido);
    auto& p = v.Prop;
    // Any one of document, RNTRC or name opens the owner group. An owner with just IE, UF or
    // tpProp filled is not written at all; once the group is open, its UF is validated even when
    // blank.
    if (!Vazio(p.CNPJCPF) || !Vazio(p.RNTRC) || !Vazio(p.xNome)) {
      g.wGrupo("prop", "#33");
      g.wCampoCNPJCPF("#34", "#35", p.CNPJCPF);
      if (p.RNTRC == "ISENTO")
        g.wCampo(T::tcStr, "#36", "RNTRC", 6, 6, 1, p.RNTRC, kDescRNTRC);
      else
        g.wCampo(T::tcStr, "#36", "RNTRC", 8, 8, 1, pu::OnlyNumber(p.RNTRC), kDescRNTRC);
      g.wCampo(T::tcStr, "#37", "xNome", 2, 60, 1, p.xNome, "Razão social ou Nome");
      // A blank registration leaves out both the field and its check. "ISENTO" is kept as text,
      // anything else is reduced to digits; with ValidarInscricoes on, ValidarIE receives the
      // value from the model in both cases, the exemption word included.
      if (!Vazio(p.IE)) {
        if (p.IE == "ISENTO")
          g.wCampo(T::tcStr, "#38", "IE", 0, 14, 1, p.IE, "Inscrição Estadual");
        else
          g.wCampo(T::tcStr, "#38", "IE", 2, 14, 1, pu::OnlyNumber(p.IE), "Inscrição Estadual");
        if (Opcoes.ValidarInscricoes && !dfe::ValidarIE(p.IE, p.UF))
          g.wAlerta("#38", "IE", "Inscrição Estadual", kMsgInvalido);
      }
      g.wCampo(T::tcStr, "#39", "UF", 2, 2, 1, p.UF, "Sigla da UF");
      if (!dfe::ValidarUF(p.UF)) g.wAlerta("#39", "UF", "Sigla da UF", kMsgInvalido);
      g.wCampo(T::tcStr, "#40", "tpProp", 1, 1, 1, dfe::TpPropToStr(p.tpProp), "Tipo de Proprietário");
      g.wGrupo("/prop");
    }
    g.wGrupo("/veic");
  }
  AlertaMaximo(lista.Count(), 4, "4", "#21", "veic", "Veiculos");
}

// Writes one lacRodo group per seal. GerarRodo calls it for ve200 whatever the value of lota,
// between the vehicles and the drivers.
void TCTeW::GerarLacre() {
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.rodo.lacRodo;
  for (const auto& l : lista) {
    g.wGrupo("lacRodo", "#41");
    g.wCampo(T::tcStr, "#42", "nLacre", 1, 20, 1, l.nLacre, "Número dos Lacres");
    g.wGrupo("/lacRodo");
  }
  AlertaMaximo(lista.Count(), 990, "990", "#41", "lacRodo", "Grupo de lacres");
}

// Writes one moto group per driver. The CPF goes out as the model holds it, so it should arrive as
// 11 characters without dots or dash.
void TCTeW::GerarMoto() {
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.rodo.moto;
  for (const auto& m : lista) {
    g.wGrupo("moto", "#43");
    g.wCampo(T::tcStr, "#44", "xNome", 2, 60, 1, m.xNome, "Razão social ou Nome");
    g.wCampo(T::tcStr, "#45", "CPF", 11, 11, 1, m.CPF, "CPF");
    g.wGrupo("/moto");
  }
  AlertaMaximo(lista.Count(), 990, "990", "#43", "moto", "Motoristas");
}

// Road group of the passenger and other services document. It has no version test, and its field
// ids start again at #01, so an id such as #04 means something only together with its modal group.
void TCTeW::GerarRodoOS() {
  auto& r = CTe.infCTeNorm.rodoOS;
  auto& g = Gerador;
  g.wGrupo("rodoOS", "#01");
  // TAF and NroRegEstadual exclude each other and TAF wins: with both filled, the state number is
  // not written. With both empty, the NroRegEstadual field is still sent to the field writer,
  // under its own id. The owner below follows the same rule.
  if (!r.TAF.empty())
    g.wCampo(T::tcStr, "#02", "TAF", 12, 12, 1, r.TAF, "Termo de Autorização de Fretamento");
  else
    g.wCampo(T::tcStr, "#03", "NroRegEstadual", 25, 25, 1, r.NroRegEstadual, "Número do Registro Estadual");
  auto& v = r.veic;
  // The plate decides about the whole veic group. Without it, a filled RENAVAM, owner or UF is
  // dropped as well.
  if (!Vazio(v.placa)) {
    g.wGrupo("veic", "#04");
    g.wCampo(T::tcStr, "#05", "placa", 1, 7, 1, v.placa, "Placa do Veículo");
    g.wCampo(T::tcStr, "#06", "RENAVAM", 9, 11, 0, v.RENAVAM, "RENAVAM");
    auto& p = v.prop;
    // Document or name opens the owner group here; a TAF or state number alone does not.
    if (!Vazio(p.CNPJCPF) || !Vazio(p.xNome)) {
      g.wGrupo("prop", "#07");
      g.wCampoCNPJCPF("#08", "#09", p.CNPJCPF);
      if (!p.TAF.empty())
        g.wCampo(T::tcStr, "#10", "TAF", 12, 12, 1, p.TAF, "Termo de Autorização de Fretamento");
      else
        g.wCampo(T::tcStr, "#11", "NroRegEstadual", 25, 25, 1, p.NroRegEstadual, "Número do Registro Estadual");
      g.wCampo(T::tcStr, "#12", "xNome", 2, 60, 1, p.xNome, "Razão social ou Nome");
      if (!Vazio(p.IE)) {
        if (p.IE == "ISENTO")
          g.wCampo(T::tcStr, "#13", "IE", 0, 14, 1, p.IE, "Inscrição Estadual");
        else
          g.wCampo(T::tcStr, "#13", "IE", 2, 14, 1, pu::OnlyNumber(p.IE), "Inscrição Estadual");
        if (Opcoes.ValidarInscricoes && !dfe::ValidarIE(p.IE, p.UF))
          g.wAlerta("#13", "IE", "Inscrição Estadual", kMsgInvalido);
      }
      g.wCampo(T::tcStr, "#14", "UF", 2, 2, 1, p.UF, "Sigla da UF");
      if (!dfe::ValidarUF(p.UF)) g.wAlerta("#14", "UF", "Sigla da UF", kMsgInvalido);
      g.wCampo(T::tcStr, "#15", "tpProp", 1, 1, 1, dfe::TpPropToStr(p.tpProp), "Tipo de Proprietário");
      g.wGrupo("/prop");
    }
    g.wCampo(T::tcStr, "#16", "UF", 2, 2, 0, v.UF, "Sigla da UF");
    // The vehicle's UF may be left out, so an empty one must not raise an alert. The owner's UF
    // above has no such exception.
    if (!v.UF.empty() && !dfe::ValidarUF(v.UF)) g.wAlerta("#16", "UF", "Sigla da UF", kMsgInvalido);
    g.wGrupo("/veic");
  }
  auto& f = r.infFretamento;
  // Charter data needs both conditions: passenger transport as the service type and a charter type
  // other than tfNenhum. A type filled in for another service is ignored.
  if (CTe.ide.tpServ == TpcteTipoServico::tsTranspPessoas && f.tpFretamento != TtpFretamento::tfNenhum) {
    g.wGrupo("infFretamento", "#17");
    g.wCampo(T::tcStr, "#18", "tpFretamento", 1, 1, 1, TpFretamentoToStr(f.tpFretamento), "Tipo de Fretamento");
    // The trip time belongs to the occasional charter alone. The width of 25 fits 19 characters of
    // date and time plus a 6-character offset such as -03:00.
    if (f.tpFretamento == TtpFretamento::tfEventual)
      g.wCampo(T::tcStr, "#19", "dhViagem", 25, 25, 0, DataHoraComFuso(f.dhViagem), "Data / Hora da Viagem");
    g.wGrupo("/infFretamento");
  }
  g.wGrupo("/rodoOS");
}

// The two layouts hold nearly the same air data in a different order: ve200 puts tarifa before
// natCarga, the others put natCarga first and end with the dangerous goods of GerarPeri.
void TCTeW::GerarAereo() {
  auto& a = CTe.infCTeNorm.aereo;
  auto& g = Gerador;
  g.wGrupo("aereo", "#01");
  g.wCampo(T::tcInt, "#02", "nMinu", 9, 9, 0, a.nMinu, "Número da Minuta");
  g.wCampo(T::tcStr, "#03", "nOCA", 11, 11, 0, a.nOCA, "Número Operacional do Conhecimento Aéreo");
  g.wCampo(T::tcDat, "#04", "dPrevAereo", 10, 10, 0, a.dPrevAereo, "Data prevista de entrega");
  if (Ve200()) {
    g.wCampo(T::tcStr, "#05", "xLAgEmi", 1, 20, 0, a.xLAgEmi, "Identificação do Emissor");
    g.wCampo(T::tcStr, "#06", "IdT", 1, 14, 0, a.IdT, "Identificação Interna do Tomador");
  }
  // Held as a lambda because the same group is needed at two positions. Nothing is written here;
  // the group appears where tarifa() is called, and each branch below calls it once.
  auto tarifa = [&] {
    g.wGrupo("tarifa", "#07");
    g.wCampo(T::tcStr, "#08", "CL", 1, 2, 1, a.tarifa.CL, "Classe");
    g.wCampo(T::tcStr, "#09", "cTar", 1, 4, 0, a.tarifa.cTar, "Código da Tarifa");
    g.wCampo(T::tcDe2, "#10", "vTar", 1, 15, 1, a.tarifa.vTar, "Valor da Tarifa");
    g.wGrupo("/tarifa");
  };
  auto& n = a.natCarga;
  if (!Ve200()) {
    // cIMP is not part of this test because this layout does not write it; testing it could open
    // an empty natCarga group.
    if (!Vazio(n.xDime) || !n.cinfManu.Empty()) {
      g.wGrupo("natCarga", "#11");
      g.wCampo(T::tcStr, "#12", "xDime", 5, 14, 0, n.xDime, "Dimensão");
      for (const auto& m : n.cinfManu)
        g.wCampo(T::tcInt, "#13", "cInfManu", 2, 2, 0, TpInfManuToStr(m.nInfManu), "Informações de Manuseio");
      g.wGrupo("/natCarga");
    }
    tarifa();
    GerarPeri();
  } else {
    tarifa();
    // Here cIMP is written, so it can open the group by itself. The handling codes also use their
    // own conversion, TpInfManuToStrV2, with one or two characters instead of exactly two.
    if (!Vazio(n.xDime) || !Vazio(n.cIMP) || !n.cinfManu.Empty()) {
      g.wGrupo("natCarga", "#11");
      g.wCampo(T::tcStr, "#12", "xDime", 5, 14, 0, n.xDime, "Dimensão");
      for (const auto& m : n.cinfManu)
        g.wCampo(T::tcInt, "#13", "cInfManu", 1, 2, 0, TpInfManuToStrV2(m.nInfManu), "Informações de Manuseio");
      g.wCampo(T::tcStr, "#14", "cIMP", 3, 3, 1, n.cIMP, "Carga Especial");
      g.wGrupo("/natCarga");
    }
  }
  g.wGrupo("/aereo");
}

// Writes the waterway group, including barges and containers. Fields reserved for ve200 are spread
// between the common ones, hence the repeated version tests: gathering them in one block would
// change the element order.
void TCTeW::GerarAquav() {
  auto& a = CTe.infCTeNorm.aquav;
  auto& g = Gerador;
  g.wGrupo("aquav", "#01");
  g.wCampo(T::tcDe2, "#02", "vPrest", 1, 15, 1, a.vPrest, "Valor da prestação BC do AFRMM");
  g.wCampo(T::tcDe2, "#03", "vAFRMM", 1, 15, 1, a.vAFRMM, "Valor da AFRMM");
  if (Ve200()) {
    g.wCampo(T::tcStr, "#04", "nBooking", 1, 10, 0, a.nBooking, "Número do Booking");
    g.wCampo(T::tcStr, "#05", "nCtrl", 1, 10, 0, a.nCtrl, "Número de Controle");
  }
  g.wCampo(T::tcStr, "#06", "xNavio", 1, 60, 1, a.xNavio, "Identificação do Navio");
  for (const auto& b : a.balsa) {
    g.wGrupo("balsa", "#07");
    g.wCampo(T::tcStr, "#08", "xBalsa", 1, 60, 1, b.xBalsa, "Identificador da Balsa");
    g.wGrupo("/balsa");
  }
  // At most three barges are expected; a fourth is still written before this check.
  AlertaMaximo(a.balsa.Count(), 3, "3", "#07", "balsa", "Identificador da Balsa");
  g.wCampo(T::tcStr, "#09", "nViag", 1, 10, 0, a.nViag, "Número da Viagem");
  g.wCampo(T::tcStr, "#10", "direc", 1, 1, 1, TpDirecaoToStr(a.direc), "Direção");
  // In ve200 tpNav comes here, right after the ports and before irin. The other layouts write it
  // as the last element of the group, under id #28.
  if (Ve200()) {
    g.wCampo(T::tcStr, "#11", "prtEmb", 1, 60, 0, a.prtEmb, "Porto de Embarque");
    g.wCampo(T::tcStr, "#12", "prtTrans", 1, 60, 0, a.prtTrans, "Porto de Transbordo");
    g.wCampo(T::tcStr, "#13", "prtDest", 1, 60, 0, a.prtDest, "Porto de Destino");
    g.wCampo(T::tcStr, "#14", "tpNav", 1, 1, 1, dfe::TpNavegacaoToStr(a.tpNav), "Tipo de Navegação");
  }
  g.wCampo(T::tcStr, "#15", "irin", 1, 10, 1, a.irin, "Irin do navio sempre deverá ser informado");
  for (const auto& c : a.detCont) {
    g.wGrupo("detCont", "#16");
    g.wCampo(T::tcStr, "#17", "nCont", 1, 20, 1, c.nCont, "Identificação do Container");
    for (const auto& l : c.Lacre) {
      g.wGrupo("lacre", "#18");
      g.wCampo(T::tcStr, "#19", "nLacre", 1, 20, 1, l.nLacre, "Número dos Lacres");
      g.wGrupo("/lacre");
    }
    // Counted inside the container loop, so the limit of three seals holds for each container and
    // not for the sum: two containers with three seals each raise nothing.
    AlertaMaximo(c.Lacre.Count(), 3, "3", "#18", "lacre", "Número dos Lacres");
    // The group is opened when at least one of the two lists has an entry, which avoids an empty
    // infDoc. Both lists may be filled; the paper invoices are then written before the NF-e, each
    // list with its own limit of 999 per container.
    if (!c.infDoc.infNF.Empty() || !c.infDoc.infNFe.Empty()) {
      g.wGrupo("infDoc", "#20");
      for (const auto& nf : c.infDoc.infNF) {
        g.wGrupo("infNF", "#21");
        g.wCampo(T::tcStr, "#22", "serie", 1, 3, 1, nf.serie, "Série do Documento Fiscal");
        g.wCampo(T::tcEsp, "#23", "nDoc", 1, 20, 1, pu::OnlyNumber(nf.nDoc), "Número da Nota Fiscal");
        g.wCampo(T::tcDe2, "#24", "unidRat", 1, 5, 0, nf.unidRat, "Quantidade Rateada");
        g.wGrupo("/infNF");
      }
      AlertaMaximo(c.infDoc.infNF.Count(), 999, "999", "#21", "infNF", "Informações da Nota Fiscal");
      for (const auto& nfe : c.infDoc.infNFe) {
        g.wGrupo("infNFe", "#25");
        g.wCampo(T::tcStr, "#26", "chave", 44, 44, 1, pu::OnlyNumber(nfe.chave), "Chave de acesso das NF-e referenciadas");
        // The field above receives the digits of the key, while the check receives the key as the
        // model holds it.
        AlertaChave("#26", "chave", "Chave de acesso das NF-e referenciadas", nfe.chave);
        g.wCampo(T::tcDe2, "#27", "unidRat", 1, 5, 0, nfe.unidRat, "Quantidade Rateada");
        g.wGrupo("/infNFe");
      }
      AlertaMaximo(c.infDoc.infNFe.Count(), 999, "999", "#25", "infNFe", "Informações da Nota Fiscal");
      g.wGrupo("/infDoc");
    }
    g.wGrupo("/detCont");
  }
  AlertaMaximo(a.detCont.Count(), 999, "999", "#16", "detCont", "Detalhamento dos Containers");
  if (!Ve200()) g.wCampo(T::tcStr, "#28", "tpNav", 1, 1, 0, dfe::TpNavegacaoToStr(a.tpNav), "Tipo de Navegação");
  g.wGrupo("/aquav");
}

// Writes the rail group. What mutual traffic controls differs by layout: outside ve200 the freight
// value and the railways involved sit inside trafMut and vanish with it, whereas ve200 writes them
// for every traffic type.
void TCTeW::GerarFerrov() {
  auto& f = CTe.infCTeNorm.ferrov;
  auto& g = Gerador;
  const bool mutuo = f.tpTraf == TpcteTipoTrafego::ttMutuo;
  g.wGrupo("ferrov", "#01");
  g.wCampo(T::tcStr, "#02", "tpTraf", 1, 1, 1, TpTrafegoToStr(f.tpTraf), "Tipo de Tráfego");
  if (!Ve200()) {
    if (mutuo) {
      g.wGrupo("trafMut", "#03");
      g.wCampo(T::tcStr, "#04", "respFat", 1, 1, 1, TrafegoMutuoToStr(f.trafMut.respFat), "Responsável pelo Faturamento");
      g.wCampo(T::tcStr, "#05", "ferrEmi", 1, 1, 1, TrafegoMutuoToStr(f.trafMut.ferrEmi), "Ferrovia Emitente do CTe");
      g.wCampo(T::tcDe2, "#06", "vFrete", 1, 15, 1, f.vFrete, "Valor Total do Frete");
      g.wCampo(T::tcStr, "#07", "chCTeFerroOrigem", 44, 44, 0, f.trafMut.chCTeFerroOrigem, "Chave do DFe");
      AlertaChave("#07", "chCTeFerroOrigem", "Chave do DFe", f.trafMut.chCTeFerroOrigem);
      GerarFerroEnv();
      g.wGrupo("/trafMut");
    }
    // Stands outside the mutual block, so the flow is written for every traffic type.
    g.wCampo(T::tcStr, "#22", "fluxo", 1, 10, 1, f.fluxo, "Fluxo Ferroviário");
  } else {
    if (mutuo) {
      g.wGrupo("trafMut", "#03");
      g.wCampo(T::tcStr, "#04", "respFat", 1, 1, 1, TrafegoMutuoToStr(f.trafMut.respFat), "Responsável pelo Faturamento");
      g.wCampo(T::tcStr, "#05", "ferrEmi", 1, 1, 1, TrafegoMutuoToStr(f.trafMut.ferrEmi), "Ferrovia Emitente do CTe");
      g.wGrupo("/trafMut");
    }
    // The ids do not rise in writing order here (#22, then #07 and #08). They identify the field
    // in alerts; the position in the XML comes from the order of the calls.
    g.wCampo(T::tcStr, "#22", "fluxo", 1, 10, 1, f.fluxo, "Fluxo Ferroviário");
    g.wCampo(T::tcStr, "#07", "idTrem", 1, 7, 0, f.idTrem, "Identificação do Trem");
    g.wCampo(T::tcDe2, "#08", "vFrete", 1, 15, 1, f.vFrete, "Valor Total do Frete");
    GerarFerroEnv();
    GerardetVag();
  }
  g.wGrupo("/ferrov");
}

// Writes the railways involved, each with its address. Its place in the XML depends on the caller:
// inside trafMut, or directly under ferrov for ve200.
void TCTeW::GerarFerroEnv() {
  auto& g = Gerador;
  for (const auto& f : CTe.infCTeNorm.ferrov.ferroEnv) {
    // An entry with neither CNPJ nor name is skipped whole, even if its address is filled. One of
    // the two is enough to write it.
    if (Vazio(f.CNPJ) && Vazio(f.xNome)) continue;
    g.wGrupo("ferroEnv", "#09");
    g.wCampoCNPJ("#10", f.CNPJ, 1058, true);
    g.wCampo(T::tcStr, "#11", "cInt", 1, 10, 0, f.cInt, "Código interno da Ferrovia envolvida");
    if (!Vazio(f.IE)) {
      g.wCampo(T::tcStr, "#12", "IE", 2, 14, 1, pu::OnlyNumber(f.IE), "Inscrição Estadual");
      if (Opcoes.ValidarInscricoes && !dfe::ValidarIE(f.IE, f.enderFerro.UF))
        g.wAlerta("#12", "IE", "Inscrição Estadual", kMsgInvalido);
    }
    g.wCampo(T::tcStr, "#13", "xNome", 2, 60, 1, f.xNome, "Razão social ou Nome");
    auto& e = f.enderFerro;
    // City code, city name and UF are taken from the adjusted copy m, the remaining address fields
    // from the model. The three must come from the same source, or code and state could disagree.
    TMunicipio m = AjustarMunicipioUF(e.cMun, e.xMun, e.UF, 1058);
    g.wGrupo("enderFerro", "#14");
    g.wCampo(T::tcStr, "#15", "xLgr", 2, 255, 1, e.xLgr, "Logradouro");
    g.wCampo(T::tcStr, "#16", "nro", 1, 60, 0, e.nro, "Número do Logradouro");
    g.wCampo(T::tcStr, "#17", "xCpl", 1, 60, 0, e.xCpl, "Complemento");
    g.wCampo(T::tcStr, "#18", "xBairro", 2, 60, 0, e.xBairro, "Bairro");
    g.wCampo(T::tcInt, "#19", "cMun", 7, 7, 1, m.cMun, "Código IBGE do município");
    g.wCampo(T::tcStr, "#20", "xMun", 2, 60, 1, m.xMun, "Nome do município");
    g.wCampo(T::tcInt, "#21", "CEP", 8, 8, 0, e.CEP, "CEP");
    g.wCampo(T::tcStr, "#22", "UF", 2, 2, 1, m.UF, "Sigla da UF");
    // Takes the city code from the model but the UF after adjustment, as the parameter names
    // cMunModelo and UFAjustada require.
    AlertasEndereco("#19", "#22", e.cMun, m.UF);
    g.wGrupo("/enderFerro");
    g.wGrupo("/ferroEnv");
  }
}

// Writes one detVag group per wagon, as the last part of the ve200 rail group. Capacity and
// weights are in tonnes with two decimals.
void TCTeW::GerardetVag() {
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.ferrov.detVag;
  for (const auto& v : lista) {
    g.wGrupo("detVag", "#23");
    g.wCampo(T::tcInt, "#24", "nVag", 8, 8, 1, v.nVag, "Identificação do vagão");
    g.wCampo(T::tcDe2, "#25", "cap", 1, 5, 0, v.cap, "Capacidade em Toneladas");
    g.wCampo(T::tcStr, "#26", "tpVag", 3, 3, 0, v.tpVag, "Tipo de Vagão");
    g.wCampo(T::tcDe2, "#27", "pesoR", 1, 5, 1, v.pesoR, "Peso Real em Toneladas");
    g.wCampo(T::tcDe2, "#28", "pesoBC", 1, 5, 1, v.pesoBC, "Peso Base de Calculo de Frete em Toneladas");
    g.wGrupo("/detVag");
  }
  AlertaMaximo(lista.Count(), 990, "990", "#23", "detVag", "Identificação do vagão");
}

// Pipeline group, the same in every layout. The tariff uses the six-decimal type tcDe6, unlike the
// two-decimal money fields of the other modals, so small unit prices are not rounded away.
void TCTeW::GerarDuto() {
  auto& d = CTe.infCTeNorm.duto;
  auto& g = Gerador;
  g.wGrupo("duto", "#01");
  g.wCampo(T::tcDe6, "#02", "vTar", 1, 15, 0, d.vTar, "Valor da Tarifa");
  g.wCampo(T::tcDat, "#03", "dIni", 10, 10, 1, d.dIni, "Data inicial");
  g.wCampo(T::tcDat, "#04", "dFim", 10, 10, 1, d.dFim, "Data final");
  g.wGrupo("/duto");
}

void TCTeW::GerarMultimodal() {
  auto& m = CTe.infCTeNorm.multimodal;
  auto& g = Gerador;
  g.wGrupo("multimodal", "#01");
  g.wCampo(T::tcStr, "#02", "COTM", 1, 255, 1, m.COTM, "Número do Certificado do Operador de Transporte Multimodal");
  g.wCampo(T::tcStr, "#03", "indNegociavel", 1, 1, 1, indNegociavelToStr(m.indNegociavel), "Indicador Negociável");
  // The insurer's name opens the whole insurance block. A policy or endorsement number without
  // xSeg is therefore not written, and ve200 has no such block at all.
  if (!Ve200() && !m.xSeg.empty()) {
    g.wGrupo("seg", "#04");
    g.wGrupo("infSeg", "#05");
    g.wCampo(T::tcStr, "#06", "xSeg", 1, 30, 0, m.xSeg, "Nome da Seguradora");
    g.wCampoCNPJ("#07", m.CNPJ, 1058, true);
    g.wGrupo("/infSeg");
    g.wCampo(T::tcStr, "#08", "nApol", 1, 20, 0, m.nApol, "Número da Apólice");
    g.wCampo(T::tcStr, "#09", "nAver", 1, 20, 0, m.nAver, "Número da Averbação");
    g.wGrupo("/seg");
  }
  g.wGrupo("/multimodal");
}

}  // namespace cte

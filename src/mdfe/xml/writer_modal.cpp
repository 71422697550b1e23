// The infModal group: road, air, waterway and rail.
#include "dfe/util.h"
#include "mdfe/xml/writer.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;
using dfe::TpcnTipoCampo;
using dfe::TIndicador;

// Opens the group that carries the modal's layout version and lets one method fill it, chosen by
// the modal code. A code other than 1 to 4 would leave the group without content.
void TMDFeW::GerarInfModal() {
  // The attribute travels inside the group name, so the opening tag includes versaoModal while the
  // closing call below names just the element.
  Gerador.wGrupo("infModal versaoModal=\"" + GetVersaoModalMDFe(VersaoDF, MDFe.Ide.modal) + "\"", "#041");
  const std::string modal = ModalToStr(MDFe.Ide.modal);
  if (modal == "1")
    GerarRodo();
  else if (modal == "2")
    GerarAereo();
  else if (modal == "3")
    GerarAquav();
  else if (modal == "4")
    GerarFerrov();
  Gerador.wGrupo("/infModal");
}

void TMDFeW::GerarRodo() {
  auto& g = Gerador;
  auto& rodo = MDFe.rodo;
  g.wGrupo("rodo", "#01");
  if (Versao300()) {
    const auto& antt = rodo.infANTT;
    // Any one of the five is enough to open infANTT, and none of them leaves it out. A toll
    // category without a voucher does not count, in line with GerarValePedagio, which writes
    // nothing without vouchers.
    if (!antt.RNTRC.empty() || antt.infCIOT.Count() > 0 || antt.valePed.disp.Count() > 0 ||
        antt.infContratante.Count() > 0 || antt.infPag.Count() > 0) {
      g.wGrupo("infANTT", "#02");
      // The registration is reduced to digits before its size of 8 is judged, so 12.345.678 is
      // written as 12345678.
      g.wCampo(TpcnTipoCampo::tcStr, "#02", "RNTRC", 8, 8, 0, pu::OnlyNumber(antt.RNTRC),
               "Registro Nacional de Transportadores Rodoviários de Carga");
      GerarInfCIOT();
      GerarValePedagio();
      GerarInfContratante();
      GerarInfPag();
      g.wGrupo("/infANTT");
    }
  } else {
    g.wCampo(TpcnTipoCampo::tcStr, "#02", "RNTRC", 8, 8, 0, pu::OnlyNumber(rodo.RNTRC),
             "Registro Nacional de Transportadores Rodoviários de Carga");
    g.wCampo(TpcnTipoCampo::tcStr, "#03", "CIOT", 12, 12, 0, rodo.CIOT, "Código Identificador da Operação de Transporte");
  }
  GerarVeiculoTracao();
  GerarVeiculoReboq();
  // In layout 1.00 the toll vouchers come after the vehicles, whereas in 3.00 they were already
  // written inside infANTT. Moving this call would break the element order of the older layout.
  if (!Versao300()) GerarValePedagio100();
  g.wCampo(TpcnTipoCampo::tcStr, "#45", "codAgPorto", 1, 16, 0, rodo.codAgPorto, "Código de Agendamento no Porto");
  if (Versao300()) GerarLacRodo();
  g.wGrupo("/rodo");
}

// Each CIOT is written with the CNPJ or CPF of the party responsible for it, so one trip can list
// several.
void TMDFeW::GerarInfCIOT() {
  auto& g = Gerador;
  const auto& lista = MDFe.rodo.infANTT.infCIOT;
  for (const auto& c : lista) {
    g.wGrupo("infCIOT", "#04");
    g.wCampo(TpcnTipoCampo::tcStr, "#05", "CIOT", 12, 12, 0, c.CIOT, "Código Identificador da Operação de Transporte");
    g.wCampoCNPJCPF("#06", "#07", c.CNPJCPF);
    g.wGrupo("/infCIOT");
  }
  if (lista.Count() > 990) AlertaOcorrencias("#04", "infCIOT", 990);
}

// Layout 3.00 form of the toll vouchers. CNPJPg is expected as bare digits because its size picks
// the tag: 14 characters give CNPJPg, while any other size, empty included, goes to CPFPg with an
// expected size of 11.
void TMDFeW::GerarValePedagio() {
  auto& g = Gerador;
  const auto& vp = MDFe.rodo.infANTT.valePed;
  if (vp.disp.Count() == 0) return;
  g.wGrupo("valePed", "#23");
  for (const auto& d : vp.disp) {
    g.wGrupo("disp", "#24");
    g.wCampo(TpcnTipoCampo::tcStr, "#25", "CNPJForn", 14, 14, 1, d.CNPJForn, "CNPJ da empresa fornecedora do Vale-Pedágio");
    // The payer may be a company or a person; the length tells which.
    if (d.CNPJPg.size() == 14)
      g.wCampo(TpcnTipoCampo::tcStr, "#26", "CNPJPg", 14, 14, 0, d.CNPJPg,
               "CNPJ do responsável pelo pagamento do Vale-Pedágio");
    else
      g.wCampo(TpcnTipoCampo::tcStr, "#26", "CPFPg", 11, 11, 0, d.CNPJPg,
               "CNPJ do responsável pelo pagamento do Vale-Pedágio");
    g.wCampo(TpcnTipoCampo::tcStr, "#27", "nCompra", 1, 20, 0, d.nCompra, "Número do comprovante de compra");
    g.wCampo(TpcnTipoCampo::tcDe2, "#20", "vValePed", 1, 15, 1, d.vValePed, "Valor do Vale-Pedagio");
    g.wCampo(TpcnTipoCampo::tcStr, "#", "tpValePed", 1, 2, 0, tpValePedToStr(d.tpValePed), "Tipo de Vale Pedágio");
    g.wGrupo("/disp");
  }
  if (vp.disp.Count() > 990) AlertaOcorrencias("#24", "disp", 990);
  // The category describes the whole vehicle combination, so it is written once, after the last
  // voucher.
  g.wCampo(TpcnTipoCampo::tcStr, "#", "categCombVeic", 1, 2, 0, categCombVeicToStr(vp.categCombVeic),
           "Categoria de Combinação Veicular");
  g.wGrupo("/valePed");
}

// Layout 1.00 form, read from rodo.valePed and not from infANTT. It has no voucher value, type or
// vehicle category, and the payer is passed as a CNPJ whatever its size.
void TMDFeW::GerarValePedagio100() {
  auto& g = Gerador;
  const auto& vp = MDFe.rodo.valePed;
  if (vp.disp.Count() == 0) return;
  g.wGrupo("valePed", "#23");
  for (const auto& d : vp.disp) {
    g.wGrupo("disp", "#24");
    g.wCampo(TpcnTipoCampo::tcStr, "#25", "CNPJForn", 14, 14, 1, d.CNPJForn, "CNPJ da empresa fornecedora do Vale-Pedágio");
    g.wCampo(TpcnTipoCampo::tcStr, "#26", "CNPJPg", 14, 14, 0, d.CNPJPg,
             "CNPJ do responsável pelo pagamento do Vale-Pedágio");
    g.wCampo(TpcnTipoCampo::tcStr, "#27", "nCompra", 1, 20, 0, d.nCompra, "Número do comprovante de compra");
    g.wGrupo("/disp");
  }
  if (vp.disp.Count() > 990) AlertaOcorrencias("#24", "disp", 990);
  g.wGrupo("/valePed");
}

// Each contractor is identified either by a foreign document or by CNPJ/CPF, never by both.
void TMDFeW::GerarInfContratante() {
  auto& g = Gerador;
  const auto& lista = MDFe.rodo.infANTT.infContratante;
  for (const auto& c : lista) {
    g.wGrupo("infContratante", "#15");
    g.wCampo(TpcnTipoCampo::tcStr, "#", "xNome", 2, 60, 0, c.xNome, "Razão social ou Nome");
    // The foreign document wins: when it is filled, a CNPJ or CPF also present in the tree is not
    // written.
    if (!c.idEstrangeiro.empty())
      g.wCampo(TpcnTipoCampo::tcStr, "#", "idEstrangeiro", 2, 20, 0, c.idEstrangeiro, "***");
    else
      g.wCampoCNPJCPF("#16", "#17", c.CNPJCPF);
    // Both parts of the contract are needed. A number with a global value of 0, or a value without
    // a number, leaves infContrato out without an alert.
    if (!c.infContrato.NroContrato.empty() && c.infContrato.vContratoGlobal != 0) {
      g.wGrupo("infContrato", "#22");
      g.wCampo(TpcnTipoCampo::tcStr, "#23", "NroContrato", 1, 20, 1, c.infContrato.NroContrato,
               "Numero do Contrato do Transportador");
      g.wCampo(TpcnTipoCampo::tcDe2, "#24", "vContratoGlobal", 1, 15, 1, c.infContrato.vContratoGlobal,
               "Valor Global do Contrato");
      g.wGrupo("/infContrato");
    }
    g.wGrupo("/infContratante");
  }
  if (lista.Count() > 990) AlertaOcorrencias("#15", "infContratante", 990);
}

// Writes one infPag per payer: identification, cost components, contract values, instalments and
// bank data, in the order the layout sets. The totals are taken from the tree as they are; nothing
// here compares vContrato with the sum of the components or instalments.
void TMDFeW::GerarInfPag() {
  auto& g = Gerador;
  const auto& lista = MDFe.rodo.infANTT.infPag;
  for (const auto& p : lista) {
    g.wGrupo("infPag", "#");
    g.wCampo(TpcnTipoCampo::tcStr, "#", "xNome", 2, 60, 0, p.xNome, "Razão social ou Nome");
    if (!p.idEstrangeiro.empty())
      g.wCampo(TpcnTipoCampo::tcStr, "#", "idEstrangeiro", 2, 20, 0, p.idEstrangeiro, "Identificação do Estrangeiro");
    else
      g.wCampoCNPJCPF("#", "#", p.CNPJCPF);

    // The components are repeated groups of type, value and optional text; their limit is checked
    // for each payer separately.
    for (const auto& c : p.Comp) {
      g.wGrupo("Comp", "#");
      g.wCampo(TpcnTipoCampo::tcStr, "#", "tpComp", 2, 2, 1, TCompToStr(c.tpComp),
               "Tipo de Componente de Pagamento do Frete");
      g.wCampo(TpcnTipoCampo::tcDe2, "#", "vComp", 1, 15, 1, c.vComp, "Valor do Componente de Pagamento do Frete");
      g.wCampo(TpcnTipoCampo::tcStr, "#", "xComp", 2, 60, 0, c.xComp,
               "Descrição do Componente de Pagamento do Frete (Outros)");
      g.wGrupo("/Comp");
    }
    if (p.Comp.Count() > 990) AlertaOcorrencias("#", "Comp", 990);

    g.wCampo(TpcnTipoCampo::tcDe2, "#", "vContrato", 1, 15, 1, p.vContrato, "Valor do Contrato");
    g.wCampo(TpcnTipoCampo::tcStr, "#", "indAltoDesemp", 1, 1, 0, indAltoDesempToStr(p.indAltoDesemp), "");
    g.wCampo(TpcnTipoCampo::tcStr, "#", "indPag", 1, 1, 1, TIndPagToStr(p.indPag), "Indicador da forma de pagamento");
    g.wCampo(TpcnTipoCampo::tcDe2, "#", "vAdiant", 1, 15, 0, p.vAdiant, "Valor do Adiantamento");
    // The field exists only as the value 1. For no anticipation it is left out, not written as 0.
    if (p.indAntecipaAdiant == TIndicador::tiSim)
      g.wCampo(TpcnTipoCampo::tcStr, "#", "indAntecipaAdiant", 1, 1, 1, "1", "");

    // Instalments are written only for payment on term. If the payment is of another kind, a list
    // left in the tree is ignored without an alert.
    if (p.indPag == TIndPag::ipPrazo) {
      for (const auto& pz : p.infPrazo) {
        g.wGrupo("infPrazo", "#");
        // The instalment number has a fixed width of three, so 3 is written as 003.
        g.wCampo(TpcnTipoCampo::tcStr, "#", "nParcela", 3, 3, 1, pu::IntToStrZero(pz.nParcela, 3), "Numero da Parcela");
        g.wCampo(TpcnTipoCampo::tcDat, "#", "dVenc", 10, 10, 1, pz.dVenc, "Data de vencimento");
        g.wCampo(TpcnTipoCampo::tcDe2, "#", "vParcela", 1, 15, 1, pz.vParcela, "Valor da Parcela");
        g.wGrupo("/infPrazo");
      }
      if (p.infPrazo.Count() > 990) AlertaOcorrencias("#", "infPrazo", 990);
    }

    // This stands outside the instalment test, so it is handed to the writer for every form of
    // payment.
    g.wCampo(TpcnTipoCampo::tcStr, "#", "tpAntecip", 1, 1, 0, tpAntecipToStr(p.tpAntecip),
             "Tipo de Permissão de Antecipação das parcelas");

    const auto& b = p.infBanc;
    // Exactly one way of payment is written, the first one filled: the PIX key, then the CNPJ of
    // the payment institution, then bank and branch. A PIX key therefore hides any bank data also
    // present in the tree.
    g.wGrupo("infBanc", "#");
    if (!b.PIX.empty()) {
      g.wCampo(TpcnTipoCampo::tcStr, "#", "PIX", 2, 60, 1, b.PIX, "Chave PIX");
    } else if (!b.CNPJIPEF.empty()) {
      g.wCampo(TpcnTipoCampo::tcStr, "#", "CNPJIPEF", 14, 14, 1, b.CNPJIPEF,
               "CNPJ da Instituição de pagamento Eletrônico do Frete");
    } else {
      // This is also the branch taken when no bank data is filled at all, so the empty bank and
      // branch codes are still passed on for their sizes to be checked.
      g.wCampo(TpcnTipoCampo::tcStr, "#", "codBanco", 3, 5, 1, b.codBanco, "Código do Banco");
      g.wCampo(TpcnTipoCampo::tcStr, "#", "codAgencia", 1, 10, 1, b.codAgencia, "Código da Agência");
    }
    g.wGrupo("/infBanc");
    g.wGrupo("/infPag");
  }
  if (lista.Count() > 990) AlertaOcorrencias("#", "infPag", 990);
}

// Shared by the tractor and the trailers, whose owner fields differ only in their ids. The caller
// gives the id of the group and the number of the first field, and the other ids are counted from
// there.
void TMDFeW::GerarProp(const Tprop& prop, std::string_view idGrupo, int idBase) {
  auto& g = Gerador;
  // Any one of the three makes the owner count as informed. If all are empty the group is left
  // out, and a state or state registration on its own is not enough to write it.
  if (prop.CNPJCPF.empty() && prop.RNTRC.empty() && prop.xNome.empty()) return;
  // With idBase 11, as for the tractor, id(0) gives #11 and id(6) gives #17; with 31, as for the
  // trailers, they give #31 and #37.
  auto id = [idBase](int k) { return "#" + std::to_string(idBase + k); };
  g.wGrupo("prop", idGrupo);
  g.wCampoCNPJCPF(id(0), id(1), prop.CNPJCPF);
  g.wCampo(TpcnTipoCampo::tcStr, id(2), "RNTRC", 8, 8, 1, pu::OnlyNumber(prop.RNTRC),
           "Registro Nacional de Transportadores Rodoviários de Carga");
  g.wCampo(TpcnTipoCampo::tcStr, id(3), "xNome", 2, 60, 1, prop.xNome, "Razão social ou Nome");
  // An owner without registration, or exempt from it, is no size error.
  if (prop.IE.empty() || prop.IE == "ISENTO")
    g.wCampo(TpcnTipoCampo::tcStr, id(4), "IE", 0, 14, 1, prop.IE, "Inscrição Estadual");
  else
    g.wCampo(TpcnTipoCampo::tcStr, id(4), "IE", 2, 14, 1, pu::OnlyNumber(prop.IE), "Inscrição Estadual");
  g.wCampo(TpcnTipoCampo::tcStr, id(5), "UF", 2, 2, 1, prop.UF, "Sigla da UF");
  // Checked even when empty, unlike the state of the vehicle itself, which is validated only if it
  // is filled.
  if (!dfe::ValidarUF(prop.UF)) g.wAlerta(id(5), "UF", "Sigla da UF", dfe::kMsgInvalido);
  g.wCampo(TpcnTipoCampo::tcStr, id(6), "tpProp", 1, 1, 1, dfe::TpPropToStr(prop.tpProp), "Tipo de Proprietário");
  g.wGrupo("/prop");
}

// The tractor is always written, with no test for an empty one, as the rodo group is built around
// it. Owner and drivers stand between the capacities and the body type, and that order has to be
// kept.
void TMDFeW::GerarVeiculoTracao() {
  auto& g = Gerador;
  const auto& v = MDFe.rodo.veicTracao;
  g.wGrupo("veicTracao", "#04");
  g.wCampo(TpcnTipoCampo::tcStr, "#05", "cInt", 1, 10, 0, v.cInt, "Código interno do veículo");
  g.wCampo(TpcnTipoCampo::tcStr, "#06", "placa", 1, 7, 1, v.placa, "Placa do Veículo");
  g.wCampo(TpcnTipoCampo::tcStr, "#06a", "RENAVAM", 9, 11, 0, v.RENAVAM, "RENAVAM");
  g.wCampo(TpcnTipoCampo::tcInt, "#07", "tara", 1, 6, 1, v.tara, "Tara em KG");
  g.wCampo(TpcnTipoCampo::tcInt, "#08", "capKG", 1, 6, 0, v.capKG, "Capacidade em KG");
  g.wCampo(TpcnTipoCampo::tcInt, "#09", "capM3", 1, 3, 0, v.capM3, "Capacidade em m3");
  // The owner's fields take ids #11 to #17, which leads on to #18 for the drivers.
  GerarProp(v.prop, "#32", 11);
  for (const auto& c : v.condutor) {
    g.wGrupo("condutor", "#18");
    g.wCampo(TpcnTipoCampo::tcStr, "#19", "xNome", 2, 60, 1, c.xNome, "Razão social ou Nome");
    g.wCampo(TpcnTipoCampo::tcStr, "#20", "CPF", 11, 11, 1, c.CPF, "CPF");
    g.wGrupo("/condutor");
  }
  // Ten drivers pass; with eleven all are written and the alert is added.
  if (v.condutor.Count() > 10) AlertaOcorrencias("#18", "condutor", 10);
  g.wCampo(TpcnTipoCampo::tcStr, "#21", "tpRod", 2, 2, 1, dfe::TpRodadoToStr(v.tpRod), "Tipo de Rodado");
  g.wCampo(TpcnTipoCampo::tcStr, "#22", "tpCar", 2, 2, 1, dfe::TpCarroceriaToStr(v.tpCar), "Tipo de Carroceria");
  g.wCampo(TpcnTipoCampo::tcStr, "#23", "UF", 2, 2, 0, v.UF, "Sigla da UF");
  // The state is optional here, so only a filled value is checked against the known ones.
  if (!v.UF.empty() && !dfe::ValidarUF(v.UF)) g.wAlerta("#23", "UF", "Sigla da UF", dfe::kMsgInvalido);
  g.wGrupo("/veicTracao");
}

// Trailers repeat the tractor's fields without drivers and wheel type. Each has its own owner
// group, and an empty list writes nothing.
void TMDFeW::GerarVeiculoReboq() {
  auto& g = Gerador;
  const auto& lista = MDFe.rodo.veicReboque;
  for (const auto& v : lista) {
    g.wGrupo("veicReboque", "#24");
    g.wCampo(TpcnTipoCampo::tcStr, "#25", "cInt", 1, 10, 0, v.cInt, "Código interno do veículo");
    g.wCampo(TpcnTipoCampo::tcStr, "#26", "placa", 1, 7, 1, v.placa, "Placa do Veículo");
    g.wCampo(TpcnTipoCampo::tcStr, "#26a", "RENAVAM", 9, 11, 0, v.RENAVAM, "RENAVAM");
    g.wCampo(TpcnTipoCampo::tcInt, "#27", "tara", 1, 6, 1, v.tara, "Tara em KG");
    // Passed with 1 where the tractor passes 0 for the same field, so the two calls cannot simply
    // be merged.
    g.wCampo(TpcnTipoCampo::tcInt, "#28", "capKG", 1, 6, 1, v.capKG, "Capacidade em KG");
    g.wCampo(TpcnTipoCampo::tcInt, "#29", "capM3", 1, 3, 0, v.capM3, "Capacidade em m3");
    // Base 31 gives the owner #31 to #37, right before #38 of the body type.
    GerarProp(v.prop, "#30", 31);
    g.wCampo(TpcnTipoCampo::tcStr, "#38", "tpCar", 2, 2, 1, dfe::TpCarroceriaToStr(v.tpCar), "Tipo de Carroceria");
    g.wCampo(TpcnTipoCampo::tcStr, "#39", "UF", 2, 2, 0, v.UF, "Sigla da UF");
    if (!v.UF.empty() && !dfe::ValidarUF(v.UF)) g.wAlerta("#39", "UF", "Sigla da UF", dfe::kMsgInvalido);
    g.wGrupo("/veicReboque");
  }
  if (lista.Count() > 3) AlertaOcorrencias("#15", "veicReboque", 3);
}

// Seals of the road vehicle, called for layout 3.00 only and last in the rodo group, after
// codAgPorto.
void TMDFeW::GerarLacRodo() {
  auto& g = Gerador;
  const auto& lista = MDFe.rodo.lacRodo;
  for (const auto& l : lista) {
    g.wGrupo("lacRodo", "#57");
    g.wCampo(TpcnTipoCampo::tcStr, "#58", "nLacre", 1, 20, 1, l.nLacre, "Número dos Lacres");
    g.wGrupo("/lacRodo");
  }
  if (lista.Count() > 990) AlertaOcorrencias("#57", "lacRodo", 990);
}

// The air group is the same in both layouts and has no lists. The flight date is the only field
// passed with 0 in place of 1.
void TMDFeW::GerarAereo() {
  auto& g = Gerador;
  const auto& a = MDFe.aereo;
  g.wGrupo("aereo", "#01");
  g.wCampo(TpcnTipoCampo::tcStr, "#02", "nac", 1, 4, 1, a.nac, "Marca da Nacionalidade da Aeronave");
  g.wCampo(TpcnTipoCampo::tcStr, "#03", "matr", 1, 6, 1, a.matr, "Marca da Matricula da Aeronave");
  g.wCampo(TpcnTipoCampo::tcStr, "#04", "nVoo", 5, 9, 1, a.nVoo, "Número do Vôo");
  g.wCampo(TpcnTipoCampo::tcStr, "#05", "cAerEmb", 3, 4, 1, a.cAerEmb, "Aeródromo de Embarque");
  g.wCampo(TpcnTipoCampo::tcStr, "#06", "cAerDes", 3, 4, 1, a.cAerDes, "Aeródromo de Destino");
  g.wCampo(TpcnTipoCampo::tcDat, "#07", "dVoo", 10, 10, 0, a.dVoo, "Data do Vôo");
  g.wGrupo("/aereo");
}

// Writes the vessel and voyage first, then the lists of terminals, convoy vessels and empty units.
// The layouts differ in a few fields between the common ones, which is why the version is tested
// at several points and not once.
void TMDFeW::GerarAquav() {
  auto& g = Gerador;
  const auto& a = MDFe.aquav;
  g.wGrupo("aquav", "#01");
  // The two layouts identify the ship's side differently: 1.00 takes the CNPJ of the shipping
  // agency, 3.00 the irin in the same position.
  if (!Versao300())
    g.wCampo(TpcnTipoCampo::tcStr, "#02", "CNPJAgeNav", 14, 14, 1, a.CNPJAgeNav, "CNPJ da Agência de Navegação");
  else
    g.wCampo(TpcnTipoCampo::tcStr, "#03", "irin", 1, 10, 1, a.irin, "Irin do navio sempre deverá ser informado");
  g.wCampo(TpcnTipoCampo::tcStr, "#04", "tpEmb", 2, 2, 1, a.tpEmb, "Tipo de Embarcação");
  g.wCampo(TpcnTipoCampo::tcStr, "#05", "cEmbar", 1, 10, 1, a.cEmbar, "Código da Embarcação");
  g.wCampo(TpcnTipoCampo::tcStr, "#06", "xEmbar", 1, 60, 1, a.xEmbar, "Nome da Embarcação");
  g.wCampo(TpcnTipoCampo::tcStr, "#07", "nViag", 1, 10, 1, a.nViagem, "Número da Viagem");
  g.wCampo(TpcnTipoCampo::tcStr, "#08", "cPrtEmb", 1, 5, 1, a.cPrtEmb, "Código do Porto de Embarque");
  g.wCampo(TpcnTipoCampo::tcStr, "#09", "cPrtDest", 1, 5, 1, a.cPrtDest, "Código do Porto de Destino");
  if (Versao300()) {
    g.wCampo(TpcnTipoCampo::tcStr, "#10", "prtTrans", 1, 60, 0, a.prtTrans, "Porto de Transbordo");
    // tpNav may hold no value and is dereferenced only after this test; an unset one leaves the
    // field out.
    if (a.tpNav)
      g.wCampo(TpcnTipoCampo::tcStr, "#11", "tpNav", 1, 1, 0, dfe::TpNavegacaoToStr(*a.tpNav), "Tipo de Navegação");
  }

  for (const auto& t : a.infTermCarreg) {
    g.wGrupo("infTermCarreg", "#12");
    g.wCampo(TpcnTipoCampo::tcStr, "#13", "cTermCarreg", 1, 8, 1, t.cTermCarreg, "Código do Terminal de Carregamento");
    g.wCampo(TpcnTipoCampo::tcStr, "#13", "xTermCarreg", 1, 60, 1, t.xTermCarreg, "Nome do Terminal de Carregamento");
    g.wGrupo("/infTermCarreg");
  }
  if (a.infTermCarreg.Count() > 5) AlertaOcorrencias("#12", "infTermCarreg", 5);

  for (const auto& t : a.infTermDescarreg) {
    g.wGrupo("infTermDescarreg", "#14");
    g.wCampo(TpcnTipoCampo::tcStr, "#15", "cTermDescarreg", 1, 8, 1, t.cTermDescarreg,
             "Código do Terminal de Descarregamento");
    g.wCampo(TpcnTipoCampo::tcStr, "#15", "xTermDescarreg", 1, 60, 1, t.xTermDescarreg,
             "Nome do Terminal de Descarregamento");
    g.wGrupo("/infTermDescarreg");
  }
  if (a.infTermDescarreg.Count() > 5) AlertaOcorrencias("#14", "infTermDescarreg", 5);

  for (const auto& e : a.infEmbComb) {
    g.wGrupo("infEmbComb", "#16");
    g.wCampo(TpcnTipoCampo::tcStr, "#17", "cEmbComb", 1, 10, 1, e.cEmbComb, "Código da Embarcação do comboio");
    // The barge name exists in layout 3.00 only; in 1.00 the group holds just the vessel code.
    if (Versao300()) g.wCampo(TpcnTipoCampo::tcStr, "#18", "xBalsa", 1, 60, 1, e.xBalsa, "Identificador da Balsa");
    g.wGrupo("/infEmbComb");
  }
  if (a.infEmbComb.Count() > 30) AlertaOcorrencias("#16", "infEmbComb", 30);

  for (const auto& u : a.infUnidCargaVazia) {
    g.wGrupo("infUnidCargaVazia", "#019");
    g.wCampo(TpcnTipoCampo::tcStr, "#020", "idUnidCargaVazia", 1, 20, 1, u.idUnidCargaVazia,
             "Identificação da Unidade de Carga");
    g.wCampo(TpcnTipoCampo::tcStr, "#021", "tpUnidCargaVazia", 1, 1, 1, dfe::UnidCargaToStr(u.tpUnidCargaVazia),
             "Tipo de Unidade de Carga");
    g.wGrupo("/infUnidCargaVazia");
  }
  // Comparing with >= 1000 is the same as more than 999, the limit given to the alert: 999 units
  // pass and 1000 do not.
  if (a.infUnidCargaVazia.Count() >= 1000) AlertaOcorrencias("#19", "infUnidCargaVazia", 999);

  // Empty transport units belong to layout 3.00. In 1.00 a filled list is skipped, along with its
  // limit check.
  if (Versao300()) {
    for (const auto& u : a.infUnidTranspVazia) {
      g.wGrupo("infUnidTranspVazia", "#022");
      g.wCampo(TpcnTipoCampo::tcStr, "#023", "idUnidTranspVazia", 1, 20, 1, u.idUnidTranspVazia,
               "Identificação da Unidade de Transporte");
      g.wCampo(TpcnTipoCampo::tcStr, "#024", "tpUnidTranspVazia", 1, 1, 1, dfe::UnidTranspToStr(u.tpUnidTranspVazia),
               "Tipo de Unidade de Transporte");
      g.wGrupo("/infUnidTranspVazia");
    }
    if (a.infUnidTranspVazia.Count() >= 1000) AlertaOcorrencias("#22", "infUnidTranspVazia", 999);
  }
  g.wGrupo("/aquav");
}

// Writes the train once and then a vag group per wagon. The trem group must be closed before the
// first wagon, since the two are siblings inside ferrov.
void TMDFeW::GerarFerrov() {
  auto& g = Gerador;
  const auto& f = MDFe.ferrov;
  g.wGrupo("ferrov", "#01");
  g.wGrupo("trem", "#02");
  g.wCampo(TpcnTipoCampo::tcStr, "#03", "xPref", 1, 10, 1, f.xPref, "Prefixo do Trem");
  // A date of zero means that the release time is not known, and the field is then left out
  // altogether.
  if (f.dhTrem.Value() > 0) {
    // Layout 3.00 wants the time with its zone offset: yyyy-mm-ddThh:mm:ss takes 19 characters and
    // an offset such as -03:00 adds 6, hence the size of 25. Layout 1.00 has no offset and keeps
    // 19.
    if (Versao300())
      g.wCampo(TpcnTipoCampo::tcStr, "#04", "dhTrem", 25, 25, 0, DataHoraComFuso(f.dhTrem),
               "Data e Hora de liberação do Trem na origem");
    else
      g.wCampo(TpcnTipoCampo::tcDatHor, "#04", "dhTrem", 19, 19, 0, f.dhTrem,
               "Data e Hora de liberação do Trem na origem");
  }
  g.wCampo(TpcnTipoCampo::tcStr, "#05", "xOri", 1, 3, 1, f.xOri, "Origem do Trem");
  g.wCampo(TpcnTipoCampo::tcStr, "#06", "xDest", 1, 3, 1, f.xDest, "Destino do Trem");
  g.wCampo(TpcnTipoCampo::tcInt, "#07", "qVag", 1, 3, 1, f.qVag, "Quantidade de vagões carregados");
  g.wGrupo("/trem");

  for (const auto& v : f.vag) {
    g.wGrupo("vag", "#08");
    // These three fields depend on the version number held in the tree and have to come before
    // serie.
    if (MDFe.infMDFe.versao >= 3.0) {
      g.wCampo(TpcnTipoCampo::tcDe3, "#09", "pesoBC", 1, 7, 1, v.pesoBC, "****");
      g.wCampo(TpcnTipoCampo::tcDe3, "#10", "pesoR", 1, 7, 1, v.pesoR, "****");
      g.wCampo(TpcnTipoCampo::tcStr, "#11", "tpVag", 1, 3, 0, v.tpVag, "****");
    }
    g.wCampo(TpcnTipoCampo::tcStr, "#12", "serie", 3, 3, 1, v.serie, "Número de série");
    g.wCampo(TpcnTipoCampo::tcInt, "#13", "nVag", 1, 8, 1, v.nVag, "Número de Identificação do vagão");
    g.wCampo(TpcnTipoCampo::tcInt, "#14", "nSeq", 1, 3, 0, v.nSeq, "Sequência do vagão na composição");
    g.wCampo(TpcnTipoCampo::tcDe3, "#15", "TU", 1, 7, 1, v.TU, "Tonelada Útil");
    g.wGrupo("/vag");
  }
  // The wagons are counted here from the list itself; qVag above is written as it stands in the
  // tree and is not compared with this count.
  if (f.vag.Count() > 990) AlertaOcorrencias("#08", "vag", 990);
  g.wGrupo("/ferrov");
}

}  // namespace mdfe

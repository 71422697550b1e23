/*
 * Holds and writes block 0 of the EFD file: the company, its accountant, participants, units,
 * items, assets, accounts and cost centres. CriaRegistros must run first; the caller then fills
 * the lists under register 0001, where a child register attaches to the parent added last. The
 * file comes out by calling WriteRegistro0000, WriteRegistro0001 and WriteRegistro0990 in that
 * order. Lines pass through Linha, which feeds the block total QTD_LIN_0 that the closing 0990
 * line reports, while that line does its own counting.
 */
#include "sped/efd/bloco_0.h"

#include <algorithm>

#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"
#include "sped/efd/internal/validacao.h"

namespace sped {

using namespace sped::internal;

// The length of the value picks the field compared: 14 characters search the CNPJ, 11 the CPF, any
// other length the participant code. The match is exact, so a CNPJ typed with punctuation has 18
// characters and is compared with COD_PART instead.
bool TRegistro0150List::LocalizaRegistro(const std::string& Value) const {
  for (const TRegistro0150& r : *this) {
    const std::string& chave = Value.size() == 14 ? r.CNPJ : Value.size() == 11 ? r.CPF : r.COD_PART;
    if (chave == Value) return true;
  }
  return false;
}

namespace {
// Linear search shared by the code lookups below; `chave` extracts the field to compare. The match
// is exact, and an empty list gives false.
template <class L, class F>
bool Existe(const L& lista, F chave, const std::string& valor) {
  for (const auto& r : lista)
    if (chave(r) == valor) return true;
  return false;
}
}  // namespace

// Lets the caller test a code before adding it: the write methods hand each entry of a list to
// Linha, duplicates included.
bool TRegistro0190List::LocalizaRegistro(const std::string& pUNID) const {
  return Existe(*this, [](const TRegistro0190& r) { return r.UNID; }, pUNID);
}
bool TRegistro0206List::LocalizaRegistro(const std::string& pCOD_COMB) const {
  return Existe(*this, [](const TRegistro0206& r) { return r.COD_COMB; }, pCOD_COMB);
}
bool TRegistro0200List::LocalizaRegistro(const std::string& pCOD_ITEM) const {
  return Existe(*this, [](const TRegistro0200& r) { return r.COD_ITEM; }, pCOD_ITEM);
}
bool TRegistro0300List::LocalizaRegistro(const std::string& pCOD_IND_BEM) const {
  return Existe(*this, [](const TRegistro0300& r) { return r.COD_IND_BEM; }, pCOD_IND_BEM);
}
bool TRegistro0400List::LocalizaRegistro(const std::string& pCOD_NAT) const {
  return Existe(*this, [](const TRegistro0400& r) { return r.COD_NAT; }, pCOD_NAT);
}

// Starts a generation with empty registers and zeroed counters, so nothing carries over from the
// previous one. Replacing the pointers destroys the old registers, and with them the target of any
// reference a caller still keeps.
void TBloco_0::CriaRegistros() {
  FRegistro0000 = std::make_unique<TRegistro0000>();
  FRegistro0001 = std::make_unique<TRegistro0001>();
  FRegistro0002 = std::make_unique<TRegistro0002>();
  FRegistro0990 = std::make_unique<TRegistro0990>();
  Registro0005Count = Registro0015Count = Registro0150Count = Registro0175Count = Registro0190Count = 0;
  Registro0200Count = Registro0205Count = Registro0206Count = Registro0210Count = Registro0220Count = 0;
  Registro0221Count = Registro0400Count = Registro0300Count = Registro0305Count = Registro0450Count = 0;
  Registro0460Count = Registro0500Count = Registro0600Count = 0;
}

// Once the registers are released, the write methods of 0000, 0001 and 0990 return without
// writing. The per-register counters are not touched, so they can still be read until the next
// CriaRegistros.
void TBloco_0::LiberaRegistros() {
  FRegistro0000.reset();
  FRegistro0001.reset();
  FRegistro0002.reset();
  FRegistro0990.reset();
}

// The new 0175 goes under the participant added last, so add the 0150 first and its changes before
// the next participant. With no 0150 there is no Last() to use, hence the error first.
TRegistro0175& TBloco_0::Registro0175New() {
  TRegistro0150List& lista = Registro0001().Registro0150;
  if (lista.Empty()) RaiseSemPai("0175", "0150");
  return lista.Last().Registro0175.New();
}

// Gives the item that a new child register belongs to, again the last one added. `filho` serves
// only to name the child in the error raised when there is no item yet.
TRegistro0200& TBloco_0::UltimoItem(const char* filho) {
  TRegistro0200List& itens = Registro0001().Registro0200;
  if (itens.Empty()) RaiseSemPai(filho, "0200");
  return itens.Last();
}

// An asset holds exactly one 0305, so nothing is added here: a second call for the same 0300
// returns the same register, and filling it overwrites the first values.
TRegistro0305& TBloco_0::Registro0305New() {
  TRegistro0300List& bens = Registro0001().Registro0300;
  if (bens.Empty()) RaiseSemPai("0305", "0300");
  return bens.Last().Registro0305;
}

// Counts a line only when AddRegistro kept it, so a line dropped by a hook does not inflate the
// 0990 total. Callers rely on the result in the same way for their own counters. FRegistro0990
// must exist.
bool TBloco_0::Linha(std::string linha, const TWriteRegistroEvent* hook) {
  if (!AddRegistro(std::move(linha), hook)) return false;
  ++FRegistro0990->QTD_LIN_0;
  return true;
}

bool TBloco_0::WriteRegistro0000() {
  if (!FRegistro0000) return false;
  // A reference, not a copy: what the hook on the next line changes in the register reaches both
  // the checks and the written line.
  const TRegistro0000& r = *FRegistro0000;
  LinhaDeGancho(OnBeforeWriteRegistro0000);
  Check(r.CNPJ.empty() || CNPJValido(r.CNPJ), "(0-0000) ENTIDADE: O CNPJ \"%s\" digitado é inválido!", {r.CNPJ});
  Check(r.CPF.empty() || CPFValido(r.CPF), "(0-0000) ENTIDADE: O CPF \"%s\" digitado é inválido!", {r.CPF});
  Check(UFValida(r.UF), "(0-0000) ENTIDADE: A UF \"%s\" digitada é inválido!", {r.UF});
  Check(IEValida(r.IE, r.UF), "(0-0000) ENTIDADE: A inscrição estadual \"%s\" digitada é inválida!", {r.IE});
  Check(MunicipioValido(r.COD_MUN), "(0-0000) ENTIDADE: O código do município \"%s\" digitado é inválido!",
        {std::to_string(r.COD_MUN)});
  // The result is kept in a variable because the closing hook has to run before returning, whether
  // or not the line was kept.
  bool gravada = Linha(LFill("0000") + LFill(CodVerToStr(r.COD_VER)) + LFill(Ord(r.COD_FIN), 1) + LFill(r.DT_INI) +
            LFill(r.DT_FIN) + LFill(r.NOME) + LFill(r.CNPJ) + LFill(r.CPF) + LFill(r.UF) + LFill(r.IE) +
            LFill(r.COD_MUN, 7) + LFill(r.IM) + LFill(r.SUFRAMA) + LFill(IndPerfilToStr(r.IND_PERFIL)) +
            LFill(Ord(r.IND_ATIV), 1),
        &OnWriteRegistro0000);
  LinhaDeGancho(OnAfterWriteRegistro0000);
  return gravada;
}

// The sequence of calls is the order of the registers in the file. 0002 stands before the IND_MOV
// test, so it does not depend on the block having data; the others are written only with
// imComDados.
void TBloco_0::WriteRegistro0001() {
  if (!FRegistro0001) return;
  TRegistro0001& r = *FRegistro0001;
  Linha(LFill("0001") + LFill(Ord(r.IND_MOV), 0));
  WriteRegistro0002();
  if (r.IND_MOV != TVAZaIndMov::imComDados) return;
  WriteRegistro0005(r);
  WriteRegistro0015(r);
  WriteRegistro0100(r);
  WriteRegistro0150(r);
  WriteRegistro0190(r);
  WriteRegistro0200(r);
  WriteRegistro0300(r);
  WriteRegistro0400(r);
  WriteRegistro0450(r);
  WriteRegistro0460(r);
  WriteRegistro0500(r);
  WriteRegistro0600(r);
}

// Both conditions must hold: a period starting on 31/12/2019 gets no 0002 even for an industrial
// company, nor does a later period for any other activity.
bool TBloco_0::Escreve0002() const {
  return IniciaEmOuApos(2020, 1, 1) && Registro0000().IND_ATIV == TVAZaIndAtiv::atIndustrial;
}

void TBloco_0::WriteRegistro0002() {
  if (!Escreve0002()) return;
  const TRegistro0002& r = *FRegistro0002;
  Check(!r.CLAS_ESTAB_IND.empty(),
        "(0-0002) Contribuinte Industrial ou equiparado a industrial deve ser informada a classificação do "
        "estabelecimento conforme tabela 4.5.5!");
  Linha(LFill("0002") + LFill(r.CLAS_ESTAB_IND));
}

void TBloco_0::WriteRegistro0005(TRegistro0001& reg0001) {
  const TRegistro0005& r = reg0001.Registro0005;
  const std::string& uf = Registro0000().UF;
  // Checked as it is written: eight characters.
  Check(CEPValido(LFill(r.CEP, 8).substr(Delimitador().size()), uf),
        "(0-0005) COMPLEMENTO DA ENTIDADE \"%s\": O CEP \"%s\" digitada é inválido para a unidade de federação \"%s\"!",
        {r.FANTASIA, r.CEP, uf});
  if (Linha(LFill("0005") + LFill(r.FANTASIA) + LFill(r.CEP, 8) + LFill(r.ENDERECO) + LFill(r.NUM) +
            LFill(r.COMPL) + LFill(r.BAIRRO) + LFill(r.FONE) + LFill(r.FAX) + LFill(r.EMAIL)))
    ++Registro0005Count;
}

void TBloco_0::WriteRegistro0015(TRegistro0001& reg0001) {
  for (const TRegistro0015& r : reg0001.Registro0015) {
    Check(UFValida(r.UF_ST), "(0-0015) CONTRIBUINTE SUBSTITUTO: A UF \"%s\" digitada é inválido!", {r.UF_ST});
    // The registration is checked against the state of the same entry, not the company's state in
    // 0000.
    Check(IEValida(r.IE_ST, r.UF_ST), "(0-0015) CONTRIBUINTE SUBSTITUTO: A Inscrição Estadual \"%s\" digitada é inválida!",
          {r.IE_ST});
    if (Linha(LFill("0015") + LFill(r.UF_ST) + LFill(r.IE_ST))) ++Registro0015Count;
  }
}

// The accountant is a single register, not a list, so a block with data always reaches these
// checks, even when nobody filled it in. The line has no counter of its own and shows only in the
// block total.
void TBloco_0::WriteRegistro0100(TRegistro0001& reg0001) {
  const TRegistro0100& r = reg0001.Registro0100;
  Check(r.CPF.empty() || CPFValido(r.CPF), "(0-0100) CONTADOR: %s, o CPF \"%s\" digitado é inválido!", {r.NOME, r.CPF});
  Check(r.CNPJ.empty() || CNPJValido(r.CNPJ), "(0-0100) CONTADOR: %s, o CNPJ \"%s\" digitado é inválido!",
        {r.NOME, r.CNPJ});
  Check(MunicipioValido(r.COD_MUN), "(0-0100) CONTADOR: %s, o código do município \"%s\" digitado é inválido!",
        {r.NOME, std::to_string(r.COD_MUN)});
  Check(!r.NOME.empty(), "(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!");
  Linha(LFill("0100") + LFill(r.NOME) + LFill(r.CPF) + LFill(r.CRC) + LFill(r.CNPJ) + LFill(r.CEP, 8) +
        LFill(r.ENDERECO) + LFill(r.NUM) + LFill(r.COMPL) + LFill(r.BAIRRO) + LFill(r.FONE) + LFill(r.FAX) +
        LFill(r.EMAIL) + LFill(r.COD_MUN, 7));
}

void TBloco_0::WriteRegistro0150(TRegistro0001& reg0001) {
  for (TRegistro0150& r : reg0001.Registro0150) {
    // Brazil's country code is accepted with or without its leading zero. Anything else, an empty
    // code included, counts as foreign.
    bool estrangeiro = r.COD_PAIS != "01058" && r.COD_PAIS != "1058";
    if (!r.CNPJ.empty())
      Check(CNPJValido(r.CNPJ), "(0-0150) %s-%s, o CNPJ \"%s\" digitado é inválido!", {r.COD_PART, r.NOME, r.CNPJ});
    if (!r.CPF.empty())
      Check(CPFValido(r.CPF), "(0-0150) %s-%s, o CPF \"%s\" digitado é inválido!", {r.COD_PART, r.NOME, r.CPF});
    // Joining CNPJ and CPF shows whichever one is filled, without a separate message for each.
    Check(!r.NOME.empty(), "(0-0150) O nome do participante com CPF/CNPJ %s é obrigatório!", {r.CNPJ + r.CPF});
    Check(!r.ENDERECO.empty(), "(0-150) O Endereço do participante \"%s - %s - CPF/CNPJ %s\" é obrigatório!",
          {r.COD_PART, r.NOME, r.CNPJ + r.CPF});
    // A foreign participant gets the fixed code 9999999, whatever COD_MUN holds.
    std::string mun = estrangeiro ? LFill("9999999") : LFill(r.COD_MUN, 7);
    if (Linha(LFill("0150") + LFill(r.COD_PART) + LFill(r.NOME) + LFill(r.COD_PAIS) + LFill(r.CNPJ) + LFill(r.CPF) +
              LFill(r.IE) + mun + LFill(r.SUFRAMA) + LFill(r.ENDERECO) + LFill(r.NUM) + LFill(r.COMPL) +
              LFill(r.BAIRRO)))
      ++Registro0150Count;
    // Written inside the loop so that the changes follow directly after their own participant.
    WriteRegistro0175(r);
  }
}

void TBloco_0::WriteRegistro0175(TRegistro0150& reg0150) {
  for (const TRegistro0175& r : reg0150.Registro0175) {
    // Both ends are included: for a period of 01/01 to 31/01, a change dated 01/01 or 31/01 passes
    // and one dated 01/02 does not.
    Check(r.DT_ALT >= DT_INI && r.DT_ALT <= DT_FIN,
          "(0-0175) ALTERAÇÃO NO CADASTRO DE CLIENTES/FORNECEDORES: A data da alteração deve estar no intervalo de: %s a %s!",
          {platform::util::FormatDateTime("dd/mm/yyyy", DT_INI), platform::util::FormatDateTime("dd/mm/yyyy", DT_FIN)});
    if (Linha(LFill("0175") + LFill(r.DT_ALT) + LFill(r.NR_CAMPO, 2) + LFill(r.CONT_ANT))) ++Registro0175Count;
  }
}

void TBloco_0::WriteRegistro0190(TRegistro0001& reg0001) {
  for (const TRegistro0190& r : reg0001.Registro0190)
    if (Linha(LFill("0190") + LFill(r.UNID) + LFill(r.DESCR))) ++Registro0190Count;
}

void TBloco_0::WriteRegistro0200(TRegistro0001& reg0001) {
  // Indexed by the ordinal of TIPO_ITEM, so the table must follow the order of that enum: ordinals
  // 0 to 10 give the same number in two digits, and ordinal 11 gives "99".
  static const char* const tipos[] = {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "99"};
  // This is the ordinal of the layout enum, not the version number written in 0000. Inserting a
  // value in the middle of the enum would shift the comparisons below.
  const int versao = Ord(Registro0000().COD_VER);
  LinhaDeGancho(OnBeforeWriteRegistro0200);
  for (TRegistro0200& r : reg0001.Registro0200) {
    if (!r.COD_GEN.empty()) {
      // The width is never smaller than the text, so the padding only adds zeros: "1" becomes
      // "01", while "123" stays as it is and fails the size check below. The padded code is stored
      // back in the register.
      r.COD_GEN = platform::util::PadLeft(r.COD_GEN, std::max<size_t>(2, r.COD_GEN.size()), '0');
      Check(r.COD_GEN.size() == 2 && platform::util::IsAllDigits(r.COD_GEN),
            "(0-0200) O código do gênero \"%s\" digitado é inválido! Produto %s %s",
            {r.COD_GEN, r.COD_BARRA, r.DESCR_ITEM});
    }
    std::string linha = LFill("0200") + LFill(r.COD_ITEM) + LFill(r.DESCR_ITEM) + LFill(r.COD_BARRA) +
                        LFill(r.COD_ANT_ITEM) + LFill(r.UNID_INV) + LFill(tipos[Ord(r.TIPO_ITEM)]) + LFill(r.COD_NCM) +
                        LFill(r.EX_IPI) + LFill(r.COD_GEN) + LFill(r.COD_LST) + VLFill(r.ALIQ_ICMS, 0, 2, '0');
    // CEST is an extra field at the end of the line, so the number of fields depends on when the
    // period starts.
    if (IniciaEmOuApos(2017, 1, 1)) linha += LFill(r.CEST);
    if (Linha(std::move(linha), &OnWriteRegistro0200)) ++Registro0200Count;
    // The children are written before the loop moves to the next item, which keeps them under
    // their own 0200.
    for (const TRegistro0205& h : r.Registro0205)
      if (Linha(LFill("0205") + LFill(h.DESCR_ANT_ITEM) + LFill(h.DT_INI) + LFill(h.DT_FIN) + LFill(h.COD_ANT_ITEM)))
        ++Registro0205Count;
    // The two 0206 hooks run once per item, even when the item has no 0206.
    LinhaDeGancho(OnBeforeWriteRegistro0206);
    for (const TRegistro0206& c : r.Registro0206)
      if (Linha(LFill("0206") + LFill(c.COD_COMB), &OnWriteRegistro0206)) ++Registro0206Count;
    LinhaDeGancho(OnAfterWriteRegistro0206);
    for (const TRegistro0210& c : r.Registro0210)
      if (Linha(LFill("0210") + LFill(c.COD_ITEM_COMP) + DFill(c.QTD_COMP, 6) + DFill(c.PERDA, 4))) ++Registro0210Count;
    for (const TRegistro0220& c : r.Registro0220) {
      std::string l = LFill("0220") + LFill(c.UNID_CONV) + DFill(c.FAT_CONV, 6);
      // The barcode field starts at ordinal 15, one step before the 0221 lines: at ordinal 15 the
      // 0220 carries the barcode but any 0221 in the list is left out.
      if (versao > 14) l += LFill(c.COD_BARRA);
      if (Linha(std::move(l))) ++Registro0220Count;
    }
    if (versao > 15)
      for (const TRegistro0221& c : r.Registro0221)
        if (Linha(LFill("0221") + LFill(c.COD_ITEM_ATOMICO) + DFill(c.QTDE_CONTIDA, 6))) ++Registro0221Count;
  }
  LinhaDeGancho(OnAfterWriteRegistro0200);
}

void TBloco_0::WriteRegistro0300(TRegistro0001& reg0001) {
  // For a period starting before July 2010 the assets are left out, even if the caller filled
  // them.
  if (!IniciaEmOuApos(2010, 7, 1)) return;
  for (const TRegistro0300& r : reg0001.Registro0300) {
    if (Linha(LFill("0300") + LFill(r.COD_IND_BEM) + LFill(r.IDENT_MERC, 1) + LFill(r.DESCR_ITEM) + LFill(r.COD_PRNC) +
              LFill(r.COD_CTA) + DFill(r.NR_PARC, 0)))
      ++Registro0300Count;
    const TRegistro0305& u = r.Registro0305;
    // The 0305 exists inside every asset, so its two text fields tell whether it was filled. If
    // either is empty, the && stops before Linha and no line is written.
    if (!u.COD_CCUS.empty() && !u.FUNC.empty() &&
        Linha(LFill("0305") + LFill(u.COD_CCUS) + LFill(u.FUNC) + DFill(static_cast<double>(u.VIDA_UTIL), 0)))
      ++Registro0305Count;
  }
}

void TBloco_0::WriteRegistro0400(TRegistro0001& reg0001) {
  for (const TRegistro0400& r : reg0001.Registro0400)
    if (Linha(LFill("0400") + LFill(r.COD_NAT) + LFill(r.DESCR_NAT))) ++Registro0400Count;
}

void TBloco_0::WriteRegistro0450(TRegistro0001& reg0001) {
  for (const TRegistro0450& r : reg0001.Registro0450)
    if (Linha(LFill("0450") + LFill(r.COD_INF) + LFill(r.TXT))) ++Registro0450Count;
}

void TBloco_0::WriteRegistro0460(TRegistro0001& reg0001) {
  for (const TRegistro0460& r : reg0001.Registro0460)
    if (Linha(LFill("0460") + LFill(r.COD_OBS) + LFill(r.TXT))) ++Registro0460Count;
}

void TBloco_0::WriteRegistro0500(TRegistro0001& reg0001) {
  // Leaving here also skips the two 0500 hooks, which otherwise run even with an empty list.
  if (!IniciaEmOuApos(2010, 7, 1)) return;
  LinhaDeGancho(OnBeforeWriteRegistro0500);
  for (const TRegistro0500& r : reg0001.Registro0500) {
    // The empty test is needed because find locates an empty string at position 0, which would let
    // a missing code pass.
    Check(!r.COD_NAT_CC.empty() && std::string_view("01,02,03,04,05,09,10,99").find(r.COD_NAT_CC) != std::string_view::npos,
          "(0-0500) O código da natureza da conta/grupo de contas \"%s\" digitado é inválido!", {r.COD_NAT_CC});
    Check(r.IND_CTA == "S" || r.IND_CTA == "A", "(0-0500) O indicador \"%s\" do tipo de conta, deve ser informado  S ou A!",
          {r.IND_CTA});
    if (Linha(LFill("0500") + LFill(r.DT_ALT) + LFill(r.COD_NAT_CC, 2) + LFill(r.IND_CTA, 1) + LFill(r.NIVEL) +
                  LFill(r.COD_CTA) + LFill(r.NOME_CTA),
              &OnWriteRegistro0500))
      ++Registro0500Count;
  }
  LinhaDeGancho(OnAfterWriteRegistro0500);
}

// Unlike 0300 and 0500, cost centres do not depend on the start of the period.
void TBloco_0::WriteRegistro0600(TRegistro0001& reg0001) {
  LinhaDeGancho(OnBeforeWriteRegistro0600);
  for (const TRegistro0600& r : reg0001.Registro0600)
    if (Linha(LFill("0600") + LFill(r.DT_ALT) + LFill(r.COD_CCUS) + LFill(r.CCUS), &OnWriteRegistro0600))
      ++Registro0600Count;
  LinhaDeGancho(OnAfterWriteRegistro0600);
}

// Must be the last write of the block, since the total is fixed in the text here. With 25 lines
// counted so far, the line says 26.
bool TBloco_0::WriteRegistro0990() {
  if (!FRegistro0990) return false;
  LinhaDeGancho(OnBeforeWriteRegistro0990);
  // The closing line counts itself, unless a hook empties it.
  ++FRegistro0990->QTD_LIN_0;
  std::string linha = LFill("0990") + LFill(FRegistro0990->QTD_LIN_0, 0);
  // Calls AddRegistro directly because Linha counts after adding: the number would come too late
  // for the text and the line would be counted twice. If the line is dropped, the total goes back
  // to what it was.
  bool gravada = AddRegistro(std::move(linha), &OnWriteRegistro0990);
  if (!gravada) --FRegistro0990->QTD_LIN_0;
  LinhaDeGancho(OnAfterWriteRegistro0990);
  return gravada;
}

}  // namespace sped

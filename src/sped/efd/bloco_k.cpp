/*
 * Builds the record tree of block K and turns it into lines. WriteRegistroK001 opens the block
 * and, when there is data, goes through each K100 period, whose children WriteFilhosK100 checks
 * and writes in register order. Lines pass through Linha, which keeps the total that
 * WriteRegistroK990 closes with, so K990 has to come last. The layout version in block 0 and the
 * layout type in K010 decide which registers appear and with how many decimals.
 */
#include "sped/efd/bloco_k.h"

#include "platform/util/text/text.h"

namespace sped {

namespace {

// A failed check of block K stops the block with its message.
void Exige(bool condicao, const std::string& mensagem) {
  if (!condicao) throw EVAZaSPEDFiscalException(mensagem);
}

// Both ends belong to the period: for 1 to 31 January, the 1st and the 31st pass and 1 February
// does not.
bool Dentro(TDateTime d, TDateTime ini, TDateTime fin) { return d >= ini && d <= fin; }


}  // namespace

// Gives the block a fresh, empty state. Replacing the K001 tree destroys the old one, so
// references returned earlier by the New methods dangle afterwards. The line total restarts
// because it lives in the new K990, but the counters are members of the block and must be zeroed
// one by one; a new counter has to be added to this list and to Contagens.
void TBloco_K::CriaRegistros() {
  FRegistroK001 = std::make_unique<TRegistroK001>();
  FRegistroK990 = std::make_unique<TRegistroK990>();
  for (int* c : {&RegistroK100Count, &RegistroK200Count, &RegistroK210Count, &RegistroK215Count, &RegistroK220Count,
                 &RegistroK230Count, &RegistroK235Count, &RegistroK250Count, &RegistroK255Count, &RegistroK260Count,
                 &RegistroK265Count, &RegistroK270Count, &RegistroK275Count, &RegistroK280Count, &RegistroK290Count,
                 &RegistroK291Count, &RegistroK292Count, &RegistroK300Count, &RegistroK301Count, &RegistroK302Count})
    *c = 0;
}

// Frees the records but leaves the counters as they are, so Contagens still answers.
// RegistroK001() and TipoLeiaute() must not be called until CriaRegistros has run again, since
// they dereference the pointer.
void TBloco_K::LiberaRegistros() {
  FRegistroK001.reset();
  FRegistroK990.reset();
}

std::vector<std::pair<std::string, int>> TBloco_K::Contagens() const {
  return {{"K100", RegistroK100Count}, {"K200", RegistroK200Count}, {"K210", RegistroK210Count},
          {"K215", RegistroK215Count}, {"K220", RegistroK220Count}, {"K230", RegistroK230Count},
          {"K235", RegistroK235Count}, {"K250", RegistroK250Count}, {"K255", RegistroK255Count},
          {"K260", RegistroK260Count}, {"K265", RegistroK265Count}, {"K270", RegistroK270Count},
          {"K275", RegistroK275Count}, {"K280", RegistroK280Count}, {"K290", RegistroK290Count},
          {"K291", RegistroK291Count}, {"K292", RegistroK292Count}, {"K300", RegistroK300Count},
          {"K301", RegistroK301Count}, {"K302", RegistroK302Count}};
}

// The two tags tell UltimoDe which child is being added and which parent it looks for.
TRegistroK100& TBloco_K::UltimoK100(const char* filho) {
  return UltimoDe(RegistroK001().RegistroK100, filho, "K100");
}

// A grandchild is placed in two steps: UltimoK100 gives the period, then UltimoDe gives the parent
// within it. Both must be in the tree before the call, so for a K215 the order is RegistroK100New,
// RegistroK210New, RegistroK215New.
TRegistroK215& TBloco_K::RegistroK215New() { return UltimoDe(UltimoK100("K215").RegistroK210, "K215", "K210").RegistroK215.New(); }
TRegistroK235& TBloco_K::RegistroK235New() { return UltimoDe(UltimoK100("K235").RegistroK230, "K235", "K230").RegistroK235.New(); }
TRegistroK255& TBloco_K::RegistroK255New() { return UltimoDe(UltimoK100("K255").RegistroK250, "K255", "K250").RegistroK255.New(); }
TRegistroK265& TBloco_K::RegistroK265New() { return UltimoDe(UltimoK100("K265").RegistroK260, "K265", "K260").RegistroK265.New(); }
TRegistroK275& TBloco_K::RegistroK275New() { return UltimoDe(UltimoK100("K275").RegistroK270, "K275", "K270").RegistroK275.New(); }
// K291 and K292 are siblings under the same K290, just as K301 and K302 share a K300.
TRegistroK291& TBloco_K::RegistroK291New() { return UltimoDe(UltimoK100("K291").RegistroK290, "K291", "K290").RegistroK291.New(); }
TRegistroK292& TBloco_K::RegistroK292New() { return UltimoDe(UltimoK100("K292").RegistroK290, "K292", "K290").RegistroK292.New(); }
TRegistroK301& TBloco_K::RegistroK301New() { return UltimoDe(UltimoK100("K301").RegistroK300, "K301", "K300").RegistroK301.New(); }
TRegistroK302& TBloco_K::RegistroK302New() { return UltimoDe(UltimoK100("K302").RegistroK300, "K302", "K300").RegistroK302.New(); }

// Counts a line only once AddRegistro has accepted it. The result lets the caller raise its own
// register counter under the same condition, which keeps the counters and QTD_LIN_K in step.
bool TBloco_K::Linha(std::string linha) {
  if (!AddRegistro(std::move(linha))) return false;
  ++FRegistroK990->QTD_LIN_K;
  return true;
}

TVAZaIndTipoLeiaute TBloco_K::TipoLeiaute() const { return FRegistroK001->RegistroK010.IND_TIPO_LEIAUTE; }

// Without block 0 the version is unknown and the K010 line is left out.
bool TBloco_K::EscreveK010() const {
  return Bloco_0 && Bloco_0->Registro0000().COD_VER >= TVAZaVersaoLeiauteSPEDFiscal::vlVersao116;
}

// True when the reduced set of registers applies. The version test is strict, unlike the one in
// EscreveK010: at exactly vlVersao116 the K010 line is written but nothing is held back, and from
// the next version on any layout type other than itlCompleto drops registers. Without block 0 the
// full set is written.
bool TBloco_K::ValidacaoVersaoeLeiaute() const {
  return Bloco_0 && Bloco_0->Registro0000().COD_VER > TVAZaVersaoLeiauteSPEDFiscal::vlVersao116 &&
         TipoLeiaute() != TVAZaIndTipoLeiaute::itlCompleto;
}

// Decimals for most quantities: 6 from vlVersao112 on, 3 for earlier versions or when block 0 is
// not linked. K200 and K280 do not use this value.
int TBloco_K::Decimais() const {
  return Bloco_0 && Bloco_0->Registro0000().COD_VER >= TVAZaVersaoLeiauteSPEDFiscal::vlVersao112 ? 6 : 3;
}

// Writes the K001 line even for a block without data, then stops there. With data, K010 must come
// before the first K100. It has no counter of its own, but Linha includes it in the block total.
void TBloco_K::WriteRegistroK001() {
  if (!FRegistroK001) return;
  TRegistroK001& k001 = *FRegistroK001;
  Linha(LFill("K001") + LFill(Ord(k001.IND_MOV), 0));
  if (k001.IND_MOV != TVAZaIndMov::imComDados) return;
  if (EscreveK010()) Linha(LFill("K010") + LFill(Ord(k001.RegistroK010.IND_TIPO_LEIAUTE), 0));
  WriteRegistroK100(k001);
}

void TBloco_K::WriteRegistroK100(TRegistroK001& k001) {
  // The limits come from block 0 when it is linked, otherwise from this block's own dates. Each
  // K100 must start and end inside them, so in a January file a K100 ending on 1 February raises
  // before its line is added.
  TDateTime ini = Bloco_0 ? Bloco_0->DT_INI : DT_INI;
  TDateTime fin = Bloco_0 ? Bloco_0->DT_FIN : DT_FIN;
  for (TRegistroK100& r : k001.RegistroK100) {
    Exige(Dentro(r.DT_INI, ini, fin), "A data inicial está fora do periodo do EFD!");
    Exige(Dentro(r.DT_FIN, ini, fin), "A data final está fora do periodo do EFD!");
    if (Linha(LFill("K100") + LFill(r.DT_INI) + LFill(r.DT_FIN))) ++RegistroK100Count;
    WriteFilhosK100(r);
  }
}

// Writes the children of one K100, a register type at a time, with each grandchild right after its
// parent. A record is checked just before its line is added, so the first failing one raises and
// the rest are not looked at. Registers held back by restrito are not checked either.
void TBloco_K::WriteFilhosK100(TRegistroK100& k) {
  const int dec = Decimais();
  const bool restrito = ValidacaoVersaoeLeiaute();
  const std::string noPeriodo =
      "A data deve estar compreendida no período informado nos campos DT_INI e DT_FIN do Registro K100";
  auto vazio = [](const std::string& s) { return s.empty(); };
  // Zero fails as well as a negative value, so an item with no quantity must be left out of the
  // tree rather than entered with 0.
  auto quantidade = [](double q, const char* reg) {
    Exige(q > 0, std::string("Não é admitida quantidade negativa, valor deve ser maior que zero, informado em QTD do Registro ") + reg);
  };

  for (const TRegistroK200& r : k.RegistroK200) {
    // The stock is the one at the close of the period: for a K100 ending on 31 January, a DT_EST
    // of 30 January raises.
    Exige(r.DT_EST == k.DT_FIN,
          "A data do estoque deve ser igual à data final do período de apuração – campo DT_FIN do Registro K100");
    // Stock held by or belonging to a third party needs the participant. Trim makes a COD_PART of
    // blanks count as missing.
    Exige(!((r.IND_EST == TVAZaIndEstoque::estPropInformanteTerceiros ||
             r.IND_EST == TVAZaIndEstoque::estPropTerceirosInformante) &&
            platform::util::Trim(r.COD_PART).empty()),
          "O campo COD_PART será obrigatório conforme informação do campo IND_EST");
    // Fixed at 3 decimals whatever the version, as in K280.
    if (Linha(LFill("K200") + LFill(r.DT_EST) + LFill(r.COD_ITEM) + Q(r.QTD, 3) + LFill(Ord(r.IND_EST), 0) +
              LFill(r.COD_PART)))
      ++RegistroK200Count;
  }
  // The reduced layout drops K210 as a whole, and its K215 children with it.
  if (!restrito) {
    for (const TRegistroK210& r : k.RegistroK210) {
      const bool doc = !vazio(r.COD_DOC_OS);
      // A date counts as filled when its Value() is above zero. A document code or end date
      // without a start date fails here, and a start date without a code fails in the next check,
      // so a K210 with none of the three passes as one without an order.
      Exige(!((doc || r.DT_FIN_OS.Value() > 0) && !(r.DT_INI_OS.Value() > 0)),
            "O campo DT_INI_OS será obrigatório quando informado o campo COD_DOC_OS ou DT_FIN_OS");
      Exige(!(r.DT_INI_OS.Value() > 0 && !doc), "O campo COD_DOC_OS será obrigatório quando informado o campo DT_INI_OS.");
      Exige(!(doc && r.DT_INI_OS > k.DT_FIN), "O campo DT_INI_OS deve ser menor ou igual a DT_FIN do registro K100.");
      Exige(!(doc && !Dentro(r.DT_FIN_OS, k.DT_INI, k.DT_FIN)),
            "O campo DT_FIN_OS deve estar compreendido no período de apuração do Registro K100");
      Exige(!(r.DT_FIN_OS < r.DT_INI_OS), "O campo DT_INI_OS não pode ser maior do que o campo DT_FIN_OS");
      if (Linha(LFill("K210") + LFill(r.DT_INI_OS) + LFill(r.DT_FIN_OS) + LFill(r.COD_DOC_OS) + LFill(r.COD_ITEM_ORI) +
                Q(r.QTD_ORI, dec)))
        ++RegistroK210Count;
      for (const TRegistroK215& f : r.RegistroK215)
        if (Linha(LFill("K215") + LFill(f.COD_ITEM_DES) + Q(f.QTD_DES, dec))) ++RegistroK215Count;
    }
  }
  for (const TRegistroK220& r : k.RegistroK220) {
    Exige(Dentro(r.DT_MOV, k.DT_INI, k.DT_FIN), noPeriodo);
    std::string l = LFill("K220") + LFill(r.DT_MOV) + LFill(r.COD_ITEM_ORI) + LFill(r.COD_ITEM_DEST) + Q(r.QTD, dec);
    // The destination quantity is an extra last field, added only when IniciaEmOuApos accepts 1
    // January 2018. Otherwise the line ends at QTD, so the field must stay at the end.
    if (IniciaEmOuApos(2018, 1, 1)) l += Q(r.QTD_DEST, dec);
    if (Linha(std::move(l))) ++RegistroK220Count;
  }
  for (const TRegistroK230& r : k.RegistroK230) {
    // Together with the next check this makes code and start date go in pairs: both filled or both
    // empty. An end date alone fails here, while an order still open, with no end date, passes.
    Exige(!((!vazio(r.COD_DOC_OP) || r.DT_FIN_OP.Value() > 0) && !(r.DT_INI_OP.Value() > 0)),
          "O campo DT_INI_OS será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP");
    Exige(!((r.DT_INI_OP.Value() > 0 || r.DT_FIN_OP.Value() > 0) && vazio(r.COD_DOC_OP)),
          "O campo COD_DOC_OP será obrigatório conforme informação do campo DT_INI_OS ou DT_FIN_OS");
    if (Linha(LFill("K230") + LFill(r.DT_INI_OP) + LFill(r.DT_FIN_OP) + LFill(r.COD_DOC_OP) + LFill(r.COD_ITEM) +
              Q(r.QTD_ENC, dec)))
      ++RegistroK230Count;
    // K230 stays in the reduced layout; only its K235 children are dropped.
    if (!restrito)
      for (const TRegistroK235& f : r.RegistroK235) {
        // A DT_SAIDA on the day the order starts passes, the day before raises.
        Exige(!(f.DT_SAIDA < r.DT_INI_OP),
              "A data de saída deve ser igual ou posterior ao início da produção, informado em DT_INI_OP do Registro K230");
        if (Linha(LFill("K235") + LFill(f.DT_SAIDA) + LFill(f.COD_ITEM) + Q(f.QTD, dec) + LFill(f.COD_INS_SUBST)))
          ++RegistroK235Count;
      }
  }
  for (const TRegistroK250& r : k.RegistroK250) {
    Exige(Dentro(r.DT_PROD, k.DT_INI, k.DT_FIN), noPeriodo);
    if (Linha(LFill("K250") + LFill(r.DT_PROD) + LFill(r.COD_ITEM) + Q(r.QTD, dec))) ++RegistroK250Count;
    // The production in K250 is kept in both layouts, its K255 consumption only in the full one.
    if (!restrito)
      for (const TRegistroK255& f : r.RegistroK255)
        if (Linha(LFill("K255") + LFill(f.DT_CONS) + LFill(f.COD_ITEM) + Q(f.QTD, dec) + LFill(f.COD_INS_SUBST)))
          ++RegistroK255Count;
  }
  if (!restrito)
    for (const TRegistroK260& r : k.RegistroK260) {
      // Only the upper end is tested: for a K100 of January, 31 January and a day in December
      // pass, 1 February raises.
      Exige(!(r.DT_SAIDA > k.DT_FIN), "A data de saída deve ser menor ou igual a DT_FIN do Registro K100");
      if (Linha(LFill("K260") + LFill(r.COD_OP_OS) + LFill(r.COD_ITEM) + LFill(r.DT_SAIDA) + Q(r.QTD_SAIDA, dec) +
                LFill(r.DT_RET) + Q(r.QTD_RET, dec)))
        ++RegistroK260Count;
      for (const TRegistroK265& f : r.RegistroK265)
        if (Linha(LFill("K265") + LFill(f.COD_ITEM) + Q(f.QTD_CONS, dec) + Q(f.QTD_RET, dec))) ++RegistroK265Count;
    }
  // Zero corrections are left empty.
  auto correcao = [&](double v, int d) { return DFill(v, d, true); };
  for (const TRegistroK270& r : k.RegistroK270) {
    if (Linha(LFill("K270") + LFill(r.DT_INI_AP) + LFill(r.DT_FIN_AP) + LFill(r.COD_OP_OS) + LFill(r.COD_ITEM) +
              correcao(r.QTD_COR_POS, dec) + correcao(r.QTD_COR_NEG, dec) + LFill(r.ORIGEM)))
      ++RegistroK270Count;
    // The reduced layout keeps the K270 correction and leaves out its K275 children.
    if (!restrito)
      for (const TRegistroK275& f : r.RegistroK275)
        if (Linha(LFill("K275") + LFill(f.COD_ITEM) + correcao(f.QTD_COR_POS, dec) + correcao(f.QTD_COR_NEG, dec) +
                  LFill(f.COD_INS_SUBST)))
          ++RegistroK275Count;
  }
  for (const TRegistroK280& r : k.RegistroK280) {
    // Strictly earlier: for a K100 starting on 1 February, 31 January passes and 1 February itself
    // raises.
    Exige(r.DT_EST < k.DT_INI,
          "A data do estoque que está sendo corrigido deve ser anterior à data informada no campo DT_INI do Registro K100");
    if (Linha(LFill("K280") + LFill(r.DT_EST) + LFill(r.COD_ITEM) + correcao(r.QTD_COR_POS, 3) +
              correcao(r.QTD_COR_NEG, 3) + LFill(Ord(r.IND_EST), 0) + LFill(r.COD_PART)))
      ++RegistroK280Count;
  }
  for (const TRegistroK290& r : k.RegistroK290) {
    // Same pairing of code and start date as in K230.
    Exige(!((!vazio(r.COD_DOC_OP) || r.DT_FIN_OP.Value() > 0) && !(r.DT_INI_OP.Value() > 0)),
          "O campo DT_INI_OP será obrigatório conforme informação do campo COD_DOC_OP ou DT_FIN_OP");
    Exige(!((r.DT_INI_OP.Value() > 0 || r.DT_FIN_OP.Value() > 0) && vazio(r.COD_DOC_OP)),
          "O campo COD_DOC_OP será obrigatório conforme informação do campo DT_INI_OP ou DT_FIN_OP");
    if (Linha(LFill("K290") + LFill(r.DT_INI_OP) + LFill(r.DT_FIN_OP) + LFill(r.COD_DOC_OP))) ++RegistroK290Count;
    for (const TRegistroK291& f : r.RegistroK291) {
      // Checked in both layouts, since K291 is written in both. The K292 check below runs only
      // when K292 is written.
      quantidade(f.QTD, "K291");
      if (Linha(LFill("K291") + LFill(f.COD_ITEM) + Q(f.QTD, dec))) ++RegistroK291Count;
    }
    if (!restrito)
      for (const TRegistroK292& f : r.RegistroK292) {
        quantidade(f.QTD, "K292");
        if (Linha(LFill("K292") + LFill(f.COD_ITEM) + Q(f.QTD, dec))) ++RegistroK292Count;
      }
  }
  for (const TRegistroK300& r : k.RegistroK300) {
    Exige(Dentro(r.DT_PROD, k.DT_INI, k.DT_FIN), noPeriodo);
    // K300 carries just the date; the items and quantities are in its children.
    if (Linha(LFill("K300") + LFill(r.DT_PROD))) ++RegistroK300Count;
    for (const TRegistroK301& f : r.RegistroK301) {
      quantidade(f.QTD, "K301");
      if (Linha(LFill("K301") + LFill(f.COD_ITEM) + Q(f.QTD, dec))) ++RegistroK301Count;
    }
    // As under K290, the first child list is written in both layouts and the second only in the
    // full one.
    if (!restrito)
      for (const TRegistroK302& f : r.RegistroK302) {
        quantidade(f.QTD, "K302");
        if (Linha(LFill("K302") + LFill(f.COD_ITEM) + Q(f.QTD, dec))) ++RegistroK302Count;
      }
  }
}

void TBloco_K::WriteRegistroK990() {
  if (!FRegistroK990) return;
  // The closing line counts itself, so the total is raised before it is formatted. With K001,
  // K010, one K100 and two K200 the total stands at 5 and K990 reports 6. It goes through Add
  // instead of Linha, which would raise the total only after the text was built.
  ++FRegistroK990->QTD_LIN_K;
  Add(LFill("K990") + LFill(FRegistroK990->QTD_LIN_K, 0));
}

}  // namespace sped

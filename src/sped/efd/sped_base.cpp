/*
 * Turns enumeration members into the codes the file carries, picks the layout version for a
 * period, and passes register lines through their hooks into the buffer. Many converters use the
 * ordinal itself as the code, so the order of members in the header is part of the output format.
 * The others use a table or a switch where codes have gaps or blanks.
 */
#include "sped/efd/sped_base.h"

#include "platform/util/text/text.h"

namespace sped {

// Never returns; UltimoDe relies on that to call Last only on a list that has elements.
void RaiseSemPai(std::string_view registro, std::string_view pai) {
  throw EVAZaSPEDFiscalException("O registro " + std::string(registro) + " deve ser filho do registro " +
                                 std::string(pai) + ", e não existe nenhum " + std::string(pai) + " pai!");
}

// Codes start at 1 while ordinals start at 0: vlVersao100 gives "001" and vlVersao119 gives "020".
std::string CodVerToStr(TVAZaVersaoLeiauteSPEDFiscal v) { return platform::util::IntToStrZero(Ord(v) + 1, 3); }

std::optional<TVAZaVersaoLeiauteSPEDFiscal> VersaoLeiauteDoPeriodo(TDateTime DT_INI) {
  using V = TVAZaVersaoLeiauteSPEDFiscal;
  const platform::util::TDateTimeParts p = platform::util::DecodeDateTime(DT_INI);
  // 2026 maps to ordinal 19, the last member, so a later year needs a new member as well as a new
  // limit here.
  if (p.Year < 2009 || p.Year > 2026) return std::nullopt;
  // One code a year from "002" in 2009, and two in 2012: "005" up to June, "006" from July.
  int ordem = p.Year - 2009 + 1;
  // The extra step for the second 2012 version stays in force for later years: March 2012 gives 4
  // ("005"), July 2012 gives 5 ("006") and 2013 gives 6 ("007").
  if (p.Year > 2012 || (p.Year == 2012 && p.Month >= 7)) ++ordem;
  return static_cast<V>(ordem);
}
std::string IndOperToStr(TVAZaIndOper v) { return std::to_string(Ord(v)); }
std::string IndEmitToStr(TVAZaIndEmit v) { return std::to_string(Ord(v)); }
std::string CodSitToStr(TVAZaCodSit v) { return platform::util::IntToStrZero(Ord(v), 2); }

std::string GrupoTensaoToStr(TVAZaGrupoTensao v) {
  if (v == TVAZaGrupoTensao::gtNenhum) return "";
  return platform::util::IntToStrZero(Ord(v), 2);
}

std::string IndPerfilToStr(TVAZaIndPerfil v) {
  // Indexed by ordinal, so the entries must follow the enumeration's order; pfNenhum takes the
  // final blank.
  static const char* const k[] = {"A", "B", "C", "D", ""};
  return k[Ord(v)];
}

std::string MovimentoBensToStr(TVAZaMovimentoBens v) {
  static const char* const k[] = {"SI", "IM", "IA", "CI", "MC", "BA", "AT", "PE", "OT"};
  return k[Ord(v)];
}

std::string MotivoRessarcimentoToStr(TVAZaMotivoRessarcimento v) {
  if (v == TVAZaMotivoRessarcimento::tmrNenhum) return "";
  return std::to_string(Ord(v));
}

std::string IndicadorDeducaoToStr(TVAZaIndicadorDeducao v) {
  // The fourth member has ordinal 3 but code 9, hence a table instead of the ordinal.
  static const char* const k[] = {"0", "1", "2", "9"};
  return k[Ord(v)];
}

std::string IndicadorProcessoToStr(TVAZaIndicadorProcesso v) {
  static const char* const k[] = {"0", "1", "2", "9"};
  return k[Ord(v)];
}

std::string IndicadorObrigacaoToStr(TVAZaIndicadorObrigacao v) { return std::to_string(Ord(v)); }
int TipoLigacaoToInt(TVAZaTpLigacao v) { return Ord(v); }

std::string FinalidadeEmissaoDocEletToStr(TVAZaFinalidadeEmissaoDocumentoEletronico v) {
  switch (v) {
    case TVAZaFinalidadeEmissaoDocumentoEletronico::fedcNaoDefinida: return "";
    case TVAZaFinalidadeEmissaoDocumentoEletronico::fedcNormal: return "1";
    case TVAZaFinalidadeEmissaoDocumentoEletronico::fedcSubstituicao: return "2";
    case TVAZaFinalidadeEmissaoDocumentoEletronico::fedcNormalComAjuste: return "3";
  }
  // Reached only by a value that is no member, such as one cast from an integer.
  throw EVAZaSPEDFiscalException("TVAZaFinalidadeEmissaoDocumentoEletronico com valor inválido.");
}

int IndicadorDestinatarioAcessanteToInt(TVAZaIndicadorDestinatarioAcessante v) {
  switch (v) {
    case TVAZaIndicadorDestinatarioAcessante::iedaContribuinteICMS: return 1;
    case TVAZaIndicadorDestinatarioAcessante::iedaContribuinteIsentoInscricaoCadastroICMS: return 2;
    case TVAZaIndicadorDestinatarioAcessante::iedaNaoContribuinte: return 9;
  }
  throw EVAZaSPEDFiscalException("TVAZaIndicadorDestinatarioAcessante com valor inválido.");
}

std::string IndFormaPagtoToStr(TVAZaIndicadorFormaPagto v) { return std::to_string(Ord(v)); }

// Ordinals do not serve here: the undefined member is blank, and the codes jump from 0 to 3.
std::string FinEmissaoFatEletToStr(TVAZaFinEmissaoFaturaEletronica v) {
  switch (v) {
    case TVAZaFinEmissaoFaturaEletronica::ffcNaoDefinida: return "";
    case TVAZaFinEmissaoFaturaEletronica::ffcNormal: return "0";
    case TVAZaFinEmissaoFaturaEletronica::ffcSubstituicao: return "3";
    case TVAZaFinEmissaoFaturaEletronica::ffcAjuste: return "4";
  }
  throw EVAZaSPEDFiscalException("TVAZaFinEmissaoFaturaEletronica com valor inválido");
}

std::string TipoFaturamentoDOCeToStr(TVAZaTipoFaturamentoDocumentoEletronico v) { return std::to_string(Ord(v)); }
std::string IndTipoOperacaoStToStr(TVAZaIndTipoOperacaoST v) { return std::to_string(Ord(v)); }

void TVAZaSPED::LinhaDeGancho(const TWriteRegistroEvent& hook) {
  if (!hook) return;
  // The hook starts from an empty text, and leaving it empty adds no line.
  std::string texto;
  hook(texto);
  if (!texto.empty()) Add(texto);
}

bool TVAZaSPED::AddRegistro(std::string linha, const TWriteRegistroEvent* hook) {
  // Both tests are needed: the pointer may be null, and calling an empty std::function throws. The
  // hook edits this method's own copy of the line.
  if (hook && *hook) (*hook)(linha);
  return Add(linha) >= 0;
}

}  // namespace sped

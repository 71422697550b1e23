/*
 * Checks the conversions between enumeration members and their texts, above all what they answer
 * to input they don't know. The plain code tables share one contract, a member plus an ok flag
 * with a fixed fallback member, and so run through one template. The later tests cover what
 * departs from it: tax situations that don't read back as themselves, event codes shared by two
 * members, state lookups without a flag, and schema names that throw. The last one fills the event
 * parser registry, which is state shared by the whole test program.
 */
#include "dfe/code_tables.h"

#include <gtest/gtest.h>

#include "platform/util/exceptions.h"

using namespace dfe;

namespace {
// Every member with a code writes it and reads it back; an unknown code gives
// ok false and the first member.
template <class E, class To, class From>
void RoundTrip(std::initializer_list<std::pair<E, const char*>> table, To to, From from, E first) {
  for (const auto& [member, code] : table) {
    EXPECT_EQ(to(member), code);
    // ok starts as the opposite of the expected result, false here and true before the unknown
    // code, so a function that leaves it untouched fails.
    bool ok = false;
    EXPECT_EQ(from(ok, code), member) << code;
    EXPECT_TRUE(ok) << code;
  }
  bool ok = true;
  // "xx" is in none of the tables, so it has to give the fallback member.
  EXPECT_EQ(from(ok, "xx"), first);
  EXPECT_FALSE(ok);
}
}  // namespace

TEST(CodeTables, EveryCodedEnumerationRoundTrips) {
  using A = TpcnTipoAmbiente;
  RoundTrip<A>({{A::taProducao, "1"}, {A::taHomologacao, "2"}}, TpAmbToStr, StrToTpAmb, A::taProducao);
  using Em = TpcnTipoEmissao;
  RoundTrip<Em>({{Em::teNormal, "1"}, {Em::teContingencia, "2"}, {Em::teSCAN, "3"}, {Em::teDPEC, "4"},
                 {Em::teFSDA, "5"}, {Em::teSVCAN, "6"}, {Em::teSVCRS, "7"}, {Em::teSVCSP, "8"},
                 {Em::teOffLine, "9"}},
                TpEmisToStr, StrToTpEmis, Em::teNormal);
  using I = TpcnTipoImpressao;
  RoundTrip<I>({{I::tiSemGeracao, "0"}, {I::tiRetrato, "1"}, {I::tiPaisagem, "2"}, {I::tiSimplificado, "3"},
                {I::tiNFCe, "4"}, {I::tiMsgEletronica, "5"}},
               TpImpToStr, StrToTpImp, I::tiSemGeracao);
  using P = TpcnProcessoEmissao;
  RoundTrip<P>({{P::peAplicativoContribuinte, "0"}, {P::peAvulsaFisco, "1"}, {P::peAvulsaContribuinte, "2"},
                {P::peContribuinteAplicativoFisco, "3"}},
               procEmiToStr, StrToprocEmi, P::peAplicativoContribuinte);
  using R = TpcteTipoRodado;
  RoundTrip<R>({{R::trNaoAplicavel, "00"}, {R::trTruck, "01"}, {R::trToco, "02"}, {R::trCavaloMecanico, "03"},
                {R::trVAN, "04"}, {R::trUtilitario, "05"}, {R::trOutros, "06"}},
               TpRodadoToStr, StrToTpRodado, R::trNaoAplicavel);
  using Ca = TpcteTipoCarroceria;
  RoundTrip<Ca>({{Ca::tcNaoAplicavel, "00"}, {Ca::tcAberta, "01"}, {Ca::tcFechada, "02"}, {Ca::tcGraneleira, "03"},
                 {Ca::tcPortaContainer, "04"}, {Ca::tcSider, "05"}},
                TpCarroceriaToStr, StrToTpCarroceria, Ca::tcNaoAplicavel);
  using N = TpcteModeloNF;
  // The codes are not positions: they jump from 01 to 04 here, and from 2 to 9 for TpcnindIEDest
  // below. A conversion by casting the member would fail.
  RoundTrip<N>({{N::moNF011AAvulsa, "01"}, {N::moNFProdutor, "04"}}, ModeloNFToStr, StrToModeloNF,
               N::moNF011AAvulsa);
  using T = TpcnUnidTransp;
  RoundTrip<T>({{T::utRodoTracao, "1"}, {T::utRodoReboque, "2"}, {T::utNavio, "3"}, {T::utBalsa, "4"},
                {T::utAeronave, "5"}, {T::utVagao, "6"}, {T::utOutros, "7"}},
               UnidTranspToStr, StrToUnidTransp, T::utRodoTracao);
  using U = TpcnUnidCarga;
  RoundTrip<U>({{U::ucContainer, "1"}, {U::ucULD, "2"}, {U::ucPallet, "3"}, {U::ucOutros, "4"}}, UnidCargaToStr,
               StrToUnidCarga, U::ucContainer);
  using D = TpcnindIEDest;
  RoundTrip<D>({{D::inContribuinte, "1"}, {D::inIsento, "2"}, {D::inNaoContribuinte, "9"}}, indIEDestToStr,
               StrToindIEDest, D::inContribuinte);
  using Pr = TpcteProp;
  RoundTrip<Pr>({{Pr::tpTACAgregado, "0"}, {Pr::tpTACIndependente, "1"}, {Pr::tpOutros, "2"}}, TpPropToStr,
                StrToTpProp, Pr::tpTACAgregado);
  using M = TUnidMed;
  RoundTrip<M>({{M::uM3, "00"}, {M::uKG, "01"}, {M::uTON, "02"}, {M::uUNIDADE, "03"}, {M::uLITROS, "04"},
                {M::uMMBTU, "05"}},
               UnidMedToStr, StrToUnidMed, M::uM3);
  using Mo = TpcteModal;
  RoundTrip<Mo>({{Mo::mdRodoviario, "01"}, {Mo::mdAereo, "02"}, {Mo::mdAquaviario, "03"}, {Mo::mdFerroviario, "04"},
                 {Mo::mdDutoviario, "05"}, {Mo::mdMultimodal, "06"}},
                TpModalToStr, StrToTpModal, Mo::mdRodoviario);
  using Nv = TTipoNavegacao;
  RoundTrip<Nv>({{Nv::tnInterior, "0"}, {Nv::tnCabotagem, "1"}}, TpNavegacaoToStr, StrToTpNavegacao,
                Nv::tnInterior);
  using In = TIndicador;
  // The fallback is tiSim, so an unknown text reads as a yes; only ok tells it from a real "1".
  RoundTrip<In>({{In::tiSim, "1"}, {In::tiNao, "0"}}, TIndicadorToStr, StrToTIndicador, In::tiSim);
}

// Only reading is checked for these two. The calls share one ok, so each failing lookup has to
// clear the true left by the one before it.
TEST(CodeTables, ReadOnlyEnumerations) {
  bool ok = false;
  EXPECT_EQ(StrToSituacaoDFe(ok, "4"), TSituacaoDFe::snEncerrado);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToSituacaoDFe(ok, "5"), TSituacaoDFe::snAutorizado);
  EXPECT_FALSE(ok);
  EXPECT_EQ(StrToTpNF(ok, "1"), TpcnTipoNFe::tnSaida);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToTpNF(ok, ""), TpcnTipoNFe::tnEntrada);
  EXPECT_FALSE(ok);
}

TEST(CodeTables, LookupsDoNotTrimAndIgnoreCase) {
  bool ok = true;
  EXPECT_EQ(StrToTpAmb(ok, "2"), TpcnTipoAmbiente::taHomologacao);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToTpAmb(ok, "3"), TpcnTipoAmbiente::taProducao);
  EXPECT_FALSE(ok);
  // Empty text is an unknown code here, unlike in StrToCSTICMS, where it is a valid one.
  EXPECT_EQ(StrToTpAmb(ok, ""), TpcnTipoAmbiente::taProducao);
  EXPECT_FALSE(ok);
  // The leading blank makes this a different text from "2", so callers have to trim first. Letter
  // case is covered in the next test, where 90part and 90PART read alike.
  EXPECT_EQ(StrToTpAmb(ok, " 2"), TpcnTipoAmbiente::taProducao);
  EXPECT_FALSE(ok);
}

TEST(CodeTables, IcmsTaxSituation) {
  using C = TpcnCSTIcms;
  bool ok = false;
  // Empty text is the real code of cstVazio and sets ok. "99" further down gives the same member
  // with ok false, so the member alone does not tell "none" from "unknown".
  EXPECT_EQ(StrToCSTICMS(ok, ""), C::cstVazio);
  EXPECT_TRUE(ok);
  EXPECT_EQ(StrToCSTICMS(ok, "90part"), C::cstPart90);
  EXPECT_EQ(StrToCSTICMS(ok, "90PART"), C::cstPart90);
  // 91 is understood on reading only; the same member is written as 90, as the table below shows.
  EXPECT_EQ(StrToCSTICMS(ok, "91"), C::cstICMSOutraUF);
  EXPECT_EQ(StrToCSTICMS(ok, "sn"), C::cstICMSSN);
  EXPECT_EQ(StrToCSTICMS(ok, "99"), C::cstVazio);
  EXPECT_FALSE(ok);
  // Written and read codes differ: these do not come back as themselves.
  struct Case { C member; const char* written; C readBack; } cases[] = {
      {C::cstICMSOutraUF, "90", C::cst90}, {C::cstPart10, "10", C::cst10}, {C::cstPart90, "90", C::cst90},
      {C::cstRep41, "41", C::cst41},       {C::cstRep60, "60", C::cst60},  {C::cst61, "61", C::cst61},
      {C::cstICMSSN, "SN", C::cstICMSSN},  {C::cstVazio, "", C::cstVazio},
  };
  // Three members write "90" or "10" like the plain ones, so cstICMSOutraUF goes out as "90" and
  // comes back as cst90. Code that writes and reads again loses the difference.
  for (const auto& c : cases) {
    EXPECT_EQ(CSTICMSToStr(c.member), c.written);
    EXPECT_EQ(StrToCSTICMS(ok, c.written), c.readBack) << c.written;
  }
  // These members have no code and write nothing, so their text would read back as cstVazio.
  for (C none : {C::cst01, C::cst12, C::cst13, C::cst14, C::cst21, C::cst72, C::cst73, C::cst74}) {
    EXPECT_EQ(CSTICMSToStr(none), "");
    EXPECT_EQ(CSTICMSToStrTagPosText(none), "");
  }
  EXPECT_EQ(CSTICMSToStrTagPosText(C::cstVazio), "VAZIO");
  EXPECT_EQ(CSTICMSToStrTagPosText(C::cst81), "81 - ICMS DEVIDO À OUTRA UF");
  // The printed text says 90 although the code written for this member is SN.
  EXPECT_EQ(CSTICMSToStrTagPosText(C::cstICMSSN), "90 - SIMPLES NACIONAL");
}

TEST(CodeTables, PrintedTexts) {
  EXPECT_EQ(UnidMedToDescricaoStr(TUnidMed::uUNIDADE), "UND");
  EXPECT_EQ(UnidMedToDescricaoStr(TUnidMed::uLITROS), "LT");
  // 99 lies outside the enumeration. The two text functions answer differently: the unit gives a
  // visible "NÃO DEFINIDO", the modal an empty string.
  EXPECT_EQ(UnidMedToDescricaoStr(static_cast<TUnidMed>(99)), "NÃO DEFINIDO");
  EXPECT_EQ(TpModalToStrText(TpcteModal::mdAquaviario), "AQUAVIÁRIO");
  EXPECT_EQ(TpModalToStrText(static_cast<TpcteModal>(99)), "");
}

TEST(CodeTables, EventCodes) {
  using E = TpcnTpEvento;
  EXPECT_EQ(TpcnTpEventoString.size(), 78u);
  // The last member's position plus one must equal the count, so a member inserted before it
  // without raising kTpEventoCount fails here.
  EXPECT_EQ(static_cast<size_t>(E::teCancConcFinanceira) + 1, kTpEventoCount);
  // A code can belong to two members: 110112 is both teEncerramento and teCancSubst, and 110117
  // both teConfirmaServMDFe and teExcessoBagagem. Reading a code therefore needs the document kind
  // as well, which the registry test at the end uses.
  struct Case { E member; const char* code; const char* desc; } cases[] = {
      {E::teNaoMapeado, "-99999", "NaoMapeado"},
      {E::teCCe, "110110", "CCe"},
      {E::teCancelamento, "110111", "Cancelamento"},
      {E::teEncerramento, "110112", "Encerramento"},
      {E::teCancSubst, "110112", "CancelamentoPorSubstituicao"},
      {E::teCTeAutorizado, "000000", "CTeAutorizado"},
      {E::teautorizadoRedespIntermed, "440140", "AutorizadoRedespIntermed"},
      {E::teautorizadoServMultimodal, "440160", "AutorizadoServMultimodal"},
      {E::teInclusaoDFe, "110115", ""},
      {E::teComprEntrega, "110180", ""},
      {E::tePagamentoOperacao, "110116", ""},
      {E::teConfirmaServMDFe, "110117", ""},
      {E::teExcessoBagagem, "110117", "ExcessoBagagem"},
      {E::teInsucessoEntregaCTe, "110190", "InsucessoEntregaCTe"},
      {E::teCancConcFinanceira, "110751", "CancConcFinanceira"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TpEventoToStr(c.member), c.code);
    EXPECT_EQ(TpEventoToDescStr(c.member), c.desc) << c.code;
  }
  int empty = 0;
  // Casting the index works because the members are numbered from 0 without gaps, in the order of
  // TpcnTpEventoString. "-99999" has six characters too, so it meets the length check.
  for (size_t i = 0; i < kTpEventoCount; ++i) {
    if (TpEventoToDescStr(static_cast<E>(i)).empty()) ++empty;
    EXPECT_EQ(TpcnTpEventoString[i].size(), 6u);
  }
  // Four of these eleven stand in the table above with an empty description. Giving a member a
  // description means lowering this number.
  EXPECT_EQ(empty, 11);
}

TEST(CodeTables, States) {
  EXPECT_EQ(UFtoCUF("SP"), 35);
  // State letters must be in capitals, unlike the codes above. Unknown letters give -1 and an
  // unknown number gives an empty string, with no ok flag.
  EXPECT_EQ(UFtoCUF("sp"), -1);
  EXPECT_EQ(UFtoCUF("TO"), 17);
  EXPECT_EQ(CUFtoUF(43), "RS");
  EXPECT_EQ(CUFtoUF(99), "");
  // DFeUF and DFeUFCodigo are parallel arrays, so a new state must take the same position in both.
  for (size_t i = 0; i < DFeUF.size(); ++i) EXPECT_EQ(CUFtoUF(DFeUFCodigo[i]), DFeUF[i]);
}

TEST(CodeTables, SchemaNames) {
  // The name is accepted with or without the "sch" prefix, and the version after the underscore
  // does not count: resEvento_v1.00.xsd reads as schresEvento.
  EXPECT_EQ(StrToSchemaDFe("resEvento_v1.00.xsd"), TSchemaDFe::schresEvento);
  EXPECT_EQ(StrToSchemaDFe("procBPe"), TSchemaDFe::schprocBPe);
  EXPECT_EQ(StrToSchemaDFe("schprocGTVe"), TSchemaDFe::schprocGTVe);
  EXPECT_EQ(StrToSchemaDFe("procCTe_v3.00.xsd"), TSchemaDFe::schprocCTe);
  try {
    // There is no ok flag here, so an unknown name throws. The message quotes it with the prefix
    // added: xyz becomes schxyz.
    StrToSchemaDFe("xyz");
    FAIL();
  } catch (const platform::util::EVAZaException& e) {
    EXPECT_STREQ(e.what(), "\"schxyz\" não é um valor TSchemaDFe válido.");
  }
  EXPECT_EQ(SchemaDFeToStr(TSchemaDFe::schprocMDFe), "schprocMDFe");
}

TEST(CodeTables, EventKindRegistryKeepsTheFirstParserPerKind) {
  using E = TpcnTpEvento;
  RegisterStrToTpEventoDFe([](bool& ok, std::string_view s) { ok = s == "110111"; return ok ? E::teCancelamento : E::teNaoMapeado; }, "CTe");
  // "cte" is the same kind as "CTe", since case is ignored, so this second parser must be dropped.
  // It would answer teGTV to anything, which makes a wrong replacement visible in the first lookup
  // below.
  RegisterStrToTpEventoDFe([](bool& ok, std::string_view) { ok = true; return E::teGTV; }, "cte");
  RegisterStrToTpEventoDFe([](bool& ok, std::string_view s) { ok = s == "110112"; return ok ? E::teEncerramento : E::teNaoMapeado; }, "MDFe");
  bool ok = false;
  EXPECT_EQ(StrToTpEventoDFe(ok, "110111", "CTE"), E::teCancelamento);
  EXPECT_TRUE(ok);
  // The kind picks the parser: 110112 is read by the MDFe one, while the CTe one would have
  // refused it.
  EXPECT_EQ(StrToTpEventoDFe(ok, "110112", "mdfe"), E::teEncerramento);
  EXPECT_TRUE(ok);
  // Set to true on purpose: for a kind without a parser only the result teNaoMapeado tells the
  // caller, not ok.
  ok = true;
  EXPECT_EQ(StrToTpEventoDFe(ok, "110112", "NFe"), E::teNaoMapeado);
  EXPECT_TRUE(ok);  // left as the caller set it
}

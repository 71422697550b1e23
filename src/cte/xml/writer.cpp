// TCTeW: frame, identification, complement, parties, values and taxes.
#include "cte/xml/writer.h"

#include "cte/xml/protcte.h"
#include "dfe/util.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;
using T = dfe::TpcnTipoCampo;
using dfe::kMsgInvalido;

namespace {

// Text of blanks alone counts as empty, so a group guarded by this test is not opened for a field
// holding just spaces.
bool Vazio(std::string_view s) { return pu::Trim(s).empty(); }

// CDATA cannot hold its own terminator: a "]]>" inside the text is split
// across two sections so the reader gets the text back unchanged.
std::string CData(std::string_view s) {
  // For a]]>b the first section ends after a]] and the second starts with >b, so neither holds the
  // full terminator and a parser joins them to the original text.
  return "<![CDATA[" + pu::ReplaceAll(s, "]]>", "]]]]><![CDATA[>") + "]]>";
}

}  // namespace

TCTeW::TCTeW(TCTe& AOwner) : CTe(AOwner) {
  // The entries match the start of texts handed to wGrupo in this class, such as infCte followed
  // by versao. Reordering the attributes of such a group means checking this list too.
  Gerador.IgnorarTagNivel = "|?xml version|CTe xmlns|infCte versao|ObsCont|ObsFisco|";
  Gerador.Opcoes.QuebraLinha = ";";
}

dfe::TpcnTipoCampo TCTeW::DefineArredondamentoQtdRat() const { return Ve400() ? T::tcDe3 : T::tcDe2; }

// ---- shared rules ------------------------------------------------------------------

std::string TCTeW::VersaoTexto() const {
  // Builds the whole attribute, not just the number: 4 becomes versao="4.00". The dot is passed
  // explicitly because XML decimals do not follow the locale.
  return "versao=\"" + pu::FormatDecimal(CTe.infCTe.versao, 2, '.') + "\"";
}

// The offset is worked out for the state in ide.cUF whichever date is passed, so the issue date,
// trip times and protocol date of one document follow the same state.
std::string TCTeW::DataHoraComFuso(TDateTime dt) const { return pu::DateTimeTodhUTC(Gerador.Opcoes.FusoHorario(), dt, dfe::CUFtoUF(CTe.ide.cUF)); }

// Works on a copy and returns the trio to write; the model keeps its own values. A country other
// than 1058, with 0 read as not filled in, replaces code, name and state together: cPais 2496
// gives 9999999, EXTERIOR and EX whatever the address says.
TCTeW::TMunicipio TCTeW::AjustarMunicipioUF(int cMun, std::string_view xMun, std::string_view UF, int cPais) const {
  TMunicipio m{cMun, std::string(xMun), std::string(UF)};
  if (cPais != 1058 && cPais != 0) m = {9999999, "EXTERIOR", "EX"};
  if (Opcoes.NormatizarMunicipios) {
    // The lookups fill gaps: a missing code is searched by name and state, a missing name by code.
    // With both present nothing is looked up, and EXTERIOR has no code to find.
    if (m.cMun == 0 && m.xMun != "EXTERIOR") {
      m.cMun = dfe::ObterCodigoMunicipio(m.xMun, m.UF, Opcoes.PathArquivoMunicipios);
    } else if (m.xMun.empty() && m.cMun != 9999999) {
      // The lookup hands back the state with the name, and it replaces the state of the address so
      // that code, name and UF agree.
      std::string uf;
      m.xMun = dfe::ObterNomeMunicipio(m.cMun, uf, Opcoes.PathArquivoMunicipios, true);
      m.UF = uf;
    }
  }
  return m;
}

void TCTeW::GerarCNPJCPFParte(std::string_view idCNPJ, std::string_view idCPF, std::string_view CNPJCPF,
                              int32_t& cPais) {
  // This changes the model: a country of 0 becomes 1058. The party generators call this before
  // GerarEndereco, which therefore sees 1058, and InformarINSS later takes a country other than
  // 1058 as foreign.
  if (cPais == 0) cPais = 1058;
  // For a party of another country a CNPJ of fourteen zeros is written, whatever CNPJCPF holds.
  if (cPais == 1058)
    Gerador.wCampoCNPJCPF(idCNPJ, idCPF, CNPJCPF);
  else
    Gerador.wCampo(T::tcStr, idCNPJ, "CNPJ", 0, 14, 1, "00000000000000", "CNPJ(MF)");
}

void TCTeW::GeraIE(std::string_view id, std::string_view IE, std::string_view UF) {
  // Reducing ISENTO to digits would leave nothing, so that word is written as it is and as a
  // required field. Other values lose their punctuation: 123.456-7 goes out as 1234567.
  if (pu::Trim(IE) != "ISENTO")
    Gerador.wCampo(T::tcStr, id, "IE", 0, 14, 0, pu::OnlyNumber(IE), "Inscrição Estadual");
  else
    Gerador.wCampo(T::tcStr, id, "IE", 0, 14, 1, IE, "Inscrição Estadual");
  if (Opcoes.ValidarInscricoes && !dfe::ValidarIE(IE, UF)) Gerador.wAlerta(id, "IE", "Inscrição Estadual", kMsgInvalido);
}

void TCTeW::AlertaMaximo(int quantidade, int limite, std::string_view limiteTexto, std::string_view id,
                         std::string_view tag, std::string_view descricao) {
  // Reports and removes nothing: with a limit of 990, 990 items pass and 991 raise an alert.
  // limiteTexto is the same limit as text and must change together with limite.
  if (quantidade > limite)
    Gerador.wAlerta(id, tag, descricao, std::string(dfe::kMsgMaiorMaximo) + std::string(limiteTexto));
}

void TCTeW::AlertaChave(std::string_view id, std::string_view tag, std::string_view descricao, std::string_view chave) {
  // A key without digits passes in silence, since an optional key may be blank. Otherwise the
  // digits are checked with the punctuation removed.
  std::string digitos = pu::OnlyNumber(chave);
  if (!digitos.empty() && !dfe::ValidarChave(digitos)) Gerador.wAlerta(id, tag, descricao, kMsgInvalido);
}

void TCTeW::AlertasEndereco(std::string_view idMun, std::string_view idUF, int cMunModelo, std::string_view UFAjustada,
                            std::string_view descMun) {
  // The two checks look at different stages: the municipality code as the model has it, the state
  // after AjustarMunicipioUF.
  if (!dfe::ValidarMunicipio(cMunModelo)) Gerador.wAlerta(idMun, "cMun", descMun, kMsgInvalido);
  if (!dfe::ValidarUF(UFAjustada)) Gerador.wAlerta(idUF, "UF", "Sigla da UF", kMsgInvalido);
}

// ids: xLgr, nro, xCpl, xBairro, cMun, xMun, CEP, UF, cPais, xPais.
void TCTeW::GerarEndereco(TEndereco& e, const char* const ids[10]) {
  // cMun, xMun and UF are written from the adjusted copy and the rest from the model, so a foreign
  // address keeps its own street and country beside EXTERIOR.
  TMunicipio m = AjustarMunicipioUF(e.cMun, e.xMun, e.UF, e.cPais);
  auto& g = Gerador;
  g.wCampo(T::tcStr, ids[0], "xLgr", 2, 255, 1, e.xLgr, "Logradouro");
  g.wCampo(T::tcStr, ids[1], "nro", 1, 60, 1, e.nro, "Número do Logradouro");
  g.wCampo(T::tcStr, ids[2], "xCpl", 1, 60, 0, e.xCpl, "Complemento");
  g.wCampo(T::tcStr, ids[3], "xBairro", 2, 60, 1, e.xBairro, "Bairro");
  g.wCampo(T::tcInt, ids[4], "cMun", 7, 7, 1, m.cMun, "Código IBGE do município");
  g.wCampo(T::tcStr, ids[5], "xMun", 2, 60, 1, m.xMun, "Nome do município");
  g.wCampo(T::tcInt, ids[6], "CEP", 8, 8, 0, e.CEP, "CEP");
  g.wCampo(T::tcStr, ids[7], "UF", 2, 2, 1, m.UF, "Sigla da UF");
  g.wCampo(T::tcInt, ids[8], "cPais", 4, 4, 0, e.cPais, "Código do País");
  g.wCampo(T::tcStr, ids[9], "xPais", 2, 60, 0, e.xPais, "Nome do País");
  AlertasEndereco(ids[4], ids[7], e.cMun, m.UF);
}

// ---- frame -------------------------------------------------------------------------

bool TCTeW::GerarXml() {
  auto& g = Gerador;
  // What a previous run left is cleared, so one writer can generate repeatedly and the result
  // reflects the alerts of this run alone.
  g.ListaDeAlertas.clear();
  g.LayoutArquivoTXT.clear();
  g.ArquivoFormatoXML.clear();
  g.ArquivoFormatoTXT.clear();

  bool ok = false;
  // The generators below branch on the model and the version, so both are settled before the first
  // group is written.
  ModeloDF = StrToModeloCTe(ok, std::to_string(CTe.ide.modelo));
  VersaoDF = DblToVersaoCTe(ok, CTe.infCTe.versao);
  const std::string versao = VersaoTexto();

  int tpEmis = pu::StrToIntDef(dfe::TpEmisToStr(CTe.ide.tpEmis), 0);
  const bool chaveLida = dfe::ChaveLidaSemCodigo(CTe.ide.cCT, CTe.infCTe.Id);
  // The key must be final before the first group, because the Id attribute, the check digit in ide
  // and the signature URI depend on it. When chaveLida holds, the digits of the Id already in the
  // model are used and no key is generated.
  ChaveCTe = chaveLida ? pu::OnlyNumber(CTe.infCTe.Id)
                       : dfe::ChaveMantida(dfe::GerarChaveAcesso(CTe.ide.cUF, CTe.ide.dhEmi, CTe.emit.CNPJ,
                                                                 CTe.ide.serie, CTe.ide.nCT, tpEmis, CTe.ide.cCT,
                                                                 CTe.ide.modelo),
                                           CTe.infCTe.Id);
  // Generating writes back into the model: Id gets the key with its CTe prefix, and cDV and
  // usually cCT are taken out of that key.
  CTe.infCTe.Id = "CTe" + ChaveCTe;
  CTe.ide.cDV = dfe::ExtrairDigitoChaveAcesso(ChaveCTe);
  // A key kept as read keeps the code of zero written beside it.
  if (!chaveLida) CTe.ide.cCT = dfe::ExtrairCodigoChaveAcesso(ChaveCTe);

  const std::string ns = "xmlns=\"" + std::string(kNameSpaceCTe) + "\"";
  // A protocol number is what marks the document as processed. The same flag opens the envelope
  // here and closes it after the protocol, so the two uses must stay paired.
  const bool processado = !Vazio(CTe.procCTe.nProt);
  std::string envelope, raiz;
  switch (ModeloDF) {
    case TModeloCTe::moCTeOS: envelope = "cteOSProc"; raiz = "CTeOS"; break;
    case TModeloCTe::moGTVe: envelope = "GTVeProc"; raiz = "GTVe"; break;
    default: envelope = "cteProc"; raiz = "CTe"; break;
  }
  if (processado) g.wGrupo(envelope + " " + versao + " " + ns);
  // The CTe root carries the namespace alone, while the CTeOS and GTVe roots carry the version as
  // well. infCte states it for all three.
  if (ModeloDF == TModeloCTe::moCTe)
    g.wGrupo(raiz + " " + ns);
  else
    g.wGrupo(raiz + " " + ns + " " + versao);

  g.wGrupo("infCte " + versao + " Id=\"" + pu::EscapeXml(CTe.infCTe.Id) + "\"");
  GerarInfCTe();
  g.wGrupo("/infCte");

  if (!CTe.infCTeSupl.qrCodCTe.empty()) {
    g.wGrupo("infCTeSupl");
    // Inside CDATA an ampersand of the QR code address can stand as it is, without an entity.
    g.wCampo(T::tcStr, "#196", "qrCodCTe", 50, 1000, 1, CData(CTe.infCTeSupl.qrCodCTe),
             "Texto com o QR-Code impresso no DACTE", false);
    g.wGrupo("/infCTeSupl");
  }

  auto& s = CTe.signature;
  // Signed means all three parts present and unsigned means all three absent. With one or two
  // filled both flags are false, so neither taSomenteSeAssinada nor taSomenteParaNaoAssinada
  // writes a signature.
  const bool assinada = !Vazio(s.DigestValue) && !Vazio(s.SignatureValue) && !Vazio(s.X509Certificate);
  const bool semAssinatura = Vazio(s.DigestValue) && Vazio(s.SignatureValue) && Vazio(s.X509Certificate);
  bool gerar = false;
  switch (Opcoes.GerarTagAssinatura) {
    case dfe::TpcnTagAssinatura::taSempre: gerar = true; break;
    case dfe::TpcnTagAssinatura::taNunca: gerar = false; break;
    case dfe::TpcnTagAssinatura::taSomenteSeAssinada: gerar = assinada; break;
    case dfe::TpcnTagAssinatura::taSomenteParaNaoAssinada: gerar = semAssinatura; break;
  }
  if (gerar) {
    // An XML signature points at the element it covers by # plus its Id. The Id was rebuilt above,
    // so the URI is set again to match it.
    s.URI = "#CTe" + pu::OnlyNumber(CTe.infCTe.Id);
    // The signature has a generator of its own, which takes over the indentation setting. Its text
    // is appended before the root closes, which places it inside the root, after infCte and
    // infCTeSupl.
    s.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
    s.GerarXML();
    g.ArquivoFormatoXML += s.Gerador.ArquivoFormatoXML;
  }

  g.wGrupo("/" + raiz);

  // The protocol is a sibling of the document root, so it comes after the root closes and before
  // the envelope does.
  if (processado) {
    GerarProtocolo();
    g.wGrupo("/" + envelope);
  }

  g.gtAjustarRegistros(CTe.infCTe.Id);
  // False means that alerts were raised, not that no XML was produced: the text stays in
  // ArquivoFormatoXML for the caller.
  return g.ListaDeAlertas.empty();
}

void TCTeW::GerarProtocolo() {
  const auto& p = CTe.procCTe;
  // The protocol arrives as finished XML and goes in as text. It takes the version as a bare
  // number, such as 4.00, where VersaoTexto would give the whole attribute.
  Gerador.wTexto(GerarProtCTeXML(p, pu::FormatDecimal(CTe.infCTe.versao, 2, '.'), DataHoraComFuso(p.dhRecbto)));
}

void TCTeW::GerarInfCTe() {
  // The calls follow the element order of the layout. The schema fixes that sequence, so moving a
  // call makes the document invalid even when its data is right.
  GerarIde();
  GerarCompl();
  GerarEmit();
  switch (ModeloDF) {
    case TModeloCTe::moGTVe:
      GerarRem();
      GerarDest();
      GerarOrigemDestino(CTe.origem, "origem", 117);
      GerarOrigemDestino(CTe.destino, "destino", 127);
      GerardetGTV();
      break;
    case TModeloCTe::moCTeOS:
      // Must stay ahead of GerarImp: writing the taker turns a country of 0 into 1058, which
      // InformarINSS then tests.
      GerarTomador();
      break;
    default:
      GerarRem();
      GerarExped();
      GerarReceb();
      GerarDest();
      break;
  }
  // A GTV-e carries no values, taxes or service data and goes from its own detail straight to
  // autXML. The annulment group is left out from layout 4.00 on.
  if (ModeloDF != TModeloCTe::moGTVe) {
    GerarVPrest();
    GerarImp();
    GerarInfCTeNorm();
    GerarInfCTeComp();
    if (!Ve400()) GerarInfCTeAnu();
  }
  GerarautXML();
  if (!Ve200()) GerarinfRespTec();
}

// ---- identification ----------------------------------------------------------------

void TCTeW::GerarIde() {
  auto& g = Gerador;
  auto& ide = CTe.ide;
  const bool os = ModeloDF == TModeloCTe::moCTeOS;
  const bool gtve = ModeloDF == TModeloCTe::moGTVe;
  const bool cte = ModeloDF == TModeloCTe::moCTe;

  g.wGrupo("ide", "#004");
  g.wCampo(T::tcInt, "#005", "cUF", 2, 2, 1, ide.cUF, "Código IBGE da UF");
  if (!dfe::ValidarCodigoUF(ide.cUF)) g.wAlerta("#005", "cUF", "Código IBGE da UF", kMsgInvalido);
  // Padded to eight digits, so 1234 is written as 00001234. A plain integer field would lose the
  // leading zeros that the key holds for the same code.
  g.wCampo(T::tcStr, "#006", "cCT", 8, 8, 1, pu::IntToStrZero(ide.cCT, 8),
           "Código do Documento Fiscal");
  g.wCampo(T::tcInt, "#007", "CFOP", 4, 4, 1, ide.CFOP, "CFOP");
  g.wCampo(T::tcStr, "#008", "natOp", 1, 60, 1, ide.natOp, "Descrição da Natureza da Operação");
  if (Ve200()) g.wCampo(T::tcStr, "#009", "forPag", 1, 1, 1, tpforPagToStr(ide.forPag), "Indicador da forma de pagamento");
  g.wCampo(T::tcInt, "#010", "mod", 2, 2, 1, ide.modelo, "Modelo do Documento Fiscal");
  g.wCampo(T::tcInt, "#011", "serie", 1, 3, 1, ide.serie, "Série do Documento Fiscal");
  g.wCampo(T::tcInt, "#012", "nCT", 1, 9, 1, ide.nCT, "Numero do Documento Fiscal");
  // Layout 2.00 takes date and time in 19 characters. Later layouts add the offset, such as
  // -03:00, whose six characters make 25.
  if (Ve200())
    g.wCampo(T::tcDatHor, "#013", "dhEmi", 19, 19, 1, ide.dhEmi, "Data de emissão");
  else
    g.wCampo(T::tcStr, "#013", "dhEmi", 25, 25, 1, DataHoraComFuso(ide.dhEmi), "Data de emissão");
  g.wCampo(T::tcStr, "#014", "tpImp", 1, 1, 1, dfe::TpImpToStr(ide.tpImp), "Formato de Impressão do Documento Auxiliar");
  g.wCampo(T::tcStr, "#015", "tpEmis", 1, 1, 1, dfe::TpEmisToStr(ide.tpEmis), "Tipo de Emissão");
  // GerarXml took this digit from the key, so it agrees with the Id written on infCte.
  g.wCampo(T::tcInt, "#016", "cDV", 1, 1, 1, ide.cDV, "Digito Verificador");
  g.wCampo(T::tcStr, "#017", "tpAmb", 1, 1, 1, dfe::TpAmbToStr(ide.tpAmb), "Identificação do Ambiente");
  g.wCampo(T::tcStr, "#018", "tpCTe", 1, 1, 1, tpCTePagToStr(ide.tpCTe), "Tipo do Conhecimento");
  if (!gtve) g.wCampo(T::tcStr, "#019", "procEmi", 1, 1, 1, dfe::procEmiToStr(ide.procEmi), "Processo de emissão do DF-e");
  g.wCampo(T::tcStr, "#020", "verProc", 1, 20, 1, ide.verProc, "Versão do processo de emissão");
  // Written when the answer is yes; a no leaves the tag out instead of stating it.
  if (!Ve200() && cte && ide.indGlobalizado == dfe::TIndicador::tiSim)
    g.wCampo(T::tcStr, "#020", "indGlobalizado", 1, 1, 0, dfe::TIndicadorToStr(ide.indGlobalizado),
             "Indicador de CT-e Globalizado");
  if (Ve200()) {
    g.wCampo(T::tcStr, "#021", "refCTE", 44, 44, 0, pu::OnlyNumber(ide.refCTe), "Chave de acesso do CT-e referenciado");
    AlertaChave("#021", "refCTE", "Chave de acesso do CT-e referenciado", ide.refCTe);
  }
  const char* descMunEnv = "Código do Município de envio do CT-e (de onde o documento foi transmitido)";
  g.wCampo(T::tcInt, "#022", "cMunEnv", 7, 7, 1, ide.cMunEnv, descMunEnv);
  if (!dfe::ValidarMunicipio(ide.cMunEnv)) g.wAlerta("#022", "cMunEnv", descMunEnv, kMsgInvalido);
  g.wCampo(T::tcStr, "#023", "xMunEnv", 2, 60, 1, ide.xMunEnv,
           "Nome do Município de envio do CT-e (de onde o documento foi transmitido)");
  const char* descUFEnv = "Sigla da UF de envio do CT-e (de onde o documento foi transmitido)";
  g.wCampo(T::tcStr, "#024", "UFEnv", 2, 2, 1, ide.UFEnv, descUFEnv);
  if (!dfe::ValidarUF(ide.UFEnv)) g.wAlerta("#024", "UFEnv", descUFEnv, kMsgInvalido);
  g.wCampo(T::tcStr, "#025", "modal", 2, 2, 1, dfe::TpModalToStr(ide.modal), "Tipo de Modal");
  g.wCampo(T::tcStr, "#026", "tpServ", 1, 1, 1, TpServPagToStr(ide.tpServ), "Tipo do Serviço");
  // CT-e OS takes indIEToma here, ahead of the start and end of the service; CT-e and GTV-e get it
  // from a second call further down. The conditions exclude each other, so the tag appears at most
  // once.
  if (!Ve200() && os)
    g.wCampo(T::tcStr, "#035", "indIEToma", 1, 1, 1, dfe::indIEDestToStr(ide.indIEToma), "Indicador de I.E. do tomador");
  if (!gtve) {
    // A CT-e must say where the service starts and ends. For CT-e OS the fields are optional, and
    // their checks are skipped so that blanks raise no alert.
    const int16_t occ = cte ? 1 : 0;
    // Each field named for itself: the clerk reads these in the alerts.
    const char* descMunIni = "Código do Município de início da prestação";
    const char* descUFIni = "UF do início da prestação";
    const char* descMunFim = "Código do Município de término da prestação";
    const char* descUFFim = "UF do término da prestação";
    g.wCampo(T::tcInt, "#027", "cMunIni", 7, 7, occ, ide.cMunIni, descMunIni);
    if (cte && !dfe::ValidarMunicipio(ide.cMunIni)) g.wAlerta("#027", "cMunIni", descMunIni, kMsgInvalido);
    g.wCampo(T::tcStr, "#028", "xMunIni", 2, 60, occ, ide.xMunIni, "Nome do Município do início da prestação");
    g.wCampo(T::tcStr, "#029", "UFIni", 2, 2, occ, ide.UFIni, descUFIni);
    if (cte && !dfe::ValidarUF(ide.UFIni)) g.wAlerta("#029", "UFIni", descUFIni, kMsgInvalido);
    g.wCampo(T::tcInt, "#030", "cMunFim", 7, 7, occ, ide.cMunFim, descMunFim);
    if (cte && !dfe::ValidarMunicipio(ide.cMunFim)) g.wAlerta("#030", "cMunFim", descMunFim, kMsgInvalido);
    g.wCampo(T::tcStr, "#031", "xMunFim", 2, 60, occ, ide.xMunFim, "Nome do Município do término da prestação");
    g.wCampo(T::tcStr, "#032", "UFFim", 2, 2, occ, ide.UFFim, descUFFim);
    if (cte && !dfe::ValidarUF(ide.UFFim)) g.wAlerta("#032", "UFFim", descUFFim, kMsgInvalido);
  }
  if (cte) {
    g.wCampo(T::tcStr, "#033", "retira", 1, 1, 1, TpRetiraPagToStr(ide.retira), "Recebedor retira na Filial?");
    g.wCampo(T::tcStr, "#034", "xDetRetira", 1, 160, 0, ide.xDetRetira, "Detalhes da Retirada");
  }
  if (!Ve200() && !os)
    g.wCampo(T::tcStr, "#035", "indIEToma", 1, 1, 1, dfe::indIEDestToStr(ide.indIEToma), "Indicador de I.E. do tomador");
  if (gtve) {
    g.wCampo(T::tcStr, "#013", "dhSaidaOrig", 25, 25, 1, DataHoraComFuso(ide.dhSaidaOrig),
             "Data e hora de saida da origem");
    g.wCampo(T::tcStr, "#013", "dhChegadaDest", 25, 25, 1, DataHoraComFuso(ide.dhChegadaDest),
             "Data e hora de chegada no destino");
  }
  // CT-e and GTV-e name the taker inside ide. In CT-e OS the taker is a party of its own, written
  // by GerarTomador, and ide takes the route instead.
  if (!os) {
    GerarToma03();
    GerarToma4();
  } else {
    GerarinfPercurso();
  }
  // The contingency data go with this emission type alone, and dhCont follows the same two formats
  // as dhEmi.
  if (ide.tpEmis == dfe::TpcnTipoEmissao::teFSDA) {
    if (Ve200())
      g.wCampo(T::tcDatHor, "#057", "dhCont", 19, 19, 1, ide.dhCont, "Data e Hora da entrada em contingência");
    else
      g.wCampo(T::tcStr, "#057", "dhCont", 25, 25, 1, DataHoraComFuso(ide.dhCont),
               "Data e Hora da entrada em contingência");
    g.wCampo(T::tcStr, "#058", "xJust", 15, 256, 1, ide.xJust, "Justificativa da entrada em contingência");
  }
  g.wGrupo("/ide");
}

void TCTeW::GerarToma03() {
  // A name in toma4 means the taker is described in full by GerarToma4, so this short form, which
  // holds just a code, is left out.
  if (!Vazio(CTe.ide.toma4.xNome)) return;
  // The version is tested before the model: 2.00 gives toma03, a GTV-e of a later layout toma, and
  // the rest toma3.
  std::string grupo = Ve200() ? "toma03" : ModeloDF == TModeloCTe::moGTVe ? "toma" : "toma3";
  Gerador.wGrupo(grupo, "#035");
  Gerador.wCampo(T::tcStr, "#036", "toma", 1, 1, 1, TpTomadorToStr(CTe.ide.toma03.Toma), "Tomador do Serviço");
  Gerador.wGrupo("/" + grupo);
}

void TCTeW::GerarToma4() {
  auto& t = CTe.ide.toma4;
  // A registration or a name opens the group; a CNPJ or CPF alone does not.
  if (Vazio(t.IE) && Vazio(t.xNome)) return;
  auto& g = Gerador;
  std::string grupo = ModeloDF == TModeloCTe::moGTVe ? "tomaTerceiro" : "toma4";
  g.wGrupo(grupo, "#037");
  g.wCampo(T::tcStr, "#038", "toma", 1, 1, 1, TpTomadorToStr(t.toma), "Tomador do Serviço");
  GerarCNPJCPFParte("#039", "#040", t.CNPJCPF, t.enderToma.cPais);
  GeraIE("#041", t.IE, t.enderToma.UF);
  g.wCampo(T::tcStr, "#042", "xNome", 2, 60, 1, t.xNome, "Razão social ou Nome");
  g.wCampo(T::tcStr, "#043", "xFant", 2, 60, 0, t.xFant, "Nome fantasia");
  g.wCampo(T::tcStr, "#044", "fone", FoneMin(), FoneMax(), 0, pu::OnlyNumber(t.fone), "Telefone");
  GerarEnderToma();
  g.wCampo(T::tcStr, "#056", "email", 1, 60, 0, t.email, "Endereço de E-mail");
  g.wGrupo("/" + grupo);
}

void TCTeW::GerarEnderToma() {
  // The ids follow the order GerarEndereco expects. Its fields and alerts carry them, so a shifted
  // entry would mislabel the ones after it.
  static const char* const ids[10] = {"#046", "#047", "#048", "#049", "#050", "#051", "#052", "#053", "#054", "#055"};
  Gerador.wGrupo("enderToma", "#045");
  GerarEndereco(CTe.ide.toma4.enderToma, ids);
  Gerador.wGrupo("/enderToma");
}

// ---- complement --------------------------------------------------------------------

void TCTeW::GerarCompl() {
  auto& c = CTe.compl_;
  const bool cte = ModeloDF == TModeloCTe::moCTe;
  const bool comFluxo = ModeloDF != TModeloCTe::moGTVe;
  // GerarFluxo repeats this test. The two must agree, or compl could open with nothing inside.
  const bool fluxo = comFluxo && (!Vazio(c.fluxo.xOrig) || !Vazio(c.fluxo.xDest) || !Vazio(c.fluxo.xRota) ||
                                  !c.fluxo.pass.Empty());
  // A delivery needs both a date type and a time type, because Entrega holds one choice of each.
  // With just one given the whole group is left out.
  const bool entrega = cte && c.Entrega.TipoData != TpcteTipoDataPeriodo::tdNaoInformado &&
                       c.Entrega.TipoHora != TpcteTipoHorarioIntervalo::thNaoInformado;
  // origCalc and destCalc count for a CT-e alone because they are written for no other model.
  // Without that limit, a CT-e OS holding just these would open an empty compl.
  const bool textos = !Vazio(c.xCaracAd) || !Vazio(c.xCaracSer) || !Vazio(c.xEmi) || !Vazio(c.xObs) ||
                      (cte && (!Vazio(c.origCalc) || !Vazio(c.destCalc)));
  if (!textos && !fluxo && !entrega && c.ObsCont.Empty() && c.ObsFisco.Empty()) return;

  auto& g = Gerador;
  g.wGrupo("compl", "#059");
  g.wCampo(T::tcStr, "#060", "xCaracAd", 1, 15, 0, c.xCaracAd, "Caracteristica adicional do transporte");
  g.wCampo(T::tcStr, "#061", "xCaracSer", 1, 30, 0, c.xCaracSer, "Caracteristica adicional do serviço");
  g.wCampo(T::tcStr, "#062", "xEmi", 1, 20, 0, c.xEmi, "Funcionário emissor do CTe");
  if (comFluxo) GerarFluxo();
  if (entrega) GerarEntrega();
  if (cte) {
    g.wCampo(T::tcStr, "#088", "origCalc", 2, 40, 0, c.origCalc, "Município origem para efeito de cálculo do frete");
    g.wCampo(T::tcStr, "#089", "destCalc", 2, 40, 0, c.destCalc, "Município destino para efeito de cálculo do frete");
  }
  g.wCampo(T::tcStr, "#090", "xObs", 1, 2000, 0, c.xObs, "Observação");
  GerarObsCont();
  GerarObsFisco();
  g.wGrupo("/compl");
}

void TCTeW::GerarFluxo() {
  auto& f = CTe.compl_.fluxo;
  // compl may be open for another reason, such as a plain xObs, so the flow is tested again here.
  if (Vazio(f.xOrig) && Vazio(f.xDest) && Vazio(f.xRota) && f.pass.Empty()) return;
  auto& g = Gerador;
  g.wGrupo("fluxo", "#063");
  g.wCampo(T::tcStr, "#064", "xOrig", 1, 60, 0, f.xOrig, "Sigla ou código interno de Origem");
  for (const auto& p : f.pass) {
    g.wGrupo("pass", "#065");
    g.wCampo(T::tcStr, "#066", "xPass", 1, 15, 1, p.xPass, "Sigla ou código interno da Passagem");
    g.wGrupo("/pass");
  }
  AlertaMaximo(f.pass.Count(), 990, "990", "#065", "pass", "Passagens");
  g.wCampo(T::tcStr, "#067", "xDest", 1, 60, 0, f.xDest, "Sigla ou código interno do Destino");
  g.wCampo(T::tcStr, "#068", "xRota", 1, 10, 0, f.xRota, "Código da Rota de Entrega");
  g.wGrupo("/fluxo");
}

void TCTeW::GerarEntrega() {
  auto& e = CTe.compl_.Entrega;
  auto& g = Gerador;
  const char* descPer = "Tipo de data/período programado para entrega";
  const char* descHor = "Tipo de hora para entrega";
  // nn stands for minutes in this format, since mm would be the month. Five past two in the
  // afternoon gives 14:05:00, the eight characters these fields ask for.
  auto hora = [](TDateTime t) { return pu::FormatDateTime("hh:nn:ss", t); };
  g.wGrupo("Entrega", "#069");
  // TipoData picks the group, but the tpPer written comes from that group's own object. Whoever
  // fills the model must set both to the same kind, or group and code disagree.
  switch (e.TipoData) {
    case TpcteTipoDataPeriodo::tdSemData:
      g.wGrupo("semData", "#070");
      g.wCampo(T::tcStr, "#071", "tpPer", 1, 1, 1, TpDataPeriodoToStr(e.semData.tpPer), descPer);
      g.wGrupo("/semData");
      break;
    // On, until and from a date share one group with a single date; tpPer tells them apart.
    case TpcteTipoDataPeriodo::tdNaData:
    case TpcteTipoDataPeriodo::tdAteData:
    case TpcteTipoDataPeriodo::tdApartirData:
      g.wGrupo("comData", "#072");
      g.wCampo(T::tcStr, "#073", "tpPer", 1, 1, 1, TpDataPeriodoToStr(e.comData.tpPer), descPer);
      g.wCampo(T::tcDat, "#074", "dProg", 10, 10, 1, e.comData.dProg, "Data programada");
      g.wGrupo("/comData");
      break;
    case TpcteTipoDataPeriodo::tdNoPeriodo:
      g.wGrupo("noPeriodo", "#075");
      g.wCampo(T::tcStr, "#076", "tpPer", 1, 1, 1, TpDataPeriodoToStr(e.noPeriodo.tpPer), descPer);
      g.wCampo(T::tcDat, "#077", "dIni", 10, 10, 1, e.noPeriodo.dIni, "Data inicial");
      g.wCampo(T::tcDat, "#078", "dFim", 10, 10, 1, e.noPeriodo.dFim, "Data final");
      g.wGrupo("/noPeriodo");
      break;
    default: break;
  }
  // Times follow the same scheme as dates: TipoHora picks the group, tpHor comes from inside it,
  // and three kinds share comHora.
  switch (e.TipoHora) {
    case TpcteTipoHorarioIntervalo::thSemHorario:
      g.wGrupo("semHora", "#079");
      g.wCampo(T::tcStr, "#080", "tpHor", 1, 1, 1, TpHorarioIntervaloToStr(e.semHora.tpHor), descHor);
      g.wGrupo("/semHora");
      break;
    case TpcteTipoHorarioIntervalo::thNoHorario:
    case TpcteTipoHorarioIntervalo::thAteHorario:
    case TpcteTipoHorarioIntervalo::thApartirHorario:
      g.wGrupo("comHora", "#081");
      g.wCampo(T::tcStr, "#082", "tpHor", 1, 1, 1, TpHorarioIntervaloToStr(e.comHora.tpHor), descHor);
      g.wCampo(T::tcStr, "#083", "hProg", 8, 8, 1, hora(e.comHora.hProg), "Hora programada");
      g.wGrupo("/comHora");
      break;
    case TpcteTipoHorarioIntervalo::thNoIntervalo:
      g.wGrupo("noInter", "#084");
      g.wCampo(T::tcStr, "#085", "tpHor", 1, 1, 1, TpHorarioIntervaloToStr(e.noInter.tpHor), descHor);
      g.wCampo(T::tcStr, "#086", "hIni", 8, 8, 1, hora(e.noInter.hIni), "Hora inicial");
      g.wCampo(T::tcStr, "#087", "hFim", 8, 8, 1, hora(e.noInter.hFim), "Hora final");
      g.wGrupo("/noInter");
      break;
    default: break;
  }
  g.wGrupo("/Entrega");
}

void TCTeW::GerarObs(const TObsContCollection& lista, std::string_view grupo, std::string_view id,
                     std::string_view idTexto, int tamTexto, std::string_view idAlerta, std::string_view descricao) {
  auto& g = Gerador;
  // The opening text carries the xCampo attribute while the closing one must be the bare name, so
  // the name is kept apart.
  const std::string nome(grupo);
  for (const auto& o : lista) {
    // The field name is user text inside an attribute: escaped like any value.
    g.wGrupo(nome + " xCampo=\"" + pu::EscapeXml(o.xCampo) + "\"", id);
    g.wCampo(T::tcStr, idTexto, "xTexto", 1, static_cast<int16_t>(tamTexto), 1, o.xTexto, descricao);
    g.wGrupo("/" + nome);
  }
  const int limite = 10;
  // The entries are already written at this point, so an eleventh one stays in the XML and raises
  // an alert.
  AlertaMaximo(lista.Count(), limite, "10", idAlerta, grupo, descricao);
}

void TCTeW::GerarObsCont() {
  GerarObs(CTe.compl_.ObsCont, "ObsCont", "#092", "#093", 160, "#091", "Observações de interesse do Contribuite");
}

void TCTeW::GerarObsFisco() {
  GerarObs(CTe.compl_.ObsFisco, "ObsFisco", "#095", "#096", 60, "#094", "Observações de interesse do Fisco");
}

// ---- parties -----------------------------------------------------------------------

void TCTeW::GerarEmit() {
  auto& e = CTe.emit;
  auto& g = Gerador;
  g.wGrupo("emit", "#097");
  g.wCampoCNPJ("#098", e.CNPJ, 1058, true);
  // The issuer's registration is required and reduced to digits, so unlike in GeraIE the word
  // ISENTO would leave nothing to write.
  g.wCampo(T::tcStr, "#099", "IE", 2, 14, 1, pu::OnlyNumber(e.IE), "Inscrição Estadual");
  if (Opcoes.ValidarInscricoes && !dfe::ValidarIE(e.IE, e.enderEmit.UF))
    g.wAlerta("#099", "IE", "Inscrição Estadual", kMsgInvalido);
  if (!Ve200() && ModeloDF == TModeloCTe::moCTe)
    g.wCampo(T::tcStr, "#100", "IEST", 2, 14, 0, pu::OnlyNumber(e.IEST), "Inscrição Estadual do Substituto tributário");
  g.wCampo(T::tcStr, "#101", "xNome", 2, 60, 1, e.xNome, "Razão social ou Nome");
  g.wCampo(T::tcStr, "#102", "xFant", 2, 60, 0, e.xFant, "Nome fantasia");
  GerarEnderEmit();
  // The tax regime is required in layout 4.00, optional in earlier ones and absent from a GTV-e.
  if (ModeloDF != TModeloCTe::moGTVe)
    g.wCampo(T::tcStr, "#", "CRT", 1, 1, Ve400() ? 1 : 0, CRTCTeToStr(e.CRT), "Código do Regime Tributário");
  g.wGrupo("/emit");
}

void TCTeW::GerarEnderEmit() {
  auto& e = CTe.emit.enderEmit;
  auto& g = Gerador;
  // With 1058 passed as the country, the EXTERIOR replacement cannot apply to the issuer.
  // GerarEndereco does not fit this address, which has a phone, no country fields and a street
  // limit of 60 instead of 255.
  TMunicipio m = AjustarMunicipioUF(e.cMun, e.xMun, e.UF, 1058);
  g.wGrupo("enderEmit", "#102");
  g.wCampo(T::tcStr, "#103", "xLgr", 2, 60, 1, e.xLgr, "Logradouro");
  g.wCampo(T::tcStr, "#104", "nro", 1, 60, 1, e.nro, "Número do Logradouro");
  g.wCampo(T::tcStr, "#105", "xCpl", 1, 60, 0, e.xCpl, "Complemento");
  g.wCampo(T::tcStr, "#106", "xBairro", 2, 60, 1, e.xBairro, "Bairro");
  g.wCampo(T::tcInt, "#107", "cMun", 7, 7, 1, m.cMun, "Código IBGE do município");
  g.wCampo(T::tcStr, "#108", "xMun", 2, 60, 1, m.xMun, "Nome do município");
  g.wCampo(T::tcInt, "#109", "CEP", 8, 8, 0, e.CEP, "CEP");
  g.wCampo(T::tcStr, "#110", "UF", 2, 2, 1, m.UF, "Sigla da UF");
  g.wCampo(T::tcStr, "#111", "fone", FoneMin(), FoneMax(), 0, pu::OnlyNumber(e.fone), "Telefone");
  AlertasEndereco("#107", "#110", e.cMun, m.UF);
  g.wGrupo("/enderEmit");
}

namespace {

// The two texts differ in their first word, CTE for layout 4.00 and CT-E for the earlier ones, so
// they must not be merged into one constant.
constexpr const char* kNomeHom400 = "CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
constexpr const char* kNomeHom300 = "CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

}  // namespace

void TCTeW::GerarTomador() {
  auto& t = CTe.toma;
  // Without a registration and a name the group is left out, even when CNPJCPF is filled.
  if (Vazio(t.IE) && Vazio(t.xNome)) return;
  static const char* const ids[10] = {"#072", "#073", "#074", "#075", "#076", "#077", "#078", "#079", "#080", "#081"};
  auto& g = Gerador;
  g.wGrupo("toma", "#063");
  GerarCNPJCPFParte("#064", "#065", t.CNPJCPF, t.enderToma.cPais);
  GeraIE("#067", t.IE, t.enderToma.UF);
  g.wCampo(T::tcStr, "#068", "xNome", 2, 60, 1, t.xNome, "Razão social ou Nome");
  g.wCampo(T::tcStr, "#069", "xFant", 2, 60, 0, t.xFant, "Nome fantasia");
  g.wCampo(T::tcStr, "#070", "fone", FoneMin(), FoneMax(), 0, pu::OnlyNumber(t.fone), "Telefone");
  g.wGrupo("enderToma", "#071");
  GerarEndereco(t.enderToma, ids);
  g.wGrupo("/enderToma");
  g.wCampo(T::tcStr, "#082", "email", 1, 60, 0, t.email, "Endereço de E-mail");
  g.wGrupo("/toma");
}

// In homologation the authority wants the fixed text instead of the parties' names.
std::string TCTeW::NomeParte(const std::string& xNome) const {
  // Serves the sender, dispatcher, receiver and recipient. The fixed text replaces the name in the
  // XML alone; the model keeps the real one.
  if (!Homologacao()) return xNome;
  return Ve400() ? kNomeHom400 : kNomeHom300;
}

void TCTeW::GerarRem() {
  auto& p = CTe.rem;
  // Here the CNPJ or CPF counts: it or a name opens the group, where the taker groups look at
  // registration and name.
  if (Vazio(p.CNPJCPF) && Vazio(p.xNome)) return;
  static const char* const ids[10] = {"#120", "#121", "#122", "#123", "#124", "#125", "#126", "#127", "#128", "#129"};
  auto& g = Gerador;
  g.wGrupo("rem", "#112");
  // The order matters: this call turns a country of 0 into 1058 before GerarEndereco reads it.
  GerarCNPJCPFParte("#113", "#114", p.CNPJCPF, p.enderReme.cPais);
  GeraIE("#115", p.IE, p.enderReme.UF);
  g.wCampo(T::tcStr, "#116", "xNome", 2, 60, 1, NomeParte(p.xNome), "Razão social ou Nome");
  g.wCampo(T::tcStr, "#117", "xFant", 2, 60, 0, p.xFant, "Nome fantasia");
  g.wCampo(T::tcStr, "#118", "fone", FoneMin(), FoneMax(), 0, pu::OnlyNumber(p.fone), "Telefone");
  g.wGrupo("enderReme", "#119");
  GerarEndereco(p.enderReme, ids);
  g.wGrupo("/enderReme");
  g.wCampo(T::tcStr, "#130", "email", 1, 60, 0, p.email, "Endereço de E-mail");
  g.wGrupo("/rem");
}

void TCTeW::GerarExped() {
  auto& p = CTe.exped;
  // A service without a dispatcher leaves both blank and gets no group. Unlike the sender, this
  // party has no trade name field.
  if (Vazio(p.CNPJCPF) && Vazio(p.xNome)) return;
  static const char* const ids[10] = {"#149", "#150", "#151", "#152", "#153", "#154", "#155", "#156", "#157", "#158"};
  auto& g = Gerador;
  g.wGrupo("exped", "#142");
  GerarCNPJCPFParte("#143", "#144", p.CNPJCPF, p.enderExped.cPais);
  GeraIE("#145", p.IE, p.enderExped.UF);
  g.wCampo(T::tcStr, "#146", "xNome", 2, 60, 1, NomeParte(p.xNome), "Razão social ou Nome");
  g.wCampo(T::tcStr, "#147", "fone", FoneMin(), FoneMax(), 0, pu::OnlyNumber(p.fone), "Telefone");
  g.wGrupo("enderExped", "#148");
  GerarEndereco(p.enderExped, ids);
  g.wGrupo("/enderExped");
  g.wCampo(T::tcStr, "#159", "email", 1, 60, 0, p.email, "Endereço de E-mail");
  g.wGrupo("/exped");
}

void TCTeW::GerarReceb() {
  auto& p = CTe.receb;
  if (Vazio(p.CNPJCPF) && Vazio(p.xNome)) return;
  static const char* const ids[10] = {"#167", "#168", "#169", "#170", "#171", "#172", "#173", "#174", "#175", "#176"};
  auto& g = Gerador;
  g.wGrupo("receb", "#160");
  GerarCNPJCPFParte("#161", "#162", p.CNPJCPF, p.enderReceb.cPais);
  GeraIE("#163", p.IE, p.enderReceb.UF);
  g.wCampo(T::tcStr, "#164", "xNome", 2, 60, 1, NomeParte(p.xNome), "Razão social ou Nome");
  g.wCampo(T::tcStr, "#165", "fone", FoneMin(), FoneMax(), 0, pu::OnlyNumber(p.fone), "Telefone");
  g.wGrupo("enderReceb", "#166");
  GerarEndereco(p.enderReceb, ids);
  g.wGrupo("/enderReceb");
  g.wCampo(T::tcStr, "#177", "email", 1, 60, 0, p.email, "Endereço de E-mail");
  g.wGrupo("/receb");
}

void TCTeW::GerarDest() {
  auto& p = CTe.dest;
  if (Vazio(p.CNPJCPF) && Vazio(p.xNome)) return;
  static const char* const ids[10] = {"#186", "#187", "#188", "#189", "#190", "#191", "#192", "#193", "#194", "#195"};
  auto& g = Gerador;
  g.wGrupo("dest", "#178");
  GerarCNPJCPFParte("#179", "#180", p.CNPJCPF, p.enderDest.cPais);
  GeraIE("#181", p.IE, p.enderDest.UF);
  g.wCampo(T::tcStr, "#182", "xNome", 2, 60, 1, NomeParte(p.xNome), "Razão social ou Nome");
  g.wCampo(T::tcStr, "#183", "fone", FoneMin(), FoneMax(), 0, pu::OnlyNumber(p.fone), "Telefone");
  g.wCampo(T::tcStr, "#184", "ISUF", 8, 9, 0, p.ISUF, "Inscrição na SUFRAMA");
  // The registration is optional, so the check runs when validation is switched on and something
  // is filled in; a blank raises no alert.
  if (Opcoes.ValidarInscricoes && !Vazio(p.ISUF) && !dfe::ValidarISUF(p.ISUF))
    g.wAlerta("#184", "ISUF", "Inscrição na SUFRAMA", kMsgInvalido);
  g.wGrupo("enderDest", "#185");
  GerarEndereco(p.enderDest, ids);
  g.wGrupo("/enderDest");
  g.wCampo(T::tcStr, "#196", "email", 1, 60, 0, p.email, "Endereço de E-mail");
  g.wGrupo("/dest");
}

// ---- values and taxes --------------------------------------------------------------

void TCTeW::GerarVPrest() {
  auto& g = Gerador;
  g.wGrupo("vPrest", "#208");
  // Both totals go out as the model has them. Nothing here adds up the components, so making them
  // agree is up to whoever fills the model.
  g.wCampo(T::tcDe2, "#209", "vTPrest", 1, 15, 1, CTe.vPrest.vTPrest, "Valor total da prestação do serviço");
  g.wCampo(T::tcDe2, "#210", "vRec", 1, 15, 1, CTe.vPrest.vRec, "Valor a Receber");
  GerarComp();
  g.wGrupo("/vPrest");
}

void TCTeW::GerarComp() {
  auto& g = Gerador;
  for (const auto& c : CTe.vPrest.Comp) {
    // A component needs a name and a value other than zero; a negative value is still written.
    // Skipping one does not change vTPrest.
    if (Vazio(c.xNome) || c.vComp.Raw() == 0) continue;
    g.wGrupo("Comp", "#211");
    g.wCampo(T::tcStr, "#212", "xNome", 1, 15, 1, c.xNome, "Nome do Componente");
    g.wCampo(T::tcDe2, "#213", "vComp", 1, 15, 1, c.vComp, "Valor do Componente");
    g.wGrupo("/Comp");
  }
}

void TCTeW::GerarImp() {
  auto& g = Gerador;
  g.wGrupo("imp", "#214");
  // The ICMS group is opened for each document that has taxes, while the two groups at the end
  // decide for themselves whether to appear.
  GerarICMS();
  g.wCampo(T::tcDe2, "#250", "vTotTrib", 1, 15, 0, CTe.imp.vTotTrib, "Valor Total dos Tributos");
  g.wCampo(T::tcStr, "#251", "infAdFisco", 1, 2000, 0, CTe.imp.infAdFisco, "Informações adicionais de interesse do Fisco");
  GerarICMSUFFim();
  if (!Ve200() && ModeloDF == TModeloCTe::moCTeOS) GerarinfTribFed();
  g.wGrupo("/imp");
}

void TCTeW::GerarICMS() {
  auto& g = Gerador;
  auto& i = CTe.imp.ICMS;
  const char* descCST = "Código da situação tributária ";
  // The code written is the one held by the chosen group's object, not SituTrib, which just picks
  // the group. The two must be kept in step.
  auto cst = [&](std::string_view id, dfe::TpcnCSTIcms c) {
    g.wCampo(T::tcStr, id, "CST", 2, 2, 1, dfe::CSTICMSToStr(c), descCST);
  };
  auto desoneracao = [&](double vICMSDeson, const std::string& cBenef) {
    // Relief value and benefit code go together: at zero or below both tags are left out, and
    // above zero both are required. A value of 12.50 therefore asks for a cBenef as well.
    if (vICMSDeson <= 0) return;
    g.wCampo(T::tcDe2, "#227", "vICMSDeson", 1, 15, 1, vICMSDeson, "Valor de ICMS de Desoneração");
    g.wCampo(T::tcStr, "#228", "cBenef", 8, 10, 1, cBenef, "Código do Benefício Fiscal");
  };
  using C = dfe::TpcnCSTIcms;
  g.wGrupo("ICMS", "#215");
  switch (i.SituTrib) {
    case C::cst00:
      g.wGrupo("ICMS00", "#216");
      cst("#217", i.ICMS00.CST);
      g.wCampo(T::tcDe2, "#218", "vBC", 1, 15, 1, i.ICMS00.vBC, "Valor da BC do ICMS");
      g.wCampo(T::tcDe2, "#219", "pICMS", 1, 5, 1, i.ICMS00.pICMS, "Alíquota do imposto");
      g.wCampo(T::tcDe2, "#220", "vICMS", 1, 15, 1, i.ICMS00.vICMS, "Valor do ICMS");
      g.wGrupo("/ICMS00");
      break;
    case C::cst20:
      g.wGrupo("ICMS20", "#221");
      cst("#222", i.ICMS20.CST);
      g.wCampo(T::tcDe2, "#223", "pRedBC", 1, 5, 1, i.ICMS20.pRedBC, "Percentual da Redução de BC");
      g.wCampo(T::tcDe2, "#224", "vBC", 1, 15, 1, i.ICMS20.vBC, "Valor da BC do ICMS");
      g.wCampo(T::tcDe2, "#225", "pICMS", 1, 5, 1, i.ICMS20.pICMS, "Alíquota do imposto");
      g.wCampo(T::tcDe2, "#226", "vICMS", 1, 15, 1, i.ICMS20.vICMS, "Valor do ICMS");
      desoneracao(i.ICMS20.vICMSDeson, i.ICMS20.cBenef);
      g.wGrupo("/ICMS20");
      break;
    // Exempt, not taxed and deferred services carry no base or rate here, so the three share
    // ICMS45 and the CST inside tells them apart.
    case C::cst40:
    case C::cst41:
    case C::cst51:
      g.wGrupo("ICMS45", "#227");
      cst("#228", i.ICMS45.CST);
      desoneracao(i.ICMS45.vICMSDeson, i.ICMS45.cBenef);
      g.wGrupo("/ICMS45");
      break;
    case C::cst60:
      g.wGrupo("ICMS60", "#229");
      cst("#230", i.ICMS60.CST);
      // In this group the retained value comes before the rate, where ICMS00 and ICMS20 put the
      // rate first. The layout fixes the order, so keep it.
      g.wCampo(T::tcDe2, "#231", "vBCSTRet", 1, 15, 1, i.ICMS60.vBCSTRet, "Valor da BC do ICMS ST retido");
      g.wCampo(T::tcDe2, "#232", "vICMSSTRet", 1, 15, 1, i.ICMS60.vICMSSTRet, "Valor do ICMS ST retido");
      g.wCampo(T::tcDe2, "#233", "pICMSSTRet", 1, 5, 1, i.ICMS60.pICMSSTRet, "Alíquota do ICMS");
      g.wCampo(T::tcDe2, "#234", "vCred", 1, 15, 0, i.ICMS60.vCred, "Valor do Crédito outorgado/presumido");
      desoneracao(i.ICMS60.vICMSDeson, i.ICMS60.cBenef);
      g.wGrupo("/ICMS60");
      break;
    case C::cst90:
      g.wGrupo("ICMS90", "#235");
      cst("#236", i.ICMS90.CST);
      // The reduction is optional here and required in ICMS20, where a reduced base is the point
      // of the group.
      g.wCampo(T::tcDe2, "#237", "pRedBC", 1, 5, 0, i.ICMS90.pRedBC, "Percentual da Redução de BC");
      g.wCampo(T::tcDe2, "#238", "vBC", 1, 15, 1, i.ICMS90.vBC, "Valor da BC do ICMS");
      g.wCampo(T::tcDe2, "#239", "pICMS", 1, 5, 1, i.ICMS90.pICMS, "Alíquota do imposto");
      g.wCampo(T::tcDe2, "#240", "vICMS", 1, 15, 1, i.ICMS90.vICMS, "Valor do ICMS");
      g.wCampo(T::tcDe2, "#241", "vCred", 1, 15, 0, i.ICMS90.vCred, "Valor do Crédito outorgado/presumido");
      desoneracao(i.ICMS90.vICMSDeson, i.ICMS90.cBenef);
      g.wGrupo("/ICMS90");
      break;
    case C::cstICMSOutraUF:
      g.wGrupo("ICMSOutraUF", "#242");
      cst("#243", i.ICMSOutraUF.CST);
      g.wCampo(T::tcDe2, "#244", "pRedBCOutraUF", 1, 5, 0, i.ICMSOutraUF.pRedBCOutraUF,
               "Percentual de redução da BC");
      g.wCampo(T::tcDe2, "#245", "vBCOutraUF", 1, 15, 1, i.ICMSOutraUF.vBCOutraUF, "Valor da BC do ICMS");
      g.wCampo(T::tcDe2, "#246", "pICMSOutraUF", 1, 5, 1, i.ICMSOutraUF.pICMSOutraUF, "Alíquota do ICMS");
      g.wCampo(T::tcDe2, "#247", "vICMSOutraUF", 1, 15, 1, i.ICMSOutraUF.vICMSOutraUF,
               "Valor do ICMS devido outra UF");
      desoneracao(i.ICMSOutraUF.vICMSDeson, i.ICMSOutraUF.cBenef);
      g.wGrupo("/ICMSOutraUF");
      break;
    case C::cstICMSSN:
      g.wGrupo("ICMSSN", "#248");
      // Layout 2.00 gets no CST in this group. Later layouts get the fixed 90, written as text and
      // not taken from the model.
      if (!Ve200()) g.wCampo(T::tcStr, "#248", "CST", 2, 2, 1, "90", descCST);
      g.wCampo(T::tcInt, "#249", "indSN", 1, 1, 1, i.ICMSSN.indSN, "Indicador de Simples Nacional");
      g.wGrupo("/ICMSSN");
      break;
    default: break;
  }
  g.wGrupo("/ICMS");
}

void TCTeW::GerarICMSUFFim() {
  auto& f = CTe.imp.ICMSUFFim;
  // pICMSInter is left out of this test: an interstate rate by itself does not open the group. One
  // of the other values being nonzero does.
  const bool valores = f.vBCUFFim.Raw() != 0 || f.pFCPUFFim.Raw() != 0 || f.pICMSUFFim.Raw() != 0 ||
                       f.vFCPUFFim.Raw() != 0 || f.vICMSUFFim.Raw() != 0 || f.vICMSUFIni.Raw() != 0;
  // A service between two states for a taker who is no contributor opens the group even at zero:
  // from SP to RJ with inNaoContribuinte, all seven fields are written as required.
  const bool interestadual =
      CTe.ide.UFIni != CTe.ide.UFFim && CTe.ide.indIEToma == dfe::TpcnindIEDest::inNaoContribuinte;
  if (!valores && !interestadual) return;
  auto& g = Gerador;
  g.wGrupo("ICMSUFFim", "#248a");
  g.wCampo(T::tcDe2, "#", "vBCUFFim", 1, 15, 1, f.vBCUFFim,
           "Valor da BC do ICMS na UF de término da prestação do serviço de transporte");
  g.wCampo(T::tcDe2, "#", "pFCPUFFim", 1, 5, 1, f.pFCPUFFim,
           "Percentual do ICMS relativo ao Fundo de Combate à pobreza (FCP) na UF de término da prestação do "
           "serviço de transporte");
  g.wCampo(T::tcDe2, "#", "pICMSUFFim", 1, 5, 1, f.pICMSUFFim,
           "Alíquota interna da UF de término da prestação do serviço de transporte");
  g.wCampo(T::tcDe2, "#", "pICMSInter", 1, 5, 1, f.pICMSInter, "Alíquota interestadual das UF envolvidas");
  g.wCampo(T::tcDe2, "#", "vFCPUFFim", 1, 15, 1, f.vFCPUFFim,
           "Valor do ICMS relativo ao Fundo de Combate á Pobreza (FCP) da UF de término da prestação");
  g.wCampo(T::tcDe2, "#", "vICMSUFFim", 1, 15, 1, f.vICMSUFFim,
           "Valor do ICMS de partilha para a UF de término da prestação do serviço de transporte");
  g.wCampo(T::tcDe2, "#", "vICMSUFIni", 1, 15, 1, f.vICMSUFIni,
           "Valor do ICMS de partilha para a UF de início da prestação do serviço de transporte");
  g.wGrupo("/ICMSUFFim");
}

bool TCTeW::InformarINSS() const {
  // Fourteen digits mean a CNPJ, as a CPF has eleven. The country test relies on GerarTomador
  // having already turned a country of 0 into 1058, so a domestic taker with a CPF does not pass
  // as foreign.
  const bool empresaOuExterior =
      pu::OnlyNumber(pu::Trim(CTe.toma.CNPJCPF)).size() == 14 || CTe.toma.enderToma.cPais != 1058;
  const bool servico = CTe.ide.tpServ == TpcteTipoServico::tsTranspPessoas ||
                       CTe.ide.tpServ == TpcteTipoServico::tsExcessoBagagem;
  return empresaOuExterior && servico;
}

void TCTeW::GerarinfTribFed() {
  auto& f = CTe.imp.infTribFed;
  const bool inss = InformarINSS();
  // One positive value is enough to open the group, and InformarINSS opens it even when the values
  // are all zero.
  if (!(f.vPIS.Raw() > 0 || f.vCOFINS.Raw() > 0 || f.vIR.Raw() > 0 || f.vINSS.Raw() > 0 || f.vCSLL.Raw() > 0 || inss))
    return;
  auto& g = Gerador;
  g.wGrupo("infTribFed", "#125");
  g.wCampo(T::tcDe2, "#", "vPIS", 1, 15, 0, f.vPIS, "Valor do PIS");
  g.wCampo(T::tcDe2, "#", "vCOFINS", 1, 15, 0, f.vCOFINS, "Valor do COFINS");
  g.wCampo(T::tcDe2, "#", "vIR", 1, 15, 0, f.vIR, "Valor do IR");
  // vINSS turns from optional to required when InformarINSS holds, so the tag is then asked for
  // even with a value of zero.
  g.wCampo(T::tcDe2, "#", "vINSS", 1, 15, inss ? 1 : 0, f.vINSS, "Valor do INSS");
  g.wCampo(T::tcDe2, "#", "vCSLL", 1, 15, 0, f.vCSLL, "Valor do CSLL");
  g.wGrupo("/infTribFed");
}

}  // namespace cte

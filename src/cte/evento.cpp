/*
 * Writes the CT-e event message as XML and reads such messages back. GerarXML takes the first
 * event of the list, writes its identification and author, calls GerarDetalhe for the group that
 * depends on the event kind, and adds the signature if there is one. Failed checks do not stop the
 * writing: they add alerts to the shared Gerador, and an empty alert list makes the result true.
 * GerarXML sets VersaoDF before GerarDetalhe reads it, so that order must hold. Reading turns file
 * bytes into UTF-8, lets a separate reader parse them and copies its values into a new entry of
 * the same list.
 */
#include "cte/evento.h"

#include <exception>
#include <utility>

#include "cte/xml/evento_ret.h"
#include "dfe/util.h"
#include "dfe/xml/document.h"
#include "dfe/xml/filters.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace cte::evento {

namespace pu = platform::util;
using dfe::TpcnTipoCampo;
using dfe::TpcnTpEvento;

namespace {

constexpr TpcnTipoCampo tcStr = TpcnTipoCampo::tcStr;
constexpr TpcnTipoCampo tcInt = TpcnTipoCampo::tcInt;

// At least `digitos` digits; a longer number keeps all of its own.
std::string ComZeros(int32_t n, size_t digitos) {
  // The size test also keeps the unsigned subtraction from wrapping round when the number is
  // longer than asked. For example, 7 with 3 digits gives 007, and 123 with 2 stays 123.
  std::string s = std::to_string(n);
  return s.size() < digitos ? std::string(digitos - s.size(), '0') + s : s;
}

// Gives text such as 2024-05-10T14:30:00, 19 characters long. An offset, where the version needs
// one, is added by the caller.
std::string DataHoraSemFuso(TDateTime dt) { return pu::FormatDateTime("yyyy-mm-dd'T'hh:nn:ss", dt); }

// Counts characters and not bytes: an accented letter takes two bytes in UTF-8 but one place in a
// field size.
int16_t Tam(const std::string& s) { return static_cast<int16_t>(pu::Utf8Length(s)); }

}  // namespace

// Takes over the whole list. Passing the object's own list does nothing, since the Clear below
// would otherwise empty it. That Clear makes sure the caller's list ends up empty, which a move
// alone does not promise.
void TEventoCTe::SetEvento(TInfEventoCollection&& lista) {
  if (&lista == &Evento) return;
  Evento = std::move(lista);
  lista.Clear();
}

// The offset is worked out from the generator's time-zone options together with the state, so
// callers must pass the UF where the time was taken.
std::string TEventoCTe::DataHoraUTC(TDateTime dt, std::string_view UF) const {
  return pu::DateTimeTodhUTC(Gerador.Opcoes.FusoHorario(), dt, UF);
}

// ISENTO is kept as text because reducing it to digits would leave nothing; other values lose
// their punctuation. The check comes after the field is written, so an invalid registration raises
// an alert but still appears in the XML.
void TEventoCTe::GerarIE(std::string_view ID, const std::string& IE, const std::string& UF, bool validar,
                         int16_t ocorrencias) {
  std::string valor = pu::Trim(IE) == "ISENTO" ? IE : pu::OnlyNumber(IE);
  Gerador.wCampo(tcStr, ID, "IE", 0, 14, ocorrencias, valor, "Inscrição Estadual");
  if (validar && !dfe::ValidarIE(IE, UF)) Gerador.wAlerta(ID, "IE", "Inscrição Estadual", dfe::kMsgInvalido);
}

bool TEventoCTe::GerarXML() {
  bool ok = false;
  // An unreadable version falls back to 2.00 for the layout decisions, while the version
  // attributes still carry the Versao text as given.
  VersaoDF = StrToVersaoCTe(ok, Versao);
  if (!ok) VersaoDF = TVersaoCTe::ve200;

  auto& g = Gerador;
  g.ArquivoFormatoXML.clear();
  // Alerts describe this message only; an earlier call's must not fail a clean event.
  g.ListaDeAlertas.clear();

  // The list must hold at least one entry. Only the first is written; further entries take no part
  // in this message.
  auto& item = Evento.Items(0);
  auto& ev = item.InfEvento;

  g.wGrupo("eventoCTe xmlns=\"" + std::string(kNameSpaceCTe) + "\" versao=\"" + Versao + "\"");

  // With a full key and a two-digit sequence the Id has 2 + 6 + 44 + 2 = 54 characters, and
  // sequence 1 ends it in 01. Version 4.00 writes 001 instead, which makes 55. The Id is stored in
  // the event as well, so callers find it there afterwards.
  ev.Id = "ID" + ev.getTipoEvento() + pu::OnlyNumber(ev.chCTe) +
          ComZeros(ev.nSeqEvento, VersaoDF == TVersaoCTe::ve400 ? 3 : 2);
  g.wGrupo("infEvento Id=\"" + ev.Id + "\"");
  // Missing digits in the key make the Id too short. This is reported as an alert and the message
  // is still completed.
  if (ev.Id.size() < 54) g.wAlerta("EP04", "ID", "", "ID de Evento inválido");

  g.wCampo(tcInt, "EP05", "cOrgao", 1, 2, 1, ev.getcOrgao());
  g.wCampo(tcStr, "EP06", "tpAmb", 1, 1, 1, dfe::TpAmbToStr(ev.tpAmb), "Identificação do Ambiente");

  // The count of digits left after cleaning decides the tag: 14 for a CNPJ, 11 for a CPF. With
  // another count neither tag is written.
  const std::string autor = pu::OnlyNumber(ev.CNPJ);
  if (autor.size() == 14) {
    g.wCampo(tcStr, "EP07", "CNPJ", 14, 14, 1, autor, "CNPJ(MF)");
    if (!dfe::ValidarCNPJ(autor)) g.wAlerta("HP10", "CNPJ", "CNPJ(MF)", dfe::kMsgInvalido);
  } else if (autor.size() == 11) {
    g.wCampo(tcStr, "EP07", "CPF", 11, 11, 1, autor, "CPF");
    if (!dfe::ValidarCPF(autor)) g.wAlerta("HP11", "CPF", "CPF", dfe::kMsgInvalido);
  }

  g.wCampo(tcStr, "EP08", "chCTe", 44, 44, 1, ev.chCTe, "Chave do DFe");
  // The size limits passed with the field say nothing about the key's validity, so this separate
  // check adds its own alert.
  if (!dfe::ValidarChave(ev.chCTe)) g.wAlerta("EP08", "chCTe", "", "Chave de CTe inválida");

  // Version 2.00 takes the time without an offset. Later versions carry one: an offset stored with
  // the event wins, otherwise it is worked out from the state of cOrgao. With -03:00 stored, 14:30
  // becomes 2024-05-10T14:30:00-03:00.
  if (VersaoDF == TVersaoCTe::ve200)
    g.wCampo(tcStr, "EP09", "dhEvento", 1, 27, 1, DataHoraSemFuso(ev.dhEvento), "Data e Hora do Evento");
  else if (!ev.dhEventoFuso.empty())
    g.wCampo(tcStr, "EP09", "dhEvento", 1, 27, 1, DataHoraSemFuso(ev.dhEvento) + ev.dhEventoFuso,
             "Data e Hora do Evento");
  else
    g.wCampo(tcStr, "EP09", "dhEvento", 1, 27, 1, DataHoraUTC(ev.dhEvento, dfe::CUFtoUF(ev.getcOrgao())),
             "Data e Hora do Evento");
  g.wCampo(tcInt, "EP10", "tpEvento", 6, 6, 1, ev.getTipoEvento());
  // The permitted size follows the same version test as the padding in the Id, so the two have to
  // be changed together.
  g.wCampo(tcInt, "EP11", "nSeqEvento", 1, VersaoDF == TVersaoCTe::ve400 ? 3 : 2, 1, ev.nSeqEvento);

  // The detail belongs inside infEvento, the element whose Id a signature refers to. Both groups
  // are therefore closed before the signature is added.
  g.wGrupo("detEvento versaoEvento=\"" + Versao + "\"");
  GerarDetalhe(item);
  g.wGrupo("/detEvento");
  g.wGrupo("/infEvento");

  // An empty URI is taken to mean that the event has no signature. A signature has its own
  // generator, so its text is joined by hand here, after infEvento and before eventoCTe closes,
  // with the same indentation setting as the rest.
  if (!item.signature.URI.empty()) {
    item.signature.Gerador.Opcoes.IdentarXML = g.Opcoes.IdentarXML;
    item.signature.GerarXML();
    g.ArquivoFormatoXML += item.signature.Gerador.ArquivoFormatoXML;
  }

  g.wGrupo("/eventoCTe");
  // False means that alerts were raised, not that text is missing: the XML has been written to its
  // closing tag either way.
  return g.ListaDeAlertas.empty();
}

// Writes the content of detEvento, one group for each event kind. The order of the calls is the
// order of the tags in the message. The EP and IP numbers only label fields and alerts and do not
// always rise in that order, so they are no guide for sorting the calls.
void TEventoCTe::GerarDetalhe(TInfEventoCollectionItem& item) {
  auto& g = Gerador;
  auto& ev = item.InfEvento;
  auto& d = ev.detEvento;
  const std::string desc = ev.getDescEvento();
  // Decides two things in the EPEC: the name of the payer group, and whether the document type and
  // issue time follow UFFim.
  const bool v300ou400 = VersaoDF != TVersaoCTe::ve200;

  // A size of two characters cannot tell a real state from two arbitrary letters, so the value
  // itself is checked here. The field has already been written by then.
  auto validarUF = [&](std::string_view ID, std::string_view tag, const std::string& uf, std::string_view descricao) {
    if (!dfe::ValidarUF(uf)) g.wAlerta(ID, tag, descricao, dfe::kMsgInvalido);
  };

  switch (ev.tpEvento) {
    case TpcnTpEvento::teCCe:
      g.wGrupo("evCCeCTe");
      g.wCampo(tcStr, "EP02", "descEvento", 17, 17, 1, desc);
      // Each correction gets its own group, in list order. An empty list writes no group and
      // raises no alert in this loop.
      for (const auto& c : d.infCorrecao) {
        g.wGrupo("infCorrecao");
        g.wCampo(tcStr, "EP04", "grupoAlterado", 1, 20, 1, c.grupoAlterado);
        g.wCampo(tcStr, "EP05", "campoAlterado", 1, 20, 1, c.campoAlterado);
        g.wCampo(tcStr, "EP06", "valorAlterado", 1, 500, 1, c.valorAlterado);
        g.wCampo(tcInt, "EP07", "nroItemAlterado", 2, 2, 0, c.nroItemAlterado);
        g.wGrupo("/infCorrecao");
      }
      g.wCampo(tcStr, "EP08", "xCondUso", 1, 5000, 1, d.xCondUso());
      g.wGrupo("/evCCeCTe");
      break;

    case TpcnTpEvento::teCancelamento:
      g.wGrupo("evCancCTe");
      g.wCampo(tcStr, "EP02", "descEvento", 12, 12, 1, desc);
      g.wCampo(tcStr, "EP03", "nProt", 15, 15, 1, d.nProt);
      g.wCampo(tcStr, "EP04", "xJust", 15, 255, 1, d.xJust);
      g.wGrupo("/evCancCTe");
      break;

    case TpcnTpEvento::teEPEC:
      g.wGrupo("evEPECCTe");
      g.wCampo(tcStr, "EP02", "descEvento", 4, 4, 1, desc);
      g.wCampo(tcStr, "EP04", "xJust", 15, 255, 1, d.xJust);
      // Of these four amounts only vICMSST is passed with an occurrence of 0; the other three have
      // 1.
      g.wCampo(TpcnTipoCampo::tcDe2, "EP05", "vICMS", 1, 15, 1, d.vICMS, "Valor do ICMS");
      g.wCampo(TpcnTipoCampo::tcDe2, "EP05", "vICMSST", 1, 15, 0, d.vICMSST, "Valor do ICMS ST");
      g.wCampo(TpcnTipoCampo::tcDe2, "EP06", "vTPrest", 1, 15, 1, d.vTPrest, "Valor total da prestação do serviço");
      g.wCampo(TpcnTipoCampo::tcDe2, "EP07", "vCarga", 1, 15, 1, d.vCarga, "Valor total da mercadoria");
      // The closing call further down repeats this test. Both must choose the same name, or the
      // XML is no longer well formed.
      g.wGrupo(v300ou400 ? "toma4" : "toma04");
      g.wCampo(tcStr, "EP09", "toma", 1, 1, 1, TpTomadorToStr(d.toma), "Tomador do Serviço");
      g.wCampo(tcStr, "EP10", "UF", 2, 2, 1, d.UF, "UF do tomador do serviço");
      validarUF("EP10", "UF", d.UF, "UF do tomador do serviço");
      g.wCampoCNPJCPF("EP11", "EP12", d.CNPJCPF);
      // An absent registration is left out. One that is present is checked in any case, whereas
      // the GTV parties follow Opcoes.ValidarInscricoes.
      if (!d.IE.empty()) GerarIE("EP13", d.IE, d.UF, true, 0);
      g.wGrupo(v300ou400 ? "/toma4" : "/toma04");
      g.wCampo(tcStr, "EP14", "modal", 2, 2, 1, dfe::TpModalToStr(d.modal), "Tipo de Modal");
      g.wCampo(tcStr, "EP15", "UFIni", 2, 2, 1, d.UFIni, "UF do início da prestação");
      validarUF("EP15", "UFIni", d.UFIni, "UF do início da prestação");
      g.wCampo(tcStr, "EP16", "UFFim", 2, 2, 1, d.UFFim, "UF do término da prestação");
      validarUF("EP16", "UFFim", d.UFFim, "UF do término da prestação");
      if (v300ou400) {
        // The document type is the constant 0 and is not read from the event.
        g.wCampo(tcStr, "EP17", "tpCTe", 1, 1, 1, "0", "Tipo do Conhecimento");
        g.wCampo(tcStr, "EP18", "dhEmi", 25, 25, 1, DataHoraUTC(d.dhEmi, d.UF), "Data e hora de emissão do CT-e");
      }
      g.wGrupo("/evEPECCTe");
      break;

    case TpcnTpEvento::teMultiModal:
      g.wGrupo("evRegMultimodal");
      // The size follows the fixed description, the only text the layout accepts.
      g.wCampo(tcStr, "EP02", "descEvento", Tam(desc), Tam(desc), 1, desc);
      g.wCampo(tcStr, "EP03", "xRegistro", 15, 1000, 1, d.xRegistro);
      g.wCampo(tcStr, "EP04", "nDoc", 1, 43, 0, d.nDoc);
      g.wGrupo("/evRegMultimodal");
      break;

    case TpcnTpEvento::tePrestDesacordo:
      g.wGrupo("evPrestDesacordo");
      g.wCampo(tcStr, "EP02", "descEvento", 33, 33, 1, desc);
      // The indicator is the constant 1, so the event data has no say in it.
      g.wCampo(tcStr, "EP03", "indDesacordoOper", 1, 1, 1, "1");
      g.wCampo(tcStr, "EP04", "xObs", 15, 255, 1, d.xOBS);
      g.wGrupo("/evPrestDesacordo");
      break;

    case TpcnTpEvento::teCancPrestDesacordo:
      g.wGrupo("evCancPrestDesacordo");
      g.wCampo(tcStr, "EP02", "descEvento", 46, 46, 1, desc);
      // The protocol comes from the same nProt field that other kinds write as nProt; only the tag
      // name differs for this kind.
      g.wCampo(tcStr, "EP03", "nProtEvPrestDes", 1, 15, 1, d.nProt);
      g.wGrupo("/evCancPrestDesacordo");
      break;

    case TpcnTpEvento::teGTV:
      g.wGrupo("evGTV");
      g.wCampo(tcStr, "EP02", "descEvento", Tam(desc), Tam(desc), 1, desc);
      for (const auto& gtv : d.infGTV) {
        g.wGrupo("infGTV");
        g.wCampo(tcStr, "EP04", "nDoc", 20, 20, 1, gtv.nDoc);
        g.wCampo(tcStr, "EP05", "id", 20, 20, 1, gtv.id);
        g.wCampo(tcStr, "EP06", "serie", 3, 3, 0, gtv.serie);
        g.wCampo(tcStr, "EP07", "subserie", 3, 3, 0, gtv.subserie);
        g.wCampo(TpcnTipoCampo::tcDat, "EP08", "dEmi", 10, 10, 1, gtv.dEmi);
        g.wCampo(tcInt, "EP09", "nDV", 1, 1, 1, gtv.nDV);
        g.wCampo(TpcnTipoCampo::tcDe4, "EP10", "qCarga", 1, 15, 1, gtv.qCarga);
        for (const auto& e : gtv.infEspecie) {
          g.wGrupo("infEspecie");
          g.wCampo(tcStr, "EP12", "tpEspecie", 1, 1, 1, TEspecieToStr(e.tpEspecie));
          g.wCampo(TpcnTipoCampo::tcDe2, "EP13", "vEspecie", 1, 15, 0, e.vEspecie);
          g.wGrupo("/infEspecie");
        }
        // Both parties have the same fields and differ only in group name and alert numbers, so a
        // two-row table drives one loop. Each row holds a reference to a party inside gtv, which
        // outlives the loop, so nothing is copied.
        struct Parte {
          const char* grupo;
          const TInfRemDest& p;
          const char *id1, *id2, *idIE, *idUF, *idNome;
        };
        for (const Parte& parte : {Parte{"rem", gtv.rem, "EP15", "EP16", "EP17", "EP18", "EP19"},
                                   Parte{"dest", gtv.dest, "EP21", "EP22", "EP23", "EP24", "EP25"}}) {
          g.wGrupo(parte.grupo);
          g.wCampoCNPJCPF(parte.id1, parte.id2, parte.p.CNPJCPF);
          // A blank registration is left out altogether. One that is present is written, and
          // validated only when the option asks for it.
          if (!pu::Trim(parte.p.IE).empty())
            GerarIE(parte.idIE, parte.p.IE, parte.p.UF, Opcoes.ValidarInscricoes, 1);
          g.wCampo(tcStr, parte.idUF, "UF", 2, 2, 1, parte.p.UF, "Sigla da UF");
          g.wCampo(tcStr, parte.idNome, "xNome", 2, 60, 1, parte.p.xNome, "Razão social ou Nome");
          g.wGrupo(std::string("/") + parte.grupo);
        }
        g.wCampo(tcStr, "EP26", "placa", 7, 7, 0, gtv.placa, "Placa do Veículo");
        g.wCampo(tcStr, "EP27", "UF", 2, 2, 0, gtv.UF, "Sigla da UF");
        g.wCampo(tcStr, "EP28", "RNTRC", 6, 8, 0, gtv.RNTRC,
                 "Registro Nacional de Transportadores Rodoviários de Carga");
        g.wGrupo("/infGTV");
      }
      g.wGrupo("/evGTV");
      break;

    case TpcnTpEvento::teComprEntrega:
      g.wGrupo("evCECTe");
      g.wCampo(tcStr, "EP02", "descEvento", Tam(desc), 46, 1, desc);
      g.wCampo(tcStr, "EP03", "nProt", 15, 15, 1, d.nProt);
      // The time stands before nDoc although its number is higher. Date and time take 19
      // characters and an offset such as -03:00 takes 6, which gives the exact size of 25 asked
      // for here.
      g.wCampo(tcStr, "EP05", "dhEntrega", 25, 25, 1, DataHoraUTC(d.dhEntrega, d.UF),
               "Data e hora de conclusão da entrega da NF-e");
      g.wCampo(tcStr, "EP04", "nDoc", 2, 20, 1, d.nDoc);
      g.wCampo(tcStr, "EP06", "xNome", 2, 60, 1, d.xNome);
      g.wCampo(TpcnTipoCampo::tcDe6, "EP07", "latitude", 1, 10, 0, d.latitude);
      g.wCampo(TpcnTipoCampo::tcDe6, "EP08", "longitude", 1, 11, 0, d.longitude);
      g.wCampo(tcStr, "EP09", "hashEntrega", 28, 28, 1, d.hashEntrega);
      g.wCampo(tcStr, "EP10", "dhHashEntrega", 25, 25, 1, DataHoraUTC(d.dhHashEntrega, d.UF),
               "Data e hora de geração do hash entrega");
      for (const auto& e : d.infEntrega) {
        g.wGrupo("infEntrega");
        g.wCampo(tcStr, "EP12", "chNFe", 44, 44, 1, e.chNFe);
        g.wGrupo("/infEntrega");
      }
      g.wGrupo("/evCECTe");
      break;

    case TpcnTpEvento::teCancComprEntrega:
      g.wGrupo("evCancCECTe");
      g.wCampo(tcStr, "IP02", "descEvento", 12, 46, 1, desc);
      g.wCampo(tcStr, "IP03", "nProt", 15, 15, 1, d.nProt);
      // Both protocol numbers have the same exact size of 15, so the size limits would not reveal
      // that nProt and nProtCE had been swapped.
      g.wCampo(tcStr, "IP04", "nProtCE", 15, 15, 1, d.nProtCE);
      g.wGrupo("/evCancCECTe");
      break;

    case TpcnTpEvento::teInsucessoEntregaCTe:
      // Follows the pattern of the delivery receipt: times with an offset taken from d.UF,
      // coordinates with an occurrence of 0 and one group for each NF-e key. The number of the
      // attempt and its reason are added.
      g.wGrupo("evIECTe");
      g.wCampo(tcStr, "EP02", "descEvento", 28, 46, 1, desc);
      g.wCampo(tcStr, "EP03", "nProt", 15, 15, 1, d.nProt);
      g.wCampo(tcStr, "EP05", "dhTentativaEntrega", 25, 25, 1, DataHoraUTC(d.dhTentativaEntrega, d.UF),
               "Data e hora da tentativa da entrega da NF-e");
      g.wCampo(tcInt, "EP04", "nTentativa", 3, 3, 0, d.nTentativa);
      g.wCampo(tcStr, "EP06", "tpMotivo", 1, 1, 1, tpMotivoToStr(d.tpMotivo));
      g.wCampo(tcStr, "EP07", "xJustMotivo", 25, 250, 0, d.xJustMotivo);
      g.wCampo(TpcnTipoCampo::tcDe6, "EP08", "latitude", 1, 10, 0, d.latitude);
      g.wCampo(TpcnTipoCampo::tcDe6, "EP09", "longitude", 1, 11, 0, d.longitude);
      g.wCampo(tcStr, "EP10", "hashTentativaEntrega", 28, 28, 1, d.hashTentativaEntrega);
      g.wCampo(tcStr, "EP11", "dhHashTentativaEntrega", 25, 25, 1, DataHoraUTC(d.dhHashTentativaEntrega, d.UF),
               "Data e hora de geração do hash tentativa entrega");
      for (const auto& e : d.infEntrega) {
        g.wGrupo("infEntrega");
        g.wCampo(tcStr, "EP12", "chNFe", 44, 44, 1, e.chNFe);
        g.wGrupo("/infEntrega");
      }
      g.wGrupo("/evIECTe");
      break;

    case TpcnTpEvento::teCancInsucessoEntregaCTe:
      g.wGrupo("evCancIECTe");
      g.wCampo(tcStr, "IP02", "descEvento", 12, 44, 1, desc);
      g.wCampo(tcStr, "IP03", "nProt", 15, 15, 1, d.nProt);
      // As in the other cancellation with two protocols, the numbers share one size and are told
      // apart only by tag.
      g.wCampo(tcStr, "IP04", "nProtIE", 15, 15, 1, d.nProtIE);
      g.wGrupo("/evCancIECTe");
      break;

    default:
      break;  // a kind without a detail group: detEvento stays empty
  }
}

bool TEventoCTe::LerXML(const std::string& CaminhoArquivo) {
  auto bytes = pu::ReadFileBytes(CaminhoArquivo);
  // An unreadable file throws, whereas text that holds no event returns false with MsgErro filled.
  // Callers have to deal with both.
  if (!bytes) throw pu::EVAZaException("Não foi possível ler o arquivo " + CaminhoArquivo);
  // The byte-order mark decides; without one the text is UTF-8 or, failing
  // that, the single-byte code page.
  return LerXMLFromString(pu::AnyToUtf8(pu::DecodeByteOrderMark(*bytes)));
}

bool TEventoCTe::LerXMLFromString(const std::string& AXML) {
  // The text is kept and the old message cleared before parsing. After a failure XML therefore
  // holds the refused text, and MsgErro belongs to this call alone.
  XML = AXML;
  MsgErro.clear();
  TRetEventoCTe leitor;
  leitor.Leitor.Arquivo = AXML;
  const bool result = leitor.LerXml();
  if (!result) {
    // A blank, cut or broken text holds no event: nothing is added for it.
    MsgErro = dfe::ProblemaDoXML(AXML);
    // Text with no XML problem that still holds no event goes on past this point: an entry is
    // added and the result stays false. Success must be judged by the result, not by the growth of
    // the list.
    if (!MsgErro.empty()) return false;
    MsgErro = "O XML não contém um evento de CT-e";
  }

  // Entries accumulate, because reads append while GerarXML writes entry 0. To write out the event
  // just read, the list must be empty before the read.
  auto& item = Evento.New();
  CopiarInfEvento(leitor.InfEvento, item.InfEvento);
  // An event read back is written again in the version it was read in.
  if (Versao.empty()) Versao = !item.InfEvento.versaoEvento.empty() ? item.InfEvento.versaoEvento : leitor.versao;
  // A correction letter always carries the fixed conditions text.
  item.InfEvento.detEvento.SetxCondUso("");
  // The URI is what GerarXML tests before writing a signature, so copying it lets a signed event
  // keep its signature when it is written again.
  item.signature.URI = leitor.signature.URI;
  item.signature.DigestValue = leitor.signature.DigestValue;
  item.signature.SignatureValue = leitor.signature.SignatureValue;
  item.signature.X509Certificate = leitor.signature.X509Certificate;

  // An event without an answer leaves RetInfEvento at the new entry's initial values. If the
  // reader found several answers, only the first is kept.
  if (leitor.retEvento.Count() > 0) {
    const auto& r = leitor.retEvento.Items(0).RetInfEvento;
    auto& ret = item.RetInfEvento;
    ret.Id = r.Id;
    ret.tpAmb = r.tpAmb;
    ret.verAplic = r.verAplic;
    ret.cOrgao = r.cOrgao;
    ret.cStat = r.cStat;
    ret.xMotivo = r.xMotivo;
    ret.chCTe = r.chCTe;
    ret.tpEvento = r.tpEvento;
    ret.xEvento = r.xEvento;
    ret.nSeqEvento = r.nSeqEvento;
    ret.CNPJDest = r.CNPJDest;
    ret.emailDest = r.emailDest;
    ret.dhRegEvento = r.dhRegEvento;
    ret.nProt = r.nProt;
    ret.XML = r.XML;
  }
  return result;
}

std::string TEventoCTe::ObterNomeArquivo(TpcnTpEvento tpEvento) {
  // The key comes from a document or an answer: only safe characters reach a file name.
  auto chave = [this]() { return pu::SafeFileName(Evento.Items(0).InfEvento.chCTe); };
  // The key is fetched through the lambda, so the list is touched only for kinds whose name uses
  // it. A correction letter is named by its batch, idLote 12 giving 12-cce.xml, and works even
  // with an empty list. Kinds without a naming rule throw.
  switch (tpEvento) {
    case TpcnTpEvento::teCCe: return std::to_string(idLote) + "-cce.xml";
    case TpcnTpEvento::teCancelamento: return chave() + "-can-eve.xml";
    case TpcnTpEvento::teEPEC: return chave() + "-ped-epec.xml";
    default: throw EventoCTeException("Obter nome do arquivo de Evento não Implementado!");
  }
}

}  // namespace cte::evento

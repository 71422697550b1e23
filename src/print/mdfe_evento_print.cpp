/*
 * Builds and outputs the printed report of MDF-e events, a separate report for each event in the
 * component's queue. TituloEvento and LinhasDescricao turn the event type into wording, and Montar
 * lays that out in bands, with the manifest's data when a manifest is at hand. The form's
 * constructor sets the margins and then calls Montar, so a constructed form can go straight to
 * ImprimirRelatorio or SalvarRelatorioPDF. The form keeps pointers to the event, the manifest and
 * the printer settings, and some texts are filled in only while printing, so those objects must
 * stay alive until the output ends.
 */
#include "mdfe/component.h"
#include "mdfe/evento.h"
#include "mdfe/manifestos.h"
#include "mdfe/model/document.h"
#include "print/mdfe_evento_print.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dfe/util.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"
#include "print/damdfe.h"
#include "print/report_letreiro.h"
#include "print/print_format.h"

namespace print {

namespace util = platform::util;
using dfe::TpcnTpEvento;
using mdfe::TInfEventoCollectionItem;
using mdfe::TMDFe;

namespace {

// Full width of the frame. The boxes of a full row must add up to it, as the address row does: 250
// + 120 + 70 + 130 + 80 + 90 = 740.
constexpr int kLargura = 740;

// Filled by position: typeface, caption size, distance from a box's top to its value, value size.
const TLetreiro kLetreiro{"Arial", 5.5, 11, 7.5};

using fmt::DataHora;
// The nine zeros pad and the commas ask for groups, which FormatarMascara writes with dots: 1234
// gives 000.001.234.
std::string Numero9(int n) { return FormatarMascara(n, "000,000,000"); }

struct TTitulo {
  bool tratado;  // one of the five events this report describes
  std::string linha1, linha2, linha3, caixa;
};

// The wording follows the event type alone. A type without its own case gets the correction
// letter's texts with `tratado` false, and Montar then leaves out the description lines.
TTitulo TituloEvento(TpcnTpEvento tp) {
  switch (tp) {
    case TpcnTpEvento::teCancelamento:
      return {true, "CANCELAMENTO",
              "Não possui valor fiscal, simples representação do Cancelamento indicado abaixo.",
              "CONSULTE A AUTENTICIDADE DO CANCELAMENTO NO SITE DA SEFAZ AUTORIZADORA.", "CANCELAMENTO"};
    case TpcnTpEvento::teEncerramento:
      return {true, "ENCERRAMENTO",
              "Não possui valor fiscal, simples representação do Encerramento indicado abaixo.",
              "CONSULTE A AUTENTICIDADE DO ENCERRAMENTO NO SITE DA SEFAZ AUTORIZADORA.", "ENCERRAMENTO"};
    case TpcnTpEvento::teInclusaoCondutor:
      return {true, "INCLUSÃO DE CONDUTOR",
              "Não possui valor fiscal, simples representação da Inclusão de Condutor indicada abaixo.",
              "CONSULTE A AUTENTICIDADE DA INCLUSÃO DE CONDUTOR NO SITE DA SEFAZ AUTORIZADORA.",
              "INCLUSÃO DE CONDUTOR"};
    case TpcnTpEvento::teInclusaoDFe:
      return {true, "INCLUSÃO DE DOCUMENTOS FISCAIS ELETRÔNICOS",
              "Não possui valor fiscal, simples representação da Inclusão de DF-e indicada abaixo.",
              "CONSULTE A AUTENTICIDADE DA INCLUSÃO DE DF-e NO SITE DA SEFAZ AUTORIZADORA.", "INCLUSÃO DE DF-e"};
    case TpcnTpEvento::tePagamentoOperacao:
      return {true, "PAGAMENTO DA OPERAÇÃO DE TRANSPORTE",
              "Não possui valor fiscal, simples representação do Pagamento da Operação de Transporte indicada abaixo.",
              "CONSULTE A AUTENTICIDADE DO PAGAMENTO DA OPERAÇÃO NO SITE DA SEFAZ AUTORIZADORA.",
              "PAGAMENTO DA OPERAÇÃO DE TRANSPORTE"};
    default:
      return {false, "CARTA DE CORREÇÃO ELETRÔNICA",
              "Não possui valor fiscal, simples representação da CC-e indicada abaixo.",
              "CONSULTE A AUTENTICIDADE DA CARTA DE CORREÇÃO ELETRÔNICA NO SITE DA SEFAZ AUTORIZADORA.",
              "CARTA DE CORREÇÃO ELETRÔNICA"};
  }
}

// The cases must match those TituloEvento marks as `tratado`, since Montar asks for these lines
// only then. The labels are padded with blanks so that their colons line up, which works only in
// the fixed-width font Montar gives the memo.
std::vector<std::string> LinhasDescricao(const mdfe::TInfEvento& inf) {
  const auto& det = inf.detEvento;
  switch (inf.tpEvento) {
    case TpcnTpEvento::teCancelamento:
      return {"Protocolo do MDFe Cancelado: " + det.nProt, "Motivo do Cancelamento     : " + det.xJust};
    case TpcnTpEvento::teEncerramento:
      return {"Protocolo do MDFe Encerrado: " + det.nProt,
              "Data do Encerramento       : " + util::FormatDateTime("dd/mm/yyyy", det.dtEnc),
              "Código da UF               : " + std::to_string(det.cUF),
              "Código do Município        : " + std::to_string(det.cMun)};
    case TpcnTpEvento::teInclusaoCondutor:
      return {"Dados do Motorista", "CPF : " + det.CPF, "Nome: " + det.xNome};
    // The braces give `l` its own scope; without them the later case labels would jump over its
    // initialization and the switch would not compile.
    case TpcnTpEvento::teInclusaoDFe: {
      std::vector<std::string> l{"Chaves das NF-e - Local de Carregamento: " + det.xMunCarrega};
      for (int k = 0; k < det.infDoc.Count(); ++k) l.push_back(det.infDoc[k].chNFe + " - " + det.infDoc[k].xMunDescarga);
      return l;
    }
    case TpcnTpEvento::tePagamentoOperacao:
      return {"Protocolo do MDFe Pago: " + det.nProt};
    default:
      return {};
  }
}

}  // namespace

// ---------------------------------------------------------------- base form

TfrmMDFeDAEventoRL::TfrmMDFeDAEventoRL(const TVAZaMDFeDAMDFeRL& damdfe, const TInfEventoCollectionItem& evento,
                                       const TMDFe* AMDFe)
    : TDFeReportForm(damdfe), fpMDFe(AMDFe), fpEventoMDFe(&evento), fpDAMDFe(&damdfe) {
  // The members set above hold addresses, not copies, so the caller's event, manifest and printer
  // settings must outlive the form.
  RLMDFeEvento().SetPaper(rpt::TPaperSize::fpA4);
  // Starting values only: the portrait form replaces them with the printer's margins before it
  // lays anything out.
  RLMDFeEvento().Margins = rpt::TMargins{7, 7, 7, 7};
  RLPDFFilter1().DisplayName = "Documento PDF";
}

// SalvarRelatorioPDF calls this just before writing the pages. The key, sequence and date come
// from the reply (RetInfEvento), while the CNPJ comes from the event that was sent.
void TfrmMDFeDAEventoRL::AdicionaInformacaoPDF() {
  const auto& ret = fpEventoMDFe->RetInfEvento;
  RLPDFFilter1().DocumentInfo.Title = "DAMDFe EVENTO - MDFe " + ret.chMDFe;
  RLPDFFilter1().DocumentInfo.Keywords = "Número: " + Numero9(ret.nSeqEvento) + "; Data de emissão: " +
                                         util::FormatDateTime("dd/mm/yyyy", ret.dhRegEvento) +
                                         "; CNPJ: " + fpEventoMDFe->InfEvento.CNPJCPF;
}

// ---------------------------------------------------------------- template

TfrmMDFeDAEventoRLRetrato::TfrmMDFeDAEventoRLRetrato(const TVAZaMDFeDAMDFeRL& damdfe,
                                                     const TInfEventoCollectionItem& evento, const TMDFe* AMDFe)
    : TfrmMDFeDAEventoRL(damdfe, evento, AMDFe) {
  // The printer's margins are the report's from its start.
  TDFeReportFortes::AjustarMargem(RLMDFeEvento(), damdfe);
  // Comes after the margins, so the bands are added to a report that already has its final ones.
  Montar();
}

// Adds the bands from top to bottom: title, then manifest and issuer or just the key, then event,
// description and footer. Positions inside a band count from that band's own corner, so moving one
// band leaves the others' coordinates valid.
void TfrmMDFeDAEventoRLRetrato::Montar() {
  rpt::TReport& r = RLMDFeEvento();
  const auto& inf = fpEventoMDFe->InfEvento;
  const auto& ret = fpEventoMDFe->RetInfEvento;
  const TTitulo titulo = TituloEvento(inf.tpEvento);
  const bool homologacao = inf.tpAmb == dfe::TpcnTipoAmbiente::taHomologacao;
  // Runs at print time, after Montar has returned. The capture is sound because `inf` refers to
  // the event itself and not to a local copy.
  r.BeforePrint = [&inf](rpt::TReport& rep, bool&) { rep.Title = "Evento: " + Numero9(inf.nSeqEvento); };

  {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btTitle, 50, "rlb_01_Titulo");
    b.AddDraw(0, 0, kLargura, 50);
    kLetreiro.Rotulo(b, 0, 4, kLargura, titulo.linha1, 12, true, rpt::TAlignment::taCenter);
    kLetreiro.Rotulo(b, 0, 22, kLargura, titulo.linha2, 8, false, rpt::TAlignment::taCenter);
    // A label of size 8 is 14 high (12.8 cut to 12, plus 2), so this third line ends at 49, just
    // inside the frame of 50.
    kLetreiro.Rotulo(b, 0, 35, kLargura, titulo.linha3, 8, false, rpt::TAlignment::taCenter);
  }
  if (fpMDFe) {
    const TMDFe& m = *fpMDFe;
    // The start counts from zero: the first four characters of Id, its prefix, are skipped and the
    // next 44 are the access key.
    const std::string chave = util::Utf8Copy(m.infMDFe.Id, 4, 44);
    rpt::TBand& b = r.AddBand(rpt::TBandType::btColumnHeader, 84, "rlb_02_Documento");
    b.AddDraw(0, 0, kLargura, 84);
    kLetreiro.Rotulo(b, 2, 2, 400, "MANIFESTO ELETRÔNICO DE DOCUMENTOS FISCAIS- MDF-e", 7, true);
    // This row fills 50 + 50 + 90 + 130 = 320, the width of the key box below it. The barcode runs
    // from 335 to 725, which leaves 15 free on both sides.
    kLetreiro.Caixa(b, 0, 14, 50, 30, "MODELO", m.Ide.modelo);
    kLetreiro.Caixa(b, 50, 14, 50, 30, "SÉRIE", std::to_string(m.Ide.serie));
    kLetreiro.Caixa(b, 100, 14, 90, 30, "NÚMERO", Numero9(m.Ide.nMDF));
    kLetreiro.Caixa(b, 190, 14, 130, 30, "DATA E HORA DE EMISSÃO", DataHora(m.Ide.dhEmi));
    kLetreiro.Caixa(b, 0, 44, 320, 40, "Chave de acesso", dfe::FormatarChaveAcesso(chave));
    // The 44 digits need about 400 modules: this width keeps a module near
    // 0.25 mm, and the blank either side is the quiet zone readers need.
    b.AddBarcode(335, 12, 390, 68, rpt::TBarcodeType::bcInterleaved2of5).Caption = chave;

    rpt::TBand& e = r.AddBand(rpt::TBandType::btColumnHeader, 62, "rlb_03_Emitente");
    const auto& en = m.emit.enderEmit;
    e.AddDraw(0, 0, kLargura, 62);
    kLetreiro.Rotulo(e, 2, 2, 300, "EMITENTE", 7, true);
    kLetreiro.Caixa(e, 0, 12, 500, 25, "NOME / RAZÃO SOCIAL", m.emit.xNome);
    kLetreiro.Caixa(e, 500, 12, 240, 25, "CNPJ / CPF", fmt::CNPJouCPF(m.emit.CNPJCPF));
    kLetreiro.Caixa(e, 0, 37, 250, 25, "ENDEREÇO", en.xLgr + ", " + en.nro);
    kLetreiro.Caixa(e, 250, 37, 120, 25, "BAIRRO / DISTRITO", en.xBairro);
    kLetreiro.Caixa(e, 370, 37, 70, 25, "CEP", fmt::CEP(en.CEP));
    kLetreiro.Caixa(e, 440, 37, 130, 25, "MUNICÍPIO", en.xMun + " - " + en.UF);
    kLetreiro.Caixa(e, 570, 37, 80, 25, "FONE/FAX", fmt::Fone(en.fone));
    kLetreiro.Caixa(e, 650, 37, 90, 25, "INSCRIÇÃO ESTADUAL", m.emit.IE);
  } else if (const std::string chave = util::OnlyNumber(inf.chMDFe); !chave.empty()) {
    // Printed from the event alone: the key the event carries names its
    // manifest (the document band itself needs the manifest).
    rpt::TBand& b = r.AddBand(rpt::TBandType::btColumnHeader, 26, "rlb_02_Chave");
    kLetreiro.Caixa(b, 0, 0, kLargura, 26, "Chave de acesso", dfe::FormatarChaveAcesso(chave));
  }
  {
    // Printed with or without a manifest, since it needs only the event and its reply. The rows
    // start at 12, 37 and 62, and the last one, 26 high, ends at the band's 88.
    rpt::TBand& b = r.AddBand(rpt::TBandType::btColumnHeader, 88, "rlb_05_Evento");
    b.AddDraw(0, 0, kLargura, 88);
    kLetreiro.Rotulo(b, 2, 2, 500, titulo.caixa, 7, true);
    kLetreiro.Caixa(b, 0, 12, 80, 25, "ORGÃO", std::to_string(inf.cOrgao()));
    kLetreiro.Caixa(b, 80, 12, 200, 25, "AMBIENTE", homologacao ? "HOMOLOGAÇÃO - SEM VALOR FISCAL" : "PRODUÇÃO");
    kLetreiro.Caixa(b, 280, 12, 180, 25, "DATA E HORA DE EMISSÃO DO EVENTO", DataHora(inf.dhEvento));
    kLetreiro.Caixa(b, 460, 12, 280, 25, "EVENTO", inf.TipoEvento());
    kLetreiro.Caixa(b, 0, 37, 560, 25, "DESCRIÇÃO DO EVENTO", inf.DescEvento());
    kLetreiro.Caixa(b, 560, 37, 180, 25, "SEQUÊNCIA DO EVENTO", std::to_string(inf.nSeqEvento));
    kLetreiro.Caixa(b, 0, 62, 460, 26, "STATUS", std::to_string(ret.cStat) + " - " + ret.xMotivo);
    kLetreiro.Caixa(b, 460, 62, 280, 26, "Nº PROTOCOLO", ret.nProt + " " + DataHora(ret.dhRegEvento));
  }
  // An event without description lines still gets this band in homologation, to carry the warning;
  // in production it gets no band at all.
  if (titulo.tratado || homologacao) {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btColumnHeader, 90, "rlb_06_Descricao");
    b.AutoSize = true;
    // Kept by reference because the frame is made taller once the memo's text has been measured.
    auto& quadro = b.AddDraw(0, 0, kLargura, 90);
    kLetreiro.Rotulo(b, 2, 2, 400, "DESCRIÇÃO", 7, true);
    if (titulo.tratado) {
      auto& memo = b.AddMemo(3, 14, 734, 70);
      // Fixed width, so that the blanks in the labels of LinhasDescricao line up.
      memo.Font = kLetreiro.Fonte(7, false, "Courier New");
      memo.WordWrap = true;
      memo.AutoSize = true;
      // Set after the font and wrapping and before the height is measured below, which depends on
      // them.
      memo.Lines = LinhasDescricao(inf);
      // The box grows with its lines (an inclusion lists every document).
      quadro.Height = std::max(quadro.Height, memo.Top + memo.MeasuredHeight() + 6);
      // The band takes the frame's height so the border encloses the text. With the memo at 14 and
      // 6 spare below, text up to 70 high keeps the 90; text 200 high gives 220.
      b.Height = quadro.Height;
    }
    if (homologacao) {
      // Laid across the description in large grey letters. It keeps its fixed place at 30 however
      // far the memo grows.
      auto& aviso = kLetreiro.Rotulo(b, 0, 30, kLargura, "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL", 16, true,
                           rpt::TAlignment::taCenter);
      aviso.Font.Color = 0x9A9A9A;
    }
  }
  {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btColumnFooter, 16, "rlb_10_Sistema");
    b.AlignToBottom = true;
    // Created empty and kept by reference, for the handler below to fill.
    auto& data = kLetreiro.Rotulo(b, 2, 2, 300, "", 6);
    kLetreiro.Rotulo(b, 300, 2, 440, fpDAMDFe->Sistema + " - " + fpDAMDFe->Usuario, 6, false,
                     rpt::TAlignment::taRightJustify);
    // The time is read when the band prints, so it shows the moment of printing and not when the
    // form was built.
    b.BeforePrint = [&data](rpt::TBand&, bool&) {
      data.Caption = "DATA E HORA DA IMPRESSÃO: " + DataHora(util::Now());
    };
  }
}

// ---------------------------------------------------------------- printer

void TVAZaMDFeDAMDFeRL::ImprimirEVENTO(TMDFe* AMDFe) {
  mdfe::TVAZaMDFe* c = Componente();
  if (!c) return;
  const auto& eventos = c->EventoMDFe().Evento;
  // Fetched once before the loop, as each event searches the same list.
  const std::vector<TMDFe*> carregados = Carregados();
  for (int k = 0; k < eventos.Count(); ++k) {
    // A manifest passed by the caller serves for each event, with no comparison of keys. Without
    // one, the first loaded manifest whose key matches is used; if none matches, `doc` stays null
    // and Montar prints the key band instead.
    const TMDFe* doc = AMDFe;
    if (!AMDFe) {
      for (TMDFe* m : carregados)
        if (util::OnlyNumber(m->infMDFe.Id) == eventos[k].InfEvento.chMDFe) {
          doc = m;
          break;
        }
    }
    // Built, printed and destroyed within one turn of the loop, so each event is a print job or
    // preview of its own.
    TfrmMDFeDAEventoRLRetrato form(*this, eventos[k], doc);
    ImprimirRelatorio(form);
  }
}

void TVAZaMDFeDAMDFeRL::ImprimirEVENTOPDF(TMDFe* AMDFe) {
  // Cleared before the component is checked, so that an early return does not leave the file names
  // of a previous run.
  SetArquivoPDF("");
  mdfe::TVAZaMDFe* c = Componente();
  if (!c) return;
  const auto& eventos = c->EventoMDFe().Evento;
  const std::vector<TMDFe*> carregados = Carregados();
  // The first function proposes a name from the digits of the event's Id; the second receives the
  // final path, which can differ when a document name is set or a name repeats. Both run before
  // this call returns, so capturing locals by reference is fine.
  SalvarPDFsDaExecucao(
      eventos.Count(), [&](int k) { return util::OnlyNumber(eventos[k].InfEvento.Id) + "-procEventoMDFe.pdf"; },
      [&](int k, const std::string& arquivo) {
        const auto& ev = eventos[k];
        const TMDFe* doc = AMDFe;
        if (!AMDFe) {
          for (TMDFe* m : carregados)
            if (util::OnlyNumber(m->infMDFe.Id) == util::OnlyNumber(ev.InfEvento.chMDFe)) {
              doc = m;
              break;
            }
        }
        TfrmMDFeDAEventoRLRetrato form(*this, ev, doc);
        SalvarRelatorioPDF(form, arquivo);
      });
}

}  // namespace print

/*
 * Lays out CT-e events as A4 reports and sends them to the printer, to one PDF per event or to a
 * single stream. The form's constructor sets up the page and calls Montar, which adds the bands
 * from the event and, when there is one, its transport document. The printer methods at the end
 * decide which events are used and which document goes with each. A form stores only pointers to
 * the printer, event and document, so all three must outlive it.
 */
#include "cte/component.h"
#include "cte/conhecimento.h"
#include "cte/evento.h"
#include "cte/model/document.h"
#include "print/cte_evento_print.h"

#include <algorithm>
#include <string>

#include "dfe/util.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"
#include "print/dacte.h"
#include "print/print_format.h"
#include "print/report_letreiro.h"

namespace print {

namespace util = platform::util;
using cte::evento::TInfEventoCollectionItem;

namespace {

// Width shared by the bands. The box widths in the party and event bands are written out to add up
// to it, as in 260 + 130 + 70 + 130 + 80 + 72 = 742, so changing it means changing those rows too.
constexpr int kLargura = 742;

const TLetreiro kLetreiro{"Times New Roman", 5.5, 11, 7.5};

std::string Digitos(const std::string& s) { return util::OnlyNumber(s); }
using fmt::DataHora;
std::string Numero9(int n) { return FormatarMascara(n, "000,000,000"); }

// The flag selects the wording for the event band instead of the page header; only EPEC differs,
// losing its suffix there. The default covers the correction letter and also any type not listed,
// so a new event type needs its own case to avoid being titled as a correction.
std::string TituloEvento(dfe::TpcnTpEvento tp, bool caixa) {
  using E = dfe::TpcnTpEvento;
  switch (tp) {
    case E::teCancelamento: return "CANCELAMENTO";
    case E::teEPEC: return caixa ? "EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA" : "EVENTO PRÉVIO DE EMISSÃO EM CONTINGÊNCIA - EPEC";
    case E::teMultiModal: return "REGISTROS DO MULTIMODAL";
    case E::tePrestDesacordo: return "PRESTAÇÃO DE SERVIÇO EM DESACORDO";
    case E::teGTV: return "INFORMAÇÕES DA GTV";
    case E::teComprEntrega: return "COMPROVANTE DE ENTREGA";
    case E::teCancComprEntrega: return "CANCELAMENTO DO COMPROVANTE DE ENTREGA";
    case E::teCancPrestDesacordo: return "CANCELAMENTO PRESTAÇÃO DE SERVIÇO EM DESACORDO";
    default: return "CARTA DE CORREÇÃO ELETRÔNICA";
  }
}

}  // namespace

// The document may be null, and the layout then falls back to the key carried by the event. Montar
// runs inside the constructor, so whatever it reads must be set before; settings made on the
// finished form cannot change the bands.
TfrmCTeDAEventoRLRetrato::TfrmCTeDAEventoRLRetrato(const TVAZaCTeDACTeRL& dacte, const TInfEventoCollectionItem& evento,
                                                   const cte::TCTe* cteDoc)
    : TDFeReportForm(dacte), fpDACTe(&dacte), fpEventoCTe(&evento), fpCTe(cteDoc) {
  Report().SetPaper(rpt::TPaperSize::fpA4);
  Report().Margins = rpt::TMargins{7, 7, 7, 7};
  Report().Title = "DACTe CC";
  PDFFilter().DisplayName = "Documento PDF";
  Montar();
}

// Without a document there is no number, date or recipient to record, so the PDF properties are
// left as they are.
void TfrmCTeDAEventoRLRetrato::AdicionaInformacaoPDF() {
  if (!fpCTe) return;
  const std::string numero = Numero9(fpCTe->ide.nCT);
  // The wording depends on a flag that callers set after construction, so this must run later than
  // SetExportacaoStream to see it.
  PDFFilter().DocumentInfo.Title = (exportacaoStream_ ? "Evento - Nota fiscal nº " : "DACTE - Conhecimento nº ") + numero;
  PDFFilter().DocumentInfo.Keywords = "Número:" + numero + "; Data de emissão: " +
                                      util::FormatDateTime("dd/mm/yyyy", fpCTe->ide.dhEmi) + "; Destinatário: " +
                                      fpCTe->dest.xNome + "; CNPJ: " + fpCTe->dest.CNPJCPF;
}

void TfrmCTeDAEventoRLRetrato::Montar() {
  rpt::TReport& r = Report();
  const auto& inf = fpEventoCTe->InfEvento;
  const auto& ret = fpEventoCTe->RetInfEvento;
  const auto& det = inf.detEvento;
  using E = dfe::TpcnTpEvento;
  // Replaces the constructor's title with the event's sequence number when printing starts. The
  // lambda runs after Montar has returned and refers to data inside the event, not to a copy.
  r.BeforePrint = [&inf](rpt::TReport& rep, bool&) { rep.Title = "Evento: " + Numero9(inf.nSeqEvento); };

  {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, 50, "rlb_01_Titulo");
    b.AddDraw(0, 0, kLargura, 50);
    kLetreiro.Rotulo(b, 0, 4, kLargura, TituloEvento(inf.tpEvento, false), 12, true, rpt::TAlignment::taCenter);
    kLetreiro.Rotulo(b, 0, 22, kLargura, "Não possui valor fiscal, simples representação do evento indicado abaixo.", 8,
                     false,
           rpt::TAlignment::taCenter);
    kLetreiro.Rotulo(b, 0, 35, kLargura, "CONSULTE A AUTENTICIDADE DO EVENTO NO SITE DA SEFAZ AUTORIZADORA.", 8, false,
           rpt::TAlignment::taCenter);
  }
  if (fpCTe) {
    const cte::TCTe& c = *fpCTe;
    // The Id carries a letter prefix before the key; keeping only the digits gives the bare key
    // needed by both the formatted box and the barcode.
    const std::string chave = Digitos(c.infCTe.Id);
    rpt::TBand& b = r.AddBand(rpt::TBandType::btTitle, 80, "rlb_02_Documento");
    b.AddDraw(0, 0, kLargura, 80);
    kLetreiro.Rotulo(b, 2, 2, 400, "CONHECIMENTO DE TRANSPORTE ELETRÔNICO - CT-e", 7, true);
    kLetreiro.Caixa(b, 0, 14, 60, 26, "MODELO", std::to_string(c.ide.modelo));
    kLetreiro.Caixa(b, 60, 14, 60, 26, "SÉRIE", std::to_string(c.ide.serie));
    kLetreiro.Caixa(b, 120, 14, 100, 26, "NÚMERO", Numero9(c.ide.nCT));
    kLetreiro.Caixa(b, 220, 14, 150, 26, "DATA E HORA DE EMISSÃO", DataHora(c.ide.dhEmi));
    kLetreiro.Caixa(b, 0, 40, 370, 40, "Chave de acesso", dfe::FormatarChaveAcesso(chave));
    b.AddBarcode(390, 20, 330, 50).Caption = chave;

    // Draws one party band. Issuer and service taker share it, so their boxes line up and a change
    // of layout reaches both.
    auto parte = [&](const char* nome, const char* titulo, const std::string& xNome, const std::string& doc,
                     const std::string& end, const std::string& bairro, int cep, const std::string& mun,
                     const std::string& fone, const std::string& ie) {
      rpt::TBand& p = r.AddBand(rpt::TBandType::btColumnHeader, 62, nome);
      // Limits the party data to the first page; continuation pages of a long event do not repeat
      // it.
      p.BeforePrint = [](rpt::TBand& band, bool& printIt) { printIt = band.Report().PageNumber() == 1; };
      p.AddDraw(0, 0, kLargura, 62);
      kLetreiro.Rotulo(p, 2, 2, 300, titulo, 7, true);
      kLetreiro.Caixa(p, 0, 12, 500, 25, "NOME / RAZÃO SOCIAL", xNome);
      kLetreiro.Caixa(p, 500, 12, 242, 25, "CNPJ / CPF", fmt::CNPJouCPF(doc));
      kLetreiro.Caixa(p, 0, 37, 260, 25, "ENDEREÇO", end);
      kLetreiro.Caixa(p, 260, 37, 130, 25, "BAIRRO / DISTRITO", bairro);
      kLetreiro.Caixa(p, 390, 37, 70, 25, "CEP", fmt::CEP(cep));
      kLetreiro.Caixa(p, 460, 37, 130, 25, "MUNICÍPIO", mun);
      kLetreiro.Caixa(p, 590, 37, 80, 25, "FONE/FAX", fone);
      kLetreiro.Caixa(p, 670, 37, 72, 25, "INSCRIÇÃO ESTADUAL", ie);
    };
    const auto& e = c.emit.enderEmit;
    parte("rlb_03_Emitente", "EMITENTE", c.emit.xNome, c.emit.CNPJ, e.xLgr + ", " + e.nro, e.xBairro, e.CEP,
          e.xMun + " - " + e.UF, e.fone, c.emit.IE);
    // Generic because the taker may come from several types that share the field names used here.
    // The address is passed separately, as each type has its own name for that member.
    auto tomador = [&](const auto& t, const cte::TEndereco& en) {
      parte("rlb_04_Tomador", "TOMADOR DO SERVIÇO", t.xNome, t.CNPJCPF, en.xLgr + ", " + en.nro, en.xBairro, en.CEP,
            en.xMun + " - " + en.UF, t.fone, t.IE);
    };
    // Finds who pays for the transport. Model 67 has the taker in its own group; otherwise a
    // filled toma4 name wins, and failing that toma03 only names a role. For example, model 57
    // with an empty toma4 name and tmDestinatario prints the data of dest.
    if (c.ide.modelo == 67) {
      tomador(c.toma, c.toma.enderToma);
    } else if (!c.ide.toma4.xNome.empty()) {
      tomador(c.ide.toma4, c.ide.toma4.enderToma);
    } else {
      switch (c.ide.toma03.Toma) {
        case cte::TpcteTomador::tmRemetente: tomador(c.rem, c.rem.enderReme); break;
        case cte::TpcteTomador::tmExpedidor: tomador(c.exped, c.exped.enderExped); break;
        case cte::TpcteTomador::tmRecebedor: tomador(c.receb, c.receb.enderReceb); break;
        case cte::TpcteTomador::tmDestinatario: tomador(c.dest, c.dest.enderDest); break;
        // An unlisted role still draws the taker band, with an empty party, so the form keeps its
        // shape.
        default: tomador(cte::TToma{}, cte::TEndereco{}); break;
      }
    }
  } else if (const std::string chave = Digitos(inf.chCTe); !chave.empty()) {
    // Printed from the event alone: the key the event carries names its
    // document (the document band itself needs the document).
    rpt::TBand& b = r.AddBand(rpt::TBandType::btTitle, 26, "rlb_02_Chave");
    kLetreiro.Caixa(b, 0, 0, kLargura, 26, "Chave de acesso", dfe::FormatarChaveAcesso(chave));
  }
  {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btColumnHeader, 88, "rlb_05_Evento");
    b.AddDraw(0, 0, kLargura, 88);
    kLetreiro.Rotulo(b, 2, 2, 500, TituloEvento(inf.tpEvento, true), 7, true);
    const bool homolog = inf.tpAmb == dfe::TpcnTipoAmbiente::taHomologacao;
    kLetreiro.Caixa(b, 0, 12, 80, 25, "ORGÃO", std::to_string(inf.cOrgao));
    kLetreiro.Caixa(b, 80, 12, 200, 25, "AMBIENTE", homolog ? "HOMOLOGAÇÃO - SEM VALOR FISCAL" : "PRODUÇÃO");
    kLetreiro.Caixa(b, 280, 12, 180, 25, "DATA E HORA DE EMISSÃO DO EVENTO", DataHora(inf.dhEvento));
    kLetreiro.Caixa(b, 460, 12, 282, 25, "EVENTO", inf.TipoEvento());
    kLetreiro.Caixa(b, 0, 37, 560, 25, "DESCRIÇÃO DO EVENTO", inf.DescEvento());
    kLetreiro.Caixa(b, 560, 37, 182, 25, "SEQUÊNCIA DO EVENTO", std::to_string(inf.nSeqEvento));
    // Status and protocol come from the reply to the event, while the boxes above describe the
    // event as it was sent.
    kLetreiro.Caixa(b, 0, 62, 460, 26, "STATUS", std::to_string(ret.cStat) + " - " + ret.xMotivo);
    kLetreiro.Caixa(b, 460, 62, 282, 26, "N° PROTOCOLO", ret.nProt + " " + DataHora(ret.dhRegEvento));
  }
  {
    std::string titulo = "CONDIÇÕES DE USO";
    std::vector<std::string> linhas;
    // Stays true for the types that have a text below; only the default case clears it.
    bool tratado = true;
    auto v2 = [](util::Currency v) { return FormatarMascara(v.ToDouble(), "#0.00"); };
    switch (inf.tpEvento) {
      // Prints the fixed conditions of use and keeps the initial title; the corrections themselves
      // go in their own band further down.
      case E::teCCe:
        linhas = {"A Carta de Correção e disciplinada pelo Art. 58-B do CONVENIO/SINIEF 06/89: Fica permitida a utilizacao de carta de correcao, para regularização",
                  "de erro ocorrido na emissão de documentos fiscais relativos a prestação de serviço de transporte, desde que o erro nao esteja relacionado com:",
                  "I - as variaveis que determinam o valor do imposto tais como: base de calculo, alíquota, diferença de preço, quantidade, valor da prestação;",
                  "II - a correção de dados cadastrais que implique mudanca do emitente, tomador, remetente ou do destinatário;",
                  "III - a data de emissão ou de saída."};
        break;
      case E::teCancelamento:
        titulo = "DESCRIÇÃO";
        // The labels are padded with blanks to 27 characters including the colon, so the values
        // line up; this relies on the fixed-width font given to the memo below.
        linhas = {"Protocolo do CTe Cancelado: " + det.nProt, "Motivo do Cancelamento    : " + det.xJust,
                  "Chave do CTe Cancelado    : " + inf.chCTe};
        break;
      case E::teEPEC:
        titulo = "DESCRIÇÃO";
        linhas = {"Motivo do EPEC     : " + det.xJust, "Valor do ICMS      : " + v2(det.vICMS),
                  "Valor da Prestação : " + v2(det.vTPrest), "Valor da Carga     : " + v2(det.vCarga),
                  "UF de inicio/fim da prestação: " + det.UFIni + " / " + det.UFFim};
        break;
      case E::teMultiModal:
        titulo = "DESCRIÇÃO";
        linhas = {"Registro : " + det.xRegistro, "Documento: " + det.nDoc};
        break;
      case E::tePrestDesacordo:
        titulo = "JUSTIFICATIVA";
        linhas = {det.xOBS};
        break;
      case E::teGTV:
        titulo = "INFORMAÇÕES DO GTV";
        // Only the first GTV is printed. The count is tested first because indexing the list is
        // range-checked; with none, the title stands over an empty text.
        if (det.infGTV.Count() > 0)
          linhas = {"Documento    : " + det.infGTV[0].nDoc, "Identificador: " + det.infGTV[0].id};
        break;
      case E::teComprEntrega:
        titulo = "DESCRIÇÃO";
        linhas = {"Documento: " + det.nDoc, "Nome     : " + det.xNome,
                  "Latitude : " + FormatarMascara(det.latitude, "#0.000000"),
                  "Longitude: " + FormatarMascara(det.longitude, "#0.000000")};
        break;
      case E::teCancComprEntrega:
        titulo = "DESCRIÇÃO";
        linhas = {"Protocolo do Evento Cancelado: " + det.nProtCE};
        break;
      case E::teCancPrestDesacordo:
        titulo = "DESCRIÇÃO";
        linhas = {"Protocolo do Evento de Prestação Cancelado: " + det.nProt};
        break;
      default:
        tratado = false;
        break;
    }
    const bool homolog = inf.tpAmb == dfe::TpcnTipoAmbiente::taHomologacao;
    // The band is needed for the text or for the test-environment notice. An unlisted type in
    // production has neither and gets no band.
    if (tratado || homolog) {
      rpt::TBand& b = r.AddBand(rpt::TBandType::btColumnHeader, 90, "rlb_06_Condicoes");
      b.AutoSize = true;
      // Kept by reference because the frame's final height is known only after the memo has its
      // text.
      auto& quadro = b.AddDraw(0, 0, kLargura, 90);
      kLetreiro.Rotulo(b, 2, 2, 400, titulo, 7, true);
      if (tratado) {
        auto& m = b.AddMemo(3, 14, 736, 70);
        m.Font = kLetreiro.Fonte(5.5, false, "Courier New");
        m.WordWrap = true;
        m.AutoSize = true;
        // Font, wrapping and text must all be set before the height is measured. A measured height
        // of 100 gives a frame of 14 + 100 + 6 = 120, while 40 gives 60 and the frame stays at 90.
        m.Lines = linhas;
        // The box grows with its lines (a long justification wraps).
        quadro.Height = std::max(quadro.Height, m.Top + m.MeasuredHeight() + 6);
        b.Height = quadro.Height;
      }
      if (homolog) {
        // Placed at a fixed 30 from the top whatever the text's length, so it can share space with
        // the memo's lines; the grey set below keeps it lighter than black text.
        auto& aviso = kLetreiro.Rotulo(b, 0, 30, kLargura, "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL", 16, true,
                             rpt::TAlignment::taCenter);
        aviso.Font.Name = "Arial";
        aviso.Font.Color = 0x9A9A9A;
      }
    }
  }
  if (inf.tpEvento == E::teCCe) {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btColumnHeader, 40, "rlb_07_Correcao");
    b.AutoSize = true;
    kLetreiro.Rotulo(b, 2, 2, 300, "CORREÇÃO", 7, true);
    const char* caps[] = {"ITEM", "GRUPO", "CAMPO", "VALOR"};
    // Lefts and widths of the four columns. Each left is the previous left plus its width, and the
    // last ends at 420 + 322 = 742. The + 2 and - 4 used with them leave a gap of 2 on both sides.
    const int ls[] = {0, 60, 240, 420}, ws[] = {60, 180, 180, 322};
    for (int k = 0; k < 4; ++k) kLetreiro.Rotulo(b, ls[k] + 2, 13, ws[k] - 4, caps[k]);
    // One row per correction, as tall as its longest column: a long value
    // wraps and pushes the next correction down with it.
    int topo = 23;
    for (int k = 0; k < det.infCorrecao.Count(); ++k) {
      const auto& it = det.infCorrecao[k];
      const std::string valores[] = {std::to_string(it.nroItemAlterado), it.grupoAlterado, it.campoAlterado,
                                     it.valorAlterado};
      // The minimum row height; the loop raises it to the tallest of the four cells.
      int altura = 12;
      for (int j = 0; j < 4; ++j) {
        auto& m = b.AddMemo(ls[j] + 2, topo, ws[j] - 4, 12);
        m.Font = kLetreiro.Fonte(7);
        m.AutoSize = true;
        m.Add(valores[j]);
        altura = std::max(altura, m.MeasuredHeight());
      }
      // With the first row starting at 23, a value that wraps to a height of 30 puts the next row
      // at 53, while a one-line row of 12 puts it at 35.
      topo += altura;
    }
    // Drawn last, since the rows decide its height. Room for one row is kept even without
    // corrections: max(23, 35) + 2 = 37.
    b.AddDraw(0, 0, kLargura, std::max(topo, 23 + 12) + 2);
  }
  {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btSummary, 16, "rlb_10_Sistema");
    // Holds the band at the foot of the page, however short the event text is.
    b.AlignToBottom = true;
    kLetreiro.Rotulo(b, 2, 2, 300, "DATA E HORA DA IMPRESSÃO: ", 6);
    kLetreiro.Rotulo(b, 300, 2, 442, fpDACTe->Sistema + " - " + fpDACTe->Usuario, 6, false,
                     rpt::TAlignment::taRightJustify);
  }
}

// ---------------------------------------------------------------- printer

void TVAZaCTeDACTeRL::ImprimirEVENTO(const cte::evento::TEventoCTe& AEventoCTe, cte::TCTe* ACTe) {
  // Each event is a separate report, and the same document, or none, goes with all of them.
  for (int k = 0; k < AEventoCTe.Evento.Count(); ++k) {
    TfrmCTeDAEventoRLRetrato form(*this, AEventoCTe.Evento[k], ACTe);
    ImprimirRelatorio(form);
  }
}

void TVAZaCTeDACTeRL::ImprimirEVENTOPDF(const cte::evento::TEventoCTe& AEventoCTe, cte::TCTe* ACTe) {
  // The first callback names the file from the digits of the event Id, the second builds and saves
  // the form. Building it inside the callback means the forms need not all exist at once.
  SalvarPDFsDaExecucao(
      AEventoCTe.Evento.Count(),
      [&](int k) { return Digitos(AEventoCTe.Evento[k].InfEvento.Id) + "-procEventoCTe.pdf"; },
      [&](int k, const std::string& arquivo) {
        TfrmCTeDAEventoRLRetrato form(*this, AEventoCTe.Evento[k], ACTe);
        SalvarRelatorioPDF(form, arquivo);
      });
}

// With documents loaded each event goes with the document of its key, or
// with none; the document given is then not used.
void TVAZaCTeDACTeRL::ImprimirEVENTO(cte::TCTe* ACTe) {
  const auto* eventos = EventosDoComponente();
  if (!eventos) return;
  const bool carregados = !DocumentosCarregados().empty();
  for (int k = 0; k < eventos->Evento.Count(); ++k) {
    const auto& ev = eventos->Evento[k];
    // Pairing goes by the key in the event, so a batch with several documents prints each event
    // with its own data.
    TfrmCTeDAEventoRLRetrato form(*this, ev, carregados ? DocumentoDaChave(ev.InfEvento.chCTe) : ACTe);
    ImprimirRelatorio(form);
  }
}

void TVAZaCTeDACTeRL::ImprimirEVENTOPDF(cte::TCTe* ACTe) {
  // Comes before the early return, so the stored PDF path is cleared even when there are no
  // events.
  SetArquivoPDF("");
  const auto* eventos = EventosDoComponente();
  if (!eventos) return;
  // Here a given document takes precedence, unlike in the printing overload above: events are
  // paired by key only when none is given and documents are loaded.
  const bool parear = !ACTe && !DocumentosCarregados().empty();
  SalvarPDFsDaExecucao(
      eventos->Evento.Count(), [&](int k) { return Digitos(eventos->Evento[k].InfEvento.Id) + "-procEventoCTe.pdf"; },
      [&](int k, const std::string& arquivo) {
        const auto& ev = eventos->Evento[k];
        TfrmCTeDAEventoRLRetrato form(*this, ev, parear ? DocumentoDaChave(ev.InfEvento.chCTe) : ACTe);
        SalvarRelatorioPDF(form, arquivo);
      });
}

// Every paired event, or the given document's own event (else the first
// one, without document), as one PDF: PDFs written one after another into
// one stream would leave a reader the last of them only.
void TVAZaCTeDACTeRL::ImprimirEVENTOPDF(TMemoryStream* AStream, cte::TCTe* ACTe) {
  if (!AStream) throw cte::EVAZaCTeException("AStream precisa estar definido");
  const auto* eventos = EventosDoComponente();
  // With no events the stream is left untouched.
  if (!eventos || eventos->Evento.Count() == 0) return;
  // Owns the forms until the stream is saved, because the job list below holds only raw pointers
  // to them.
  std::vector<std::unique_ptr<TfrmCTeDAEventoRLRetrato>> forms;
  if (!ACTe && !DocumentosCarregados().empty()) {
    for (int k = 0; k < eventos->Evento.Count(); ++k) {
      const auto& ev = eventos->Evento[k];
      forms.push_back(std::make_unique<TfrmCTeDAEventoRLRetrato>(*this, ev, DocumentoDaChave(ev.InfEvento.chCTe)));
    }
  } else {
    // Both sides are reduced to digits, so the prefix in the document's Id does not prevent a
    // match with the event's key.
    const std::string chave = ACTe ? Digitos(ACTe->infCTe.Id) : std::string();
    int achado = -1;
    for (int k = 0; k < eventos->Evento.Count() && achado < 0 && ACTe; ++k)
      if (Digitos(eventos->Evento[k].InfEvento.chCTe) == chave) achado = k;
    // When no event matches, the first one is printed without the given document, which belongs to
    // another key and would show the wrong parties.
    forms.push_back(std::make_unique<TfrmCTeDAEventoRLRetrato>(*this, eventos->Evento[achado < 0 ? 0 : achado],
                                                               achado < 0 ? nullptr : ACTe));
  }
  std::vector<TDFeReportForm*> job;
  for (auto& f : forms) {
    f->PDFFilter().ShowProgress = MostraStatus;
    // Must be set on each form before saving, as it selects the title written to the PDF
    // properties.
    f->SetExportacaoStream(true);
    job.push_back(f.get());
  }
  SalvarRelatoriosStream(job, *AStream);
}

}  // namespace print

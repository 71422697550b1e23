/*
 * Lays out the DAMDFE, the printed companion of an MDF-e manifest, and sends it to the printer, a
 * PDF file or a stream. Montar builds the bands once per form, from the constructor, and copies
 * the fixed texts out of the manifest at that moment. The handlers it installs run during printing
 * and settle page-dependent visibility, the document blocks and the status messages. They share
 * the Bands struct and read the manifest and the printer by reference, so both must outlive the
 * form. The printer class creates one form per manifest and passes the forms on singly for files
 * or together as one job.
 */
#include "mdfe/component.h"
#include "mdfe/manifestos.h"
#include "mdfe/model/document.h"
#include "print/damdfe.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dfe/util.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"
#include "print/print_format.h"

namespace print {

namespace util = platform::util;
using mdfe::TMDFe;

namespace {

// A4 is 210 mm wide, so the margins leave 196 mm, about 740 units at 96 per inch. Boxes in a row
// must add up to it, as 320 + 290 + 130 do in the first band.
constexpr int kLargura = 740;  // band width between the template's 7 mm margins
constexpr double kCaption = 6.0;
constexpr double kValor = 7.5;
constexpr uint32_t kCinza = 0xA0A0A0;
// The public MDF-e consultation portal.
const char* const kPortalConsulta = "https://dfe-portal.svrs.rs.gov.br/MDFe/consulta";

rpt::TFont Arial(double size, bool bold = false) {
  rpt::TFont f;
  f.Name = "Arial";
  f.Size = size;
  f.Bold = bold;
  return f;
}

rpt::TRLLabel& Rotulo(rpt::TBand& b, int l, int t, int w, const std::string& text, double size = kCaption,
                      bool bold = false, rpt::TAlignment a = rpt::TAlignment::taLeftJustify) {
  auto& lb = b.AddLabel(l, t, w, static_cast<int>(size * 1.6) + 2, text);
  lb.Font = Arial(size, bold);
  lb.Alignment = a;
  lb.ShrinkToFit = true;  // a long value never runs into its neighbour
  return lb;
}

// A framed box: the caption on top, the value label returned to be filled.
rpt::TRLLabel& Caixa(rpt::TBand& b, int l, int t, int w, int h, const std::string& caption, double size = kValor) {
  b.AddDraw(l, t, w, h);
  Rotulo(b, l + 2, t + 1, w - 4, caption);
  // The caption starts at t + 1 and is 11 high, so the value begins right below it at t + 12. With
  // the default size it ends at t + 26, inside the 30 and 36 high boxes used below.
  return Rotulo(b, l + 2, t + 12, w - 4, "", size, true);
}

// One column of a list: caption and the memo of its lines.
rpt::TRLMemo& Coluna(rpt::TBand& b, int l, int t, int w, int h, const std::string& caption) {
  Rotulo(b, l + 2, t, w - 4, caption);
  auto& m = b.AddMemo(l + 2, t + 11, w - 4, h - 11);
  m.Font = Arial(kValor - 0.5);
  m.WordWrap = false;
  return m;
}

std::string Numero9(int n) { return FormatarMascara(n, "000,000,000"); }
std::string DataHora(util::TDateTime dt) { return dt.IsZero() ? "" : fmt::DataHora(dt); }
using fmt::QuebrasDeLinha;

// The documents of one unloading municipality, two per line.
std::vector<std::string> LinhasDocumentos(const TMDFe& m, const mdfe::TinfMunDescargaCollectionItem& mun) {
  std::vector<std::string> entradas;
  auto tipo = [](const char* t) { return util::PadRight(t, 14); };
  for (int k = 0; k < mun.infCTe.Count(); ++k)
    entradas.push_back(tipo("CT-e") + dfe::FormatarChaveAcesso(mun.infCTe[k].chCTe));
  for (int k = 0; k < mun.infCT.Count(); ++k)
    entradas.push_back(tipo("CT") + fmt::CNPJouCPF(m.emit.CNPJCPF) + " - " + std::to_string(mun.infCT[k].serie) + "-" +
                       mun.infCT[k].nCT);
  for (int k = 0; k < mun.infNFe.Count(); ++k)
    entradas.push_back(tipo("NF-e") + dfe::FormatarChaveAcesso(mun.infNFe[k].chNFe));
  for (int k = 0; k < mun.infNF.Count(); ++k)
    entradas.push_back(tipo("NF") + fmt::CNPJouCPF(mun.infNF[k].CNPJ) + " - " + std::to_string(mun.infNF[k].serie) +
                       "-" + std::to_string(mun.infNF[k].nNF));
  for (int k = 0; k < mun.infMDFeTransp.Count(); ++k)
    entradas.push_back(tipo("MDF-e") + dfe::FormatarChaveAcesso(mun.infMDFeTransp[k].chMDFe));
  std::vector<std::string> linhas;
  // Steps through pairs; an odd last entry gets an empty right half. Three entries give two lines,
  // three with the blank one added below.
  for (size_t k = 0; k < entradas.size(); k += 2)
    linhas.push_back(entradas[k] + "         " + (k + 1 < entradas.size() ? entradas[k + 1] : ""));
  // The closing blank line separates municipalities and means the result is never empty: a
  // municipality without documents still yields one line, hence one block that can carry its name.
  linhas.push_back(" ");
  return linhas;
}

}  // namespace

// ---------------------------------------------------------------- base form

TfrlDAMDFeRL::TfrlDAMDFeRL(const TVAZaMDFeDAMDFeRL& damdfe, const TMDFe& AMDFe)
    : TDFeReportForm(damdfe), fpMDFe(&AMDFe), fpDAMDFe(&damdfe) {
  RLMDFe().SetPaper(rpt::TPaperSize::fpA4);
  RLMDFe().Margins = rpt::TMargins{7, 7, 7, 7};
  RLPDFFilter1().DisplayName = "Documento PDF";
}

void TfrlDAMDFeRL::AdicionaInformacaoPDF() {
  const std::string numero = Numero9(fpMDFe->Ide.nMDF);
  RLPDFFilter1().DocumentInfo.Title = "DAMDFe - MDFe nº " + numero;
  RLPDFFilter1().DocumentInfo.Keywords = "Número:" + numero + "; Data de emissão: " +
                                         util::FormatDateTime("dd/mm/yyyy", fpMDFe->Ide.dhEmi) +
                                         "; CNPJ: " + fpMDFe->emit.CNPJCPF;
}

// ---------------------------------------------------------------- template

namespace {
// Document lines of one block: what the first page leaves free below the
// road band and the page footer.
constexpr size_t kLinhasPorBloco = 30;

// One detail record of the documents list. municipio points to the manifest's data and is not
// owned, while linhas holds its own copy of up to kLinhasPorBloco lines.
struct TBloco {
  const mdfe::TinfMunDescargaCollectionItem* municipio;
  bool primeiro;  // the municipality's first block carries its name
  std::vector<std::string> linhas;
};
}  // namespace

// State shared between Montar and the print handlers. The pointers refer to objects the report
// holds and are null until Montar creates them. The struct lives on the heap behind b_, so the
// reference captured by the handlers stays valid after Montar returns.
struct TfrlDAMDFeRLRetrato::Bands {
  std::vector<TBloco> blocos;
  rpt::TBand *rodo = nullptr, *dados2 = nullptr, *observacao = nullptr;
  rpt::TRLMemo* documentos = nullptr;
  rpt::TRLLabel* municipio = nullptr;
};

TfrlDAMDFeRLRetrato::TfrlDAMDFeRLRetrato(const TVAZaMDFeDAMDFeRL& damdfe, const TMDFe& AMDFe)
    : TfrlDAMDFeRL(damdfe, AMDFe), b_(std::make_unique<Bands>()) {
  RLMDFe().Title = "Manifesto Eletrônico de Documentos Fiscais - MDF-e";
  RLMDFe().Font = Arial(8);
  RLMDFe().Font.Name = "Courier New";  // the report's base font; the boxes use Arial
  // The printer's margins belong to the report from its start, so every
  // report of a chain prints with them.
  TDFeReportFortes::AjustarMargem(RLMDFe(), damdfe);
  Montar();
}

// Defined here, where Bands is complete, because the unique_ptr in the header cannot delete an
// incomplete type.
TfrlDAMDFeRLRetrato::~TfrlDAMDFeRLRetrato() = default;

// Creates the bands for all four modals and disables those that do not apply, so B.rodo is set
// whatever the modal. Labels filled here keep the values of this moment; what depends on the page
// or the print run belongs in a handler.
void TfrlDAMDFeRLRetrato::Montar() {
  rpt::TReport& r = RLMDFe();
  const TMDFe& m = *fpMDFe;
  const TVAZaMDFeDAMDFeRL& d = *fpDAMDFe;
  Bands& B = *b_;
  const std::string chave = util::Utf8Copy(m.infMDFe.Id, 4, 44);
  const bool relacaoDFe = d.ImprimeDadosExtras.count(TDadosExtrasMDFe::deRelacaoDFe) > 0;
  using mdfe::TModalMDFe;

  r.FirstPageNumber = 1;
  // The list's AfterPrint hides the observation band once a block lands on a later page, so each
  // run starts by showing it again. Without this, a second print of the same form would begin with
  // it hidden.
  r.BeforePrint = [&B](rpt::TReport&, bool&) {
    if (B.observacao) B.observacao->Visible = true;
  };
  // A single master record: the variable part comes from the subdetail, and a second record would
  // repeat it.
  r.OnNeedData = [](rpt::TReport&, int rec) { return rec == 1; };

  // Issuer, title, QR code and the identification boxes (every page).
  {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, 166, "rlb_1_DadosManifesto");
    b.AddDraw(0, 0, 320, 166);
    auto& logo = b.AddImage(4, 34, 100, 128);
    logo.Center = true;
    logo.Proportional = true;
    logo.Stretch = true;
    auto& nome = b.AddMemo(4, 3, 312, 28);
    nome.Font = Arial(9, true);
    nome.ShrinkToFit = true;  // two lines of name at most
    auto& dados = b.AddMemo(108, 34, 208, 128);
    dados.Font = Arial(6.5);
    dados.ShrinkToFit = true;
    const bool temLogo = TDFeReportFortes::CarregarLogo(logo, d.Logo);
    if (!temLogo) dados.SetBounds(nome.Left, dados.Top, nome.Width, dados.Height);
    // The expanded logo covers the whole issuer frame, so the name and address memos are hidden
    // and left unfilled.
    if (d.ExpandeLogoMarca) {
      logo.SetBounds(2, 3, 317, 163);
      TDFeReportFortes::AjustarLogo(logo, d.ExpandeLogoMarcaConfig());
      nome.Visible = false;
      dados.Visible = false;
    } else {
      const auto& e = m.emit.enderEmit;
      nome.Add(m.emit.xNome);
      dados.Add(e.xLgr + (e.xBairro.empty() ? "" : ", " + e.xBairro) + (e.nro == "0" ? "" : ", " + e.nro));
      if (!e.xCpl.empty()) dados.Add(e.xCpl);
      dados.Add(e.xMun + " - " + e.UF + "   CEP: " + fmt::CEP(e.CEP));
      dados.Add((util::OnlyNumber(m.emit.CNPJCPF).size() < 12 ? "CPF: " : "CNPJ: ") + fmt::CNPJouCPF(m.emit.CNPJCPF) +
                "   IE: " + m.emit.IE);
      dados.Add("TEL.: " + fmt::Fone(e.fone));
      dados.Add(d.Site + "  " + d.Email);
    }

    b.AddDraw(320, 0, 290, 130);
    Rotulo(b, 320, 30, 290, "DAMDFE", 13, true, rpt::TAlignment::taCenter);
    auto& sub = b.AddMemo(322, 58, 286, 30);
    sub.Font = Arial(6.5);
    sub.Alignment = rpt::TAlignment::taCenter;
    sub.Add("Documento Auxiliar de Manifesto Eletrônico de Documentos Fiscais");

    b.AddDraw(610, 0, 130, 130);
    auto& qr = b.AddQRCode(613, 3, 124, 124);
    qr.QuietZone = 1;
    qr.Text = util::Trim(m.infMDFeSupl.qrCodMDFe);
    qr.Visible = !qr.Text.empty();

    Caixa(b, 320, 130, 40, 36, "MODELO").Caption = m.Ide.modelo;
    Caixa(b, 360, 130, 40, 36, "SÉRIE").Caption = util::IntToStrZero(m.Ide.serie, 3);
    Caixa(b, 400, 130, 75, 36, "NÚMERO").Caption = dfe::FormatarNumeroDocumentoFiscal(std::to_string(m.Ide.nMDF));
    b.AddDraw(475, 130, 45, 36);
    Rotulo(b, 477, 131, 41, "FOLHA");
    auto& folha = b.AddSystemInfo(477, 143, 41, 14, rpt::TInfoType::itPageOfPages);
    folha.Font = Arial(kValor, true);
    Caixa(b, 520, 130, 110, 36, "DATA E HORA DE EMISSÃO").Caption = DataHora(m.Ide.dhEmi);
    Caixa(b, 630, 130, 55, 36, "UF Carrega").Caption = m.Ide.UFIni;
    Caixa(b, 685, 130, 55, 36, "UF Descar.").Caption = m.Ide.UFFim;

    // Limits two later bands to page 1. They do not exist yet at this point of Montar, which is
    // why the handler reaches them through B when it runs. Visible answers for the page here,
    // while Enabled answers for the modal.
    b.BeforePrint = [&B](rpt::TBand& band, bool&) {
      const bool primeira = band.Report().PageNumber() == 1;
      B.rodo->Visible = primeira;
      B.dados2->Visible = primeira;
    };
  }

  // Modal, totals, barcode, protocol and key (first page).
  {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, 136, "rlb_2");
    B.dados2 = &b;
    const char* modal = "MODAL RODOVIÁRIO DE CARGA";
    switch (m.Ide.modal) {
      case TModalMDFe::moRodoviario: break;
      case TModalMDFe::moAereo: modal = "MODAL AÉREO DE CARGA"; break;
      case TModalMDFe::moAquaviario: modal = "MODAL AQUAVIÁRIO DE CARGA"; break;
      case TModalMDFe::moFerroviario: modal = "MODAL FERROVIÁRIO DE CARGA"; break;
    }
    b.AddDraw(0, 0, kLargura, 18);
    Rotulo(b, 0, 2, kLargura, modal, 10, true, rpt::TAlignment::taCenter);

    Caixa(b, 0, 18, 80, 30, "QTDE CT-e").Caption = std::to_string(m.tot.qCTe);
    const bool mdfes = m.tot.qMDFe > 0;
    Caixa(b, 80, 18, 80, 30, mdfes ? "QTDE MDF-e" : "QTDE NF-e").Caption = std::to_string(mdfes ? m.tot.qMDFe : m.tot.qNFe);
    Caixa(b, 160, 18, 130, 30, m.tot.cUnid == dfe::TUnidMed::uTON ? "PESO TOTAL (Ton)" : "PESO TOTAL (Kg)").Caption =
        FormatarMascara(m.tot.qCarga, ",#0.0000");

    b.AddDraw(0, 48, 290, 56);
    Rotulo(b, 2, 49, 286, "Protocolo de autorização de uso");
    // Added before the memo so that it lies behind the text; it stays hidden except in contingency
    // without a protocol.
    auto& contingencia = b.AddDraw(1, 59, 288, 44);
    contingencia.Filled = true;
    contingencia.FillColor = 0x000000;
    contingencia.Visible = false;
    auto& protocolo = b.AddMemo(3, 60, 284, 42);
    protocolo.Font = Arial(8, true);
    protocolo.WordWrap = true;
    // Outside normal emission, a received protocol wins over the contingency notice. In normal
    // emission the printer's Protocolo text overrides the manifest's own; when neither exists, the
    // empty number and zero date leave just blanks.
    if (m.Ide.tpEmis != dfe::TpcnTipoEmissao::teNormal) {
      if (!m.procMDFe.nProt.empty()) {
        protocolo.Add(m.procMDFe.nProt + "   " + DataHora(m.procMDFe.dhRecbto));
      } else {
        contingencia.Visible = true;
        protocolo.Transparent = false;
        protocolo.Color = 0x000000;
        protocolo.Font.Color = 0xF0F0F0;
        protocolo.Add("EMISSÃO EM CONTINGÊNCIA. Obrigatória a autorização em 168 horas após esta Emissão (" +
                      util::FormatDateTime("dd/mm/yyyy hh:nn", m.Ide.dhEmi) + ")");
      }
    } else if (!d.Protocolo.empty()) {
      protocolo.Add(d.Protocolo);
    } else {
      protocolo.Add(m.procMDFe.nProt + "   " + DataHora(m.procMDFe.dhRecbto));
    }

    b.AddDraw(290, 18, 450, 86);
    Rotulo(b, 292, 19, 300, "Controle do Fisco");
    // Code 128 set C encodes pairs of digits, so the key has to be numeric and of even length: 44
    // digits make 22 pairs.
    b.AddBarcode(305, 32, 420, 66, rpt::TBarcodeType::bcCode128C).Caption = chave;

    Caixa(b, 0, 104, 290, 32, "Consulte em:", 7).Caption = kPortalConsulta;
    Caixa(b, 290, 104, 450, 32, "Chave de acesso", 9).Caption = dfe::FormatarChaveAcesso(chave);
  }

  // Road modal: vehicles, drivers, toll vouchers and insurance (first page).
  {
    const bool rodoviario = m.Ide.modal == TModalMDFe::moRodoviario;
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, rodoviario ? 208 : 0, "rlb_2_Rodo");
    B.rodo = &b;
    b.Enabled = rodoviario;
    b.AddDraw(0, 0, kLargura, 208);
    b.AddDraw(370, 0, 1, 208, rpt::TDrawKind::dkVerticalLine);
    b.AddDraw(0, 104, kLargura, 1, rpt::TDrawKind::dkHorizontalLine);
    Rotulo(b, 2, 1, 200, "Veículo", 7, true);
    auto& placas = Coluna(b, 0, 13, 130, 90, "Placa");
    auto& rntrc = Coluna(b, 130, 13, 120, 90, "RNTRC");
    auto& ciot = Coluna(b, 250, 13, 120, 90, "CIOT");
    Rotulo(b, 372, 1, 200, "Condutor", 7, true);
    auto& cpfs = Coluna(b, 370, 13, 110, 90, "CPF");
    auto& nomes = Coluna(b, 480, 13, 260, 90, "Nome");
    Rotulo(b, 2, 105, 200, "Vale Pedágio", 7, true);
    auto& resp = Coluna(b, 0, 117, 124, 90, "Responsável CNPJ");
    auto& forn = Coluna(b, 124, 117, 124, 90, "Fornecedor CNPJ");
    auto& compra = Coluna(b, 248, 117, 122, 90, "N. Comprovante");
    auto& seguro = Rotulo(b, 372, 105, 366, "Responsável pelo Seguro - ", 7, true);
    auto& seguradoras = Coluna(b, 370, 117, 220, 90, "Nome da Seguradora");
    auto& apolices = Coluna(b, 590, 117, 150, 90, "Número da Apólice");

    const auto& rodo = m.rodo;
    // Picks the RNTRC for one vehicle: its owner's if given, otherwise the manifest-wide one,
    // which is read from infANTT from layout 3.0 on and directly from rodo before that.
    auto rntrcDe = [&](const mdfe::Tprop& prop) {
      if (!prop.RNTRC.empty()) return prop.RNTRC;
      return m.infMDFe.versao >= 3.0 ? rodo.infANTT.RNTRC : rodo.RNTRC;
    };
    // Plates and RNTRCs are added in pairs, the tractor first and then the trailers, so the same
    // line of both columns belongs to the same vehicle.
    placas.Add(fmt::Placa(rodo.veicTracao.placa) + " - " + rodo.veicTracao.UF);
    rntrc.Add(rntrcDe(rodo.veicTracao.prop));
    for (int k = 0; k < rodo.veicReboque.Count(); ++k) {
      placas.Add(fmt::Placa(rodo.veicReboque[k].placa) + " - " + rodo.veicReboque[k].UF);
      rntrc.Add(rntrcDe(rodo.veicReboque[k].prop));
    }
    if (m.infMDFe.versao >= 3.0) {
      for (int k = 0; k < rodo.infANTT.infCIOT.Count(); ++k) ciot.Add(rodo.infANTT.infCIOT[k].CIOT);
    } else if (!rodo.CIOT.empty()) {
      ciot.Add(rodo.CIOT);
    }
    for (int k = 0; k < rodo.veicTracao.condutor.Count(); ++k) {
      cpfs.Add(fmt::CNPJouCPF(rodo.veicTracao.condutor[k].CPF));
      nomes.Add(rodo.veicTracao.condutor[k].xNome);
    }
    // Vouchers in rodo.valePed take precedence, and the infANTT list is read only when that one is
    // empty; the two are never merged. The reference binds to the chosen list without copying it.
    const auto& vales = rodo.valePed.disp.Count() > 0 ? rodo.valePed.disp : rodo.infANTT.valePed.disp;
    for (int k = 0; k < vales.Count(); ++k) {
      resp.Add(fmt::CNPJouCPF(vales[k].CNPJPg));
      forn.Add(fmt::CNPJouCPF(vales[k].CNPJForn));
      compra.Add(vales[k].nCompra);
    }
    if (m.seg.Count() > 0) seguro.Caption += mdfe::RspSeguroMDFeToStrText(m.seg[0].respSeg);
    for (int k = 0; k < m.seg.Count(); ++k) {
      seguradoras.Add(m.seg[k].xSeg);
      apolices.Add(m.seg[k].nApol);
    }
  }

  // Air modal: nothing to show.
  {
    const bool aereo = m.Ide.modal == TModalMDFe::moAereo;
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, aereo ? 54 : 0, "rlb_3_Aereo");
    b.Enabled = aereo;
    b.Visible = false;
  }

  // Waterway modal: vessel and terminals.
  {
    const bool aquaviario = m.Ide.modal == TModalMDFe::moAquaviario;
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, aquaviario ? 121 : 0, "rlb_4_Aquav");
    b.Enabled = aquaviario;
    Caixa(b, 0, 0, 185, 30, "Código da Embarcação").Caption = m.aquav.cEmbar;
    Caixa(b, 185, 0, 555, 30, "Nome da Embarcação").Caption = m.aquav.xEmbar;
    b.AddDraw(0, 30, 370, 91);
    b.AddDraw(370, 30, 370, 91);
    auto& cCarreg = Coluna(b, 0, 32, 90, 87, "Código");
    auto& xCarreg = Coluna(b, 90, 32, 280, 87, "Nome do Terminal de Carregamento");
    auto& cDescarreg = Coluna(b, 370, 32, 90, 87, "Código");
    auto& xDescarreg = Coluna(b, 460, 32, 280, 87, "Nome do Terminal de Descarregamento");
    for (int k = 0; k < m.aquav.infTermCarreg.Count(); ++k) {
      cCarreg.Add(m.aquav.infTermCarreg[k].cTermCarreg);
      xCarreg.Add(m.aquav.infTermCarreg[k].xTermCarreg);
    }
    for (int k = 0; k < m.aquav.infTermDescarreg.Count(); ++k) {
      cDescarreg.Add(m.aquav.infTermDescarreg[k].cTermDescarreg);
      xDescarreg.Add(m.aquav.infTermDescarreg[k].xTermDescarreg);
    }
  }

  // Rail modal: nothing to show.
  {
    const bool ferroviario = m.Ide.modal == TModalMDFe::moFerroviario;
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, ferroviario ? 60 : 0, "rlb_5_Ferrov");
    b.Enabled = ferroviario;
    b.Visible = false;
  }

  // Titles of the documents list.
  {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btHeader, 30, "rlb_7_Documentos_Titulos");
    b.Enabled = relacaoDFe;
    b.AddDraw(0, 0, kLargura, 30);
    Rotulo(b, 0, 2, kLargura, "Relação dos Documentos Fiscais Eletrônicos", 7, true, rpt::TAlignment::taCenter);
    // Over the two columns of the fixed-pitch lines below.
    Rotulo(b, 4, 16, 66, "Tp. Doc.");
    // The offset follows the list's font: 14 padded characters of 6-point Courier New, 4.8 units
    // each, take 67, and the memo starts at 4, giving 71. A change of font size or padding has to
    // be repeated in these captions.
    Rotulo(b, 71, 16, 130, "CNPJ/CPF Emitente");
    Rotulo(b, 201, 16, 160, "Série/Nro. Documento");
    Rotulo(b, 374, 16, 66, "Tp Doc.");
    Rotulo(b, 441, 16, 130, "CNPJ/CPF Emitente");
    Rotulo(b, 571, 16, 160, "Série/Nro. Documento");
  }

  // Documents, one block per unloading municipality. A municipality with
  // more documents than a page holds goes on in further blocks, so no line
  // runs off the page.
  {
    rpt::TSubDetail& sub = r.AddSubDetail("subItens");
    sub.Enabled = relacaoDFe;
    for (int k = 0; k < m.infDoc.infMunDescarga.Count(); ++k) {
      const auto& item = m.infDoc.infMunDescarga[k];
      const std::vector<std::string> linhas = LinhasDocumentos(m, item);
      // A municipality with 65 documents gives 33 lines plus the blank one, 34 in all, so it fills
      // one block of 30 and a second of 4.
      for (size_t i = 0; i < linhas.size(); i += kLinhasPorBloco) {
        const size_t fim = std::min(linhas.size(), i + kLinhasPorBloco);
        B.blocos.push_back({&item, i == 0, std::vector<std::string>(linhas.begin() + i, linhas.begin() + fim)});
      }
    }
    // Records count from 1, so with no blocks the first request already fails and the list stays
    // empty.
    sub.OnNeedData = [&B](int rec) { return rec <= static_cast<int>(B.blocos.size()); };
    rpt::TBand& b = sub.AddBand(4);
    b.Name = "rlbItens";
    b.AutoSize = true;
    auto& mun = Rotulo(b, 4, 2, kLargura - 8, "", 7, true);
    B.municipio = &mun;
    auto& docs = b.AddMemo(4, 15, kLargura - 8, 10);
    docs.Font = Arial(6);
    docs.Font.Name = "Courier New";
    docs.AutoSize = true;
    docs.WordWrap = false;
    B.documentos = &docs;
    // Loads the block of the current record into the one memo and label that all blocks share.
    // When the name is not shown, the memo moves up from 15 to 2, so a continued block leaves no
    // gap. The captured sub names an object held by the report, not a local of Montar, and remains
    // valid afterwards.
    b.BeforePrint = [&B, &d, &sub](rpt::TBand&, bool&) {
      const TBloco& bloco = B.blocos[static_cast<size_t>(sub.RecordNumber() - 1)];
      B.documentos->Clear();
      B.municipio->Visible = d.ExibirMunicipioDescarregamento && bloco.primeiro;
      if (B.municipio->Visible)
        B.municipio->Caption = "Município de Descarregamento: " + bloco.municipio->xMunDescarga + " ";
      B.documentos->Top = B.municipio->Visible ? 15 : 2;
      B.documentos->Lines = bloco.linhas;
    };
    b.AfterPrint = [&B](rpt::TBand& band) {
      B.documentos->Clear();
      // Blocks printed on page 1 keep the footer; a block on a later page switches it off. A list
      // that fits on page 1, or no list at all, leaves it showing.
      B.observacao->Visible = band.Report().PageNumber() == 1;
    };
  }

  // Observation, status messages and the print stamp (foot of the first page).
  {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btFooter, 152, "rlb_6_Observacao");
    B.observacao = &b;
    b.AddDraw(0, 0, kLargura, 136);
    Rotulo(b, 2, 1, 200, "Observação", 7, true);
    auto& obs = b.AddMemo(4, 13, kLargura - 8, 120);
    obs.Font = Arial(7);
    obs.WordWrap = true;
    auto& msg1 = Rotulo(b, 0, 40, kLargura, "", 16, true, rpt::TAlignment::taCenter);
    auto& msg2 = Rotulo(b, 0, 72, kLargura, "", 16, true, rpt::TAlignment::taCenter);
    msg1.Font.Color = msg2.Font.Color = kCinza;
    auto& carimbo = Rotulo(b, 2, 139, 440, "", kCaption);
    auto& sistema = Rotulo(b, 442, 139, 296, "", kCaption, false, rpt::TAlignment::taRightJustify);
    // Everything here is read when the footer prints, so changes made to the printer's flags or
    // the manifest after the form was built still count.
    b.BeforePrint = [&m, &d, &obs, &msg1, &msg2, &carimbo, &sistema](rpt::TBand&, bool&) {
      obs.SetText(util::ReplaceAll(QuebrasDeLinha(m.infAdic.infCpl), ";", "\r"));
      // Clears the outcome of an earlier print, because the tests below only switch messages on.
      for (auto* l : {&msg1, &msg2}) {
        l->Caption.clear();
        l->Enabled = l->Visible = false;
      }
      auto mostra = [](rpt::TRLLabel& l, const std::string& texto) {
        l.Caption = texto;
        l.Enabled = l.Visible = true;
      };
      // A status below 1 shows the not-sent message alone. Otherwise msg1 holds the environment
      // notice and msg2 the state: 100, authorised, shows nothing unless Encerrado or Cancelada is
      // set, and a code other than 100, 101 and 110 shows xMotivo. The order of the tests is their
      // precedence, as a later match replaces an earlier text.
      const int cStat = m.procMDFe.cStat;
      if (cStat < 1) {
        mostra(msg1, "MDF-E NÃO ENVIADO PARA SEFAZ");
      } else {
        if (m.Ide.tpAmb == dfe::TpcnTipoAmbiente::taHomologacao)
          mostra(msg1, "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
        if (cStat == 101 || d.Cancelada) mostra(msg2, "MDF-e CANCELADO");
        if (cStat == 100 && d.Encerrado) mostra(msg2, "MDF-e ENCERRADO");
        if (cStat == 110) mostra(msg2, "MDF-e DENEGADO");
        if (cStat != 100 && cStat != 101 && cStat != 110) mostra(msg2, m.procMDFe.xMotivo);
      }
      carimbo.Caption = "DATA / HORA DA IMPRESSÃO: " + util::FormatDateTime("dd/mm/yyyy hh:nn:ss", util::Now()) +
                        (d.Usuario.empty() ? "" : " - " + d.Usuario);
      sistema.Caption = d.Sistema;
    };
  }
}

// ---------------------------------------------------------------- printer

TVAZaMDFeDAMDFeRL::TVAZaMDFeDAMDFeRL() = default;
TVAZaMDFeDAMDFeRL::~TVAZaMDFeDAMDFeRL() = default;

// Gives null when nothing is linked, since casting a null pointer yields null; Carregados then
// returns an empty list.
mdfe::TVAZaMDFe* TVAZaMDFeDAMDFeRL::Componente() const { return dynamic_cast<mdfe::TVAZaMDFe*>(VAZaMDFe()); }

std::vector<TMDFe*> TVAZaMDFeDAMDFeRL::Carregados() const {
  std::vector<TMDFe*> lista;
  if (auto* c = Componente())
    for (int k = 0; k < c->Manifestos().Count(); ++k) lista.push_back(&c->Manifestos().Items(k).MDFe());
  return lista;
}

void TVAZaMDFeDAMDFeRL::ImprimirDAMDFe(TMDFe* AMDFe) {
  Imprimir(AMDFe ? std::vector<TMDFe*>{AMDFe} : Carregados());
}

// An empty list starts no job. The forms are handed to job, so it has to live until
// ImprimirRelatorios returns.
void TVAZaMDFeDAMDFeRL::Imprimir(const std::vector<TMDFe*>& AMDFes) {
  if (AMDFes.empty()) return;
  TTrabalho job;
  for (TMDFe* m : AMDFes) job.Add(std::make_unique<TfrlDAMDFeRLRetrato>(*this, *m));
  ImprimirRelatorios(job.Formularios());
}

// Writes one file per manifest, named with the digits of its Id plus -mdfe.pdf. ArquivoPDF is
// cleared first, so a run with nothing to save leaves no earlier name behind, and a name is
// recorded only after its file was saved. nomes spans the whole loop because it hands out the
// names of one run.
void TVAZaMDFeDAMDFeRL::ImprimirDAMDFePDF(TMDFe* AMDFe) {
  SetArquivoPDF("");
  TArquivosPDFExecucao nomes;
  for (TMDFe* m : AMDFe ? std::vector<TMDFe*>{AMDFe} : Carregados()) {
    const std::string arquivo = nomes.Proximo(*this, util::OnlyNumber(m->infMDFe.Id) + "-mdfe.pdf");
    SalvarPDF(*m, arquivo);
    SetArquivoPDF(arquivo);
  }
}

void TVAZaMDFeDAMDFeRL::SalvarPDF(TMDFe& AMDFe, const std::string& AFile) {
  TfrlDAMDFeRLRetrato form(*this, AMDFe);
  SalvarRelatorioPDF(form, AFile);
}

// Refuses a null stream before touching anything. The stream is emptied even when there is nothing
// to print, so the caller gets a zero-length result and not old content.
void TVAZaMDFeDAMDFeRL::ImprimirDAMDFePDF(TMemoryStream* AStream, TMDFe* AMDFe) {
  if (!AStream) throw mdfe::EVAZaMDFeException("AStream precisa estar definido");
  const std::vector<TMDFe*> lista = AMDFe ? std::vector<TMDFe*>{AMDFe} : Carregados();
  AStream->SetSize(0);
  if (!lista.empty()) SalvarPDF(lista, *AStream);
}

// One PDF for all the manifests: writing each one over the last would leave
// the caller the last manifest only.
void TVAZaMDFeDAMDFeRL::SalvarPDF(const std::vector<TMDFe*>& AMDFes, TMemoryStream& AStream) {
  TTrabalho job;
  for (TMDFe* m : AMDFes) job.Add(std::make_unique<TfrlDAMDFeRLRetrato>(*this, *m)).PDFFilter().ShowProgress = MostraStatus;
  SalvarRelatoriosStream(job.Formularios(), AStream);
}

}  // namespace print

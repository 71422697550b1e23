/*
 * Builds the A4 report of a CT-e number voiding and passes it to the printer's print or PDF
 * routine. The form's constructor sets paper, margins and font, then lays out the title, detail
 * and footer bands at once, reading the authority's answer held in the voiding object. The
 * printer's methods create such a form as a local object for one call; their overloads without a
 * voiding object use the attached component's and do nothing if the component is of another type.
 * The CT-e passed along feeds the PDF's properties and nothing else, so it may be null.
 */
#include "cte/component.h"
#include "cte/model/inut.h"
#include "cte/model/document.h"
#include "print/cte_inut_print.h"

#include <string>

#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"
#include "print/dacte.h"
#include "print/report_letreiro.h"

namespace print {

namespace util = platform::util;

namespace {

constexpr int kLargura = 742;
// The footer's own text when the printer names no system and no user.
const char* const kCreditoRodape = "Projeto VAZa - www.projetovaza.com.br";

const TLetreiro kLetreiro{"Times New Roman", 6, 12, 9};

std::string Numero9(int n) { return FormatarMascara(n, "000,000,000"); }

}  // namespace

// The form keeps the addresses of its arguments, not copies, so they have to outlive it. Montar
// comes last because it reads these pointers and adds its bands to the report configured just
// before.
TfrmCTeDAInutRLRetrato::TfrmCTeDAInutRLRetrato(const TVAZaCTeDACTeRL& dacte, const cte::TinutCTe& inut,
                                               const cte::TCTe* cteDoc)
    : TDFeReportForm(dacte), fpDACTe(&dacte), fpInutCTe(&inut), fpCTe(cteDoc) {
  Report().SetPaper(rpt::TPaperSize::fpA4);
  Report().Margins = rpt::TMargins{7, 7, 7, 7};
  Report().Font = kLetreiro.Fonte(8);
  PDFFilter().DisplayName = "Documento  PDF";
  Montar();
}

void TfrmCTeDAInutRLRetrato::AdicionaInformacaoPDF() {
  // Without a CT-e the PDF keeps the title and keywords it already had.
  if (!fpCTe) return;
  const std::string numero = Numero9(fpCTe->ide.nCT);
  PDFFilter().DocumentInfo.Title = "Inutilização - Conhecimento nº " + numero;
  PDFFilter().DocumentInfo.Keywords = "Número:" + numero + "; Data de emissão: " +
                                      util::FormatDateTime("dd/mm/yyyy", fpCTe->ide.dhEmi) + "; Destinatário: " +
                                      fpCTe->dest.xNome + "; CNPJ: " + fpCTe->dest.CNPJCPF;
}

void TfrmCTeDAInutRLRetrato::Montar() {
  rpt::TReport& r = Report();
  const cte::TinutCTe& inut = *fpInutCTe;
  const cte::TRetInutCTe& ret = inut.RetInutCTe;
  r.BeforePrint = [](rpt::TReport& rep, bool&) { rep.Title = "Inutilização"; };

  {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btTitle, 50, "rlb_01_Titulo");
    b.Borders.SetAll(true);
    kLetreiro.Rotulo(b, 0, 4, kLargura, "INUTILIZAÇÃO DE NUMERAÇÃO DO CT-E", 12, true, rpt::TAlignment::taCenter);
    kLetreiro.Rotulo(b, 0, 22, kLargura, "Não possui valor fiscal, simples representação do fato indicado abaixo.", 8,
                     false,
           rpt::TAlignment::taCenter);
    kLetreiro.Rotulo(b, 0, 34, kLargura, "CONSULTE A AUTENTICIDADE NO SITE DA SEFAZ AUTORIZADORA.", 8, false,
           rpt::TAlignment::taCenter);
  }
  {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btDetail, 150, "rlb_03_Inutilizacao");
    b.AutoSize = true;
    b.Borders.SetAll(true);
    kLetreiro.Rotulo(b, 0, 4, kLargura, "INUTILIZAÇÃO DE NUMERAÇÃO", 9, true, rpt::TAlignment::taCenter);
    const std::string ambiente =
        inut.tpAmb == dfe::TpcnTipoAmbiente::taProducao ? "PRODUÇÃO" : "HOMOLOGAÇÃO - SEM VALOR FISCAL";
    // These boxes come from the authority's answer, while the environment comes from the voiding
    // object itself. The widths share out the band: 100 + 300 + 80 + 80 + 182 = 742.
    kLetreiro.Caixa(b, 0, 20, 100, 30, "ORGÃO", std::to_string(ret.cUF));
    kLetreiro.Caixa(b, 100, 20, 300, 30, "AMBIENTE", ambiente);
    kLetreiro.Caixa(b, 400, 20, 80, 30, "ANO", std::to_string(ret.ano));
    kLetreiro.Caixa(b, 480, 20, 80, 30, "MODELO", std::to_string(ret.Modelo));
    kLetreiro.Caixa(b, 560, 20, 182, 30, "SÉRIE", std::to_string(ret.Serie));
    kLetreiro.Caixa(b, 0, 50, 200, 30, "NÚMERAÇÃO INUTILIZADA",
                    std::to_string(ret.nCTIni) + " a " + std::to_string(ret.nCTFin));
    kLetreiro.Caixa(b, 200, 50, 542, 30, "STATUS", std::to_string(ret.cStat) + " - " + ret.xMotivo);
    // A receipt time that was not set is left out, so that the protocol number does not stand
    // beside a meaningless date.
    kLetreiro.Caixa(b, 0, 80, kLargura, 30, "Nº PROTOCOLO",
          ret.nProt + " " + (ret.dhRecbto.IsZero() ? std::string() : util::FormatDateTime("dd/mm/yyyy hh:nn:ss", ret.dhRecbto)));
    kLetreiro.Rotulo(b, 2, 111, 300, "JUSTIFICATIVA");
    auto& just = b.AddMemo(2, 122, kLargura - 4, 24);
    just.Font = kLetreiro.Fonte(9);
    // The memo grows with a long justification and the band, AutoSize too, grows with it.
    just.AutoSize = true;
    just.SetText(ret.xJust);
  }
  {
    rpt::TBand& b = r.AddBand(rpt::TBandType::btFooter, 16, "rlb_07_Rodape");
    kLetreiro.Rotulo(b, 2, 2, 300, "DATA E HORA DA IMPRESSÃO: ");
    const TVAZaCTeDACTeRL& d = *fpDACTe;
    // The project's credit shows when both fields are empty; one filled field is enough to replace
    // it.
    const std::string direita = d.Sistema.empty() && d.Usuario.empty() ? kCreditoRodape : d.Sistema + " - " + d.Usuario;
    kLetreiro.Rotulo(b, 300, 2, 440, direita, 6, false, rpt::TAlignment::taRightJustify);
  }
}

// ---------------------------------------------------------------- printer

void TVAZaCTeDACTeRL::ImprimirINUTILIZACAO(const cte::TinutCTe& AInutCTe, cte::TCTe* ACTe) {
  TfrmCTeDAInutRLRetrato form(*this, AInutCTe, ACTe);
  ImprimirRelatorio(form);
}

void TVAZaCTeDACTeRL::ImprimirINUTILIZACAOPDF(const cte::TinutCTe& AInutCTe, cte::TCTe* ACTe) {
  // The name is made from the digits of the ID: "ID4321" gives "4321-procInutCTe.pdf", which
  // NomeArquivoPDF then completes.
  const std::string arquivo = NomeArquivoPDF(util::OnlyNumber(AInutCTe.ID) + "-procInutCTe.pdf");
  SetArquivoPDF(arquivo);
  TfrmCTeDAInutRLRetrato form(*this, AInutCTe, ACTe);
  SalvarRelatorioPDF(form, arquivo);
}

void TVAZaCTeDACTeRL::ImprimirINUTILIZACAO(cte::TCTe* ACTe) {
  if (auto* comp = dynamic_cast<cte::TVAZaCTe*>(VAZaCTE())) ImprimirINUTILIZACAO(comp->InutCTe(), ACTe);
}

void TVAZaCTeDACTeRL::ImprimirINUTILIZACAOPDF(cte::TCTe* ACTe) {
  if (auto* comp = dynamic_cast<cte::TVAZaCTe*>(VAZaCTE())) ImprimirINUTILIZACAOPDF(comp->InutCTe(), ACTe);
}

}  // namespace print

// MDF-e event reports read back with pdftotext, pdfinfo and zbarimg.
#include "mdfe_print_support.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dfe/util.h"
#include "mdfe/evento.h"
#include "platform/report/test_tools.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"

namespace util = platform::util;
using dfe::TpcnTpEvento;
using print_test::Contem;
using report_test::TempDir;

namespace {

// Adds an event to the component's list with both halves filled: the request in InfEvento and the
// registered reply (status 135) in RetInfEvento. The caller adds the details of its event type
// through the returned reference, which points into the list. The first test keeps using one such
// reference after adding a second event, so the list has to leave earlier elements in place when
// it grows.
mdfe::TInfEventoCollectionItem& Evento(mdfe::TVAZaMDFe& c, TpcnTpEvento tp, const std::string& codigo,
                                       const std::string& chave, int seq = 1) {
  auto& e = c.EventoMDFe().Evento.New();
  auto& inf = e.InfEvento;
  inf.tpEvento = tp;
  // The digits of this Id become the PDF's file name, so code, key and sequence together must
  // differ between events. A closing with seq 1 gives "ID110112", the key, then "01".
  inf.Id = "ID" + codigo + chave + util::IntToStrZero(seq, 2);
  inf.tpAmb = dfe::TpcnTipoAmbiente::taProducao;
  inf.CNPJCPF = mdfe_test::kCNPJEmitente;
  inf.chMDFe = chave;
  inf.dhEvento = util::EncodeDateTime(2026, 12, 17, 9, 15, 0);
  inf.nSeqEvento = seq;
  auto& ret = e.RetInfEvento;
  ret.cStat = 135;
  ret.xMotivo = "Evento registrado e vinculado a MDF-e";
  ret.chMDFe = chave;
  ret.nSeqEvento = seq;
  ret.nProt = "935260000077777";
  // Thirty seconds after dhEvento, so that the text of the PDF shows which of the two times was
  // printed where: 09:15:00 for the event, 09:15:30 beside the protocol.
  ret.dhRegEvento = util::EncodeDateTime(2026, 12, 17, 9, 15, 30);
  return e;
}

// Sets the printer up for an unattended run: no status, no preview, and every PDF inside the
// test's own folder. Sistema and Usuario are expected back joined as "Dunel - Usuário: MARIA".
print::TVAZaMDFeDAMDFeRL& Impressora(print::TVAZaMDFeDAMDFeRL& d, const TempDir& dir) {
  d.MostraStatus = false;
  d.MostraPreview = false;
  d.SetPathPDF(dir.Str());
  d.Sistema = "Dunel";
  d.Usuario = "Usuário: MARIA";
  return d;
}

}  // namespace

// A closing and a cancellation of a loaded manifest: the document and issuer
// bands, each event's own lines, and the key's barcode.
TEST(MDFeEventoPrint, ClosingAndCancellationWithTheirManifest) {
  TempDir dir;
  mdfe::TMDFe origem;
  print_test::ManifestoAutorizado(origem);
  print_test::TComponenteMDFe comp;
  const mdfe::TMDFe& m = print_test::Carregar(comp, origem);
  // OnlyNumber drops the letters in front of the Id and leaves the bare key. The events carry it
  // in chMDFe, and the barcode must give the same digits back.
  const std::string chave = util::OnlyNumber(m.infMDFe.Id);
  auto& enc = Evento(comp, TpcnTpEvento::teEncerramento, "110112", chave);
  enc.InfEvento.detEvento.nProt = "935260000012345";
  enc.InfEvento.detEvento.dtEnc = util::EncodeDate(2026, 12, 17);
  enc.InfEvento.detEvento.cUF = 41;
  enc.InfEvento.detEvento.cMun = 4106902;
  auto& canc = Evento(comp, TpcnTpEvento::teCancelamento, "110111", chave);
  // Only the cancellation is moved to homologation, so a single print covers both environments:
  // the banner must be missing from the closing's PDF and present in this one.
  canc.InfEvento.tpAmb = dfe::TpcnTipoAmbiente::taHomologacao;
  canc.InfEvento.detEvento.nProt = "935260000012345";
  canc.InfEvento.detEvento.xJust = "Viagem desfeita pelo contratante";
  // Declared after the component, so it is destroyed first, while the component it is linked to
  // still exists.
  print::TVAZaMDFeDAMDFeRL d;
  Impressora(d, dir);
  d.SetVAZaMDFe(&comp);

  d.ImprimirEVENTOPDF();

  const std::string pdfEnc = dir.Str() + util::OnlyNumber(enc.InfEvento.Id) + "-procEventoMDFe.pdf";
  const std::string pdfCanc = dir.Str() + util::OnlyNumber(canc.InfEvento.Id) + "-procEventoMDFe.pdf";
  // One call prints both events, and ArquivoPDF lists the files in the order the events were
  // added, with CRLF between them and none at the end.
  EXPECT_EQ(d.ArquivoPDF(), pdfEnc + "\r\n" + pdfCanc);

  // Contem reduces each run of white space to one blank on both sides, so the padded labels below
  // match however pdftotext spaces the columns.
  const std::string t = report_test::PdfText(pdfEnc);
  for (const std::string& s : std::vector<std::string>{
           "ENCERRAMENTO", "Não possui valor fiscal, simples representação do Encerramento indicado abaixo.",
           "CONSULTE A AUTENTICIDADE DO ENCERRAMENTO NO SITE DA SEFAZ AUTORIZADORA.",
           "MANIFESTO ELETRÔNICO DE DOCUMENTOS FISCAIS- MDF-e", "58", "000.001.234", "16/12/2026 10:30:15",
           dfe::FormatarChaveAcesso(chave), "EMITENTE", "TRANSPORTES DUNEL LTDA", "11.222.333/0001-81",
           "AVENIDA PAULISTA, 1000", "01310-100", "SAO PAULO - SP", m.emit.IE, "PRODUÇÃO", "110112",
           "17/12/2026 09:15:00", "135 - Evento registrado e vinculado a MDF-e", "Nº PROTOCOLO",
           "935260000077777 17/12/2026 09:15:30", "DESCRIÇÃO",
           "Protocolo do MDFe Encerrado: 935260000012345", "Data do Encerramento       : 17/12/2026",
           "Código da UF               : 41", "Código do Município        : 4106902",
           "DATA E HORA DA IMPRESSÃO: ", "Dunel - Usuário: MARIA"})
    EXPECT_TRUE(Contem(t, s)) << s;
  EXPECT_FALSE(Contem(t, "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
  // zbarimg puts the symbol type before the data; "I2/5:" is Interleaved 2 of 5. The check
  // therefore covers the kind of barcode as well as the key.
  const std::string simbolos = report_test::DecodeSymbols(pdfEnc, dir.Str());
  EXPECT_TRUE(Contem(simbolos, "I2/5:" + chave)) << simbolos;
  const std::string info = report_test::PdfInfo(pdfEnc);
  EXPECT_TRUE(Contem(info, "DAMDFe EVENTO - MDFe " + chave)) << info;

  const std::string c = report_test::PdfText(pdfCanc);
  for (const std::string& s : std::vector<std::string>{
           "CANCELAMENTO", "Não possui valor fiscal, simples representação do Cancelamento indicado abaixo.",
           "Protocolo do MDFe Cancelado: 935260000012345",
           "Motivo do Cancelamento     : Viagem desfeita pelo contratante", "HOMOLOGAÇÃO - SEM VALOR FISCAL",
           "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL", "TRANSPORTES DUNEL LTDA"})
    EXPECT_TRUE(Contem(c, s)) << s;
  // A separate folder, so that nothing left in the first one by decoding the closing can be taken
  // for the cancellation's barcode.
  TempDir outra;
  EXPECT_TRUE(Contem(report_test::DecodeSymbols(pdfCanc, outra.Str()), "I2/5:" + chave));
}

// Events whose manifest is not loaded: only the title, event and
// description bands, with each type's own lines.
TEST(MDFeEventoPrint, EventsWithoutTheirManifest) {
  // Characters 20 and 21 of an access key hold the document model, after the state (2), year and
  // month (4) and CNPJ (14). Changing them to 58 turns the CT-e fixture's key into one of an
  // MDF-e.
  const std::string chave = mdfe_test::ChaveCTe(1).replace(20, 2, "58");
  // One row per event type: det fills just the details that type needs, presentes must all appear
  // in its PDF and ausentes must not. The rows' order is also the order of the printed files.
  struct Caso {
    TpcnTpEvento tipo;
    const char* codigo;
    void (*det)(mdfe::TDetEvento&);
    std::vector<std::string> presentes, ausentes;
  };
  const std::vector<Caso> casos = {
      {TpcnTpEvento::teInclusaoCondutor, "110114",
       [](mdfe::TDetEvento& det) {
         det.CPF = mdfe_test::kCPF;
         det.xNome = "MOTORISTA DOIS";
       },
       {"INCLUSÃO DE CONDUTOR", "Dados do Motorista", "CPF : 11144477735", "Nome: MOTORISTA DOIS",
        "CONSULTE A AUTENTICIDADE DA INCLUSÃO DE CONDUTOR NO SITE DA SEFAZ AUTORIZADORA."},
       {"MANIFESTO ELETRÔNICO", "EMITENTE"}},
      {TpcnTpEvento::teInclusaoDFe, "110115",
       [](mdfe::TDetEvento& det) {
         det.xMunCarrega = "SAO PAULO";
         // Each included document prints as its key, " - " and the unloading town, while the
         // loading town appears once in the heading above them.
         auto& doc = det.infDoc.New();
         doc.chNFe = mdfe_test::ChaveNFe(3);
         doc.xMunDescarga = "CURITIBA";
       },
       {"INCLUSÃO DE DOCUMENTOS FISCAIS ELETRÔNICOS", "INCLUSÃO DE DF-e",
        "Chaves das NF-e - Local de Carregamento: SAO PAULO", mdfe_test::ChaveNFe(3) + " - CURITIBA"},
       {"MANIFESTO ELETRÔNICO"}},
      {TpcnTpEvento::tePagamentoOperacao, "110116",
       [](mdfe::TDetEvento& det) { det.nProt = "935260000055555"; },
       {"PAGAMENTO DA OPERAÇÃO DE TRANSPORTE", "Protocolo do MDFe Pago: 935260000055555"},
       {}},
      // Outside the five: the correction-letter lines and no description.
      {TpcnTpEvento::teCCe, "110110", [](mdfe::TDetEvento&) {},
       {"CARTA DE CORREÇÃO ELETRÔNICA", "Não possui valor fiscal, simples representação da CC-e indicada abaixo."},
       {"Dados do Motorista"}},
  };
  TempDir dir;
  print_test::TComponenteMDFe comp;
  // No manifest is loaded into this component, so the events have nothing but their own data to
  // print. All four share key and sequence; their different codes keep the Ids, and with them the
  // file names, apart.
  for (const auto& caso : casos) caso.det(Evento(comp, caso.tipo, caso.codigo, chave).InfEvento.detEvento);
  print::TVAZaMDFeDAMDFeRL d;
  Impressora(d, dir);
  d.SetVAZaMDFe(&comp);
  d.ImprimirEVENTOPDF();
  // Split takes a single character, so CRLF is first reduced to a line feed; otherwise a carriage
  // return would stay at the end of each path but the last.
  const std::vector<std::string> arquivos = util::Split(util::ReplaceAll(d.ArquivoPDF(), "\r\n", "\n"), '\n');
  // Fatal on a mismatch, because the loop below uses the same index for files and cases.
  ASSERT_EQ(arquivos.size(), casos.size());
  for (size_t k = 0; k < casos.size(); ++k) {
    SCOPED_TRACE(casos[k].codigo);
    const std::string t = report_test::PdfText(arquivos[k]);
    for (const auto& s : casos[k].presentes) EXPECT_TRUE(Contem(t, s)) << s << "\n" << t;
    for (const auto& s : casos[k].ausentes) EXPECT_FALSE(Contem(t, s)) << s;
  }
  // The correction letter has no description band: the word is left only in
  // the event box.
  const std::string cce = report_test::PdfText(arquivos.back());
  // The first and the last occurrence are at the same position only when the word does not appear
  // twice.
  EXPECT_EQ(cce.find("DESCRIÇÃO"), cce.rfind("DESCRIÇÃO"));
  // No document band, no barcode.
  EXPECT_EQ(report_test::DecodeSymbols(arquivos[0], dir.Str()), "");
}

// An inclusion of twelve documents lists all twelve: the description box
// grows with its lines, over nothing else; and the event printed without its
// manifest names it by the key it carries.
TEST(MDFeEventoPrint, InclusionListsEveryDocumentAndNamesTheManifestByItsKey) {
  const std::string chave = mdfe_test::ChaveCTe(1).replace(20, 2, "58");
  TempDir dir;
  print_test::TComponenteMDFe comp;
  auto& det = Evento(comp, TpcnTpEvento::teInclusaoDFe, "110115", chave).InfEvento.detEvento;
  det.xMunCarrega = "SAO PAULO";
  // Every document has its own key and a numbered town. The search text below includes the key, so
  // "CURITIBA 1" cannot be satisfied by the line of document 10, 11 or 12.
  for (int k = 1; k <= 12; ++k) {
    auto& doc = det.infDoc.New();
    doc.chNFe = mdfe_test::ChaveNFe(k);
    doc.xMunDescarga = "CURITIBA " + std::to_string(k);
  }
  print::TVAZaMDFeDAMDFeRL d;
  Impressora(d, dir);
  d.SetVAZaMDFe(&comp);
  d.ImprimirEVENTOPDF();
  const std::string pdf = d.ArquivoPDF();
  const std::string t = report_test::PdfText(pdf);
  for (int k = 1; k <= 12; ++k)
    EXPECT_TRUE(Contem(t, mdfe_test::ChaveNFe(k) + " - CURITIBA " + std::to_string(k))) << k << "\n" << t;
  // On the page, not only in the file's text: the last line is drawn.
  int vistos = 0;
  // The list prints the key without grouping, as one word, so the word box can be compared with
  // the whole key. The formatted key of the manifest does not match it.
  for (const auto& w : report_test::WordBoxes(pdf))
    if (w.text == mdfe_test::ChaveNFe(12)) {
      ++vistos;
      EXPECT_TRUE(report_test::Visible(pdf, w, dir.Str())) << "the twelfth document is cut off";
    }
  // Without this count the test would pass with the key missing from the word boxes, since the
  // visibility check in the loop would never have run.
  EXPECT_EQ(vistos, 1);
  EXPECT_TRUE(Contem(t, dfe::FormatarChaveAcesso(chave))) << t;
  EXPECT_TRUE(report_test::OverlappingWords(pdf).empty());
}

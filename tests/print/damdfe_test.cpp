// The DAMDFE read back with pdftotext, pdfinfo and zbarimg.
#include "mdfe_print_support.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dfe/util.h"
#include "platform/report/test_tools.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace util = platform::util;
using print_test::Contem;
using report_test::TempDir;

namespace {

// Reads the page count from pdfinfo's "Pages:" line. The offset 6 skips the label itself, and stoi
// passes over the padding and stops at the line end, so "Pages:   2" gives 2. Without the label
// the result is 0, which fails the count checks instead of throwing.
int Paginas(const std::string& pdf) {
  const std::string info = report_test::PdfInfo(pdf);
  const auto p = info.find("Pages:");
  return p == std::string::npos ? 0 : std::stoi(info.substr(p + 6));
}

// Sets the printer up for an unattended run, with neither status nor preview, writing into the
// test's own folder. It returns the same object, so a caller can set one more option in the same
// statement. The folder has to outlive the printing and the reading of the PDF.
print::TVAZaMDFeDAMDFeRL& Impressora(print::TVAZaMDFeDAMDFeRL& d, const TempDir& dir) {
  d.MostraStatus = false;
  d.MostraPreview = false;
  d.SetPathPDF(dir.Str());
  return d;
}

}  // namespace

TEST(DAMDFE, AuthorisedRoadManifestFromTheComponent) {
  TempDir dir;
  mdfe::TMDFe origem;
  print_test::ManifestoAutorizado(origem);
  // Only this form gets a hyphen in print: GHI3045 is expected as "GHI-3045", while ABC1D23 stays
  // as it is.
  origem.rodo.veicReboque[1].placa = "GHI3045";  // an old plate beside the Mercosul ones
  print_test::TComponenteMDFe comp;
  // The expected key, IE and QR text below are read from the manifest that Carregar returns, not
  // from origem.
  const mdfe::TMDFe& m = print_test::Carregar(comp, origem);
  print::TVAZaMDFeDAMDFeRL d;
  Impressora(d, dir).ExibirMunicipioDescarregamento = true;
  d.Usuario = "Usuário: MARIA";
  // The print call below is given no manifest, so the printer has to find it through this
  // component.
  d.SetVAZaMDFe(&comp);

  d.ImprimirDAMDFePDF();

  // The Id holds more than the digits, and only the 44-digit key serves as file name and bar code
  // text. The check on its length is an ASSERT because the expectations below are built from it.
  const std::string chave = util::OnlyNumber(m.infMDFe.Id);
  ASSERT_EQ(chave.size(), 44u);
  // With no document name set, the file takes its name from the key. The folder text is joined
  // without a separator, so it must already end in one.
  const std::string pdf = dir.Str() + chave + "-mdfe.pdf";
  EXPECT_EQ(d.ArquivoPDF(), pdf);
  const std::string t = report_test::PdfText(pdf);
  for (const std::string& s : std::vector<std::string>{
           "DAMDFE", "Documento Auxiliar de Manifesto Eletrônico de Documentos Fiscais", "TRANSPORTES DUNEL LTDA",
           "CNPJ: 11.222.333/0001-81   IE: " + m.emit.IE, "AVENIDA PAULISTA, BELA VISTA, 1000",
           "SAO PAULO - SP   CEP: 01310-100", "MODAL RODOVIÁRIO DE CARGA", "000.001.234", "001",
           dfe::FormatarChaveAcesso(chave), "935260000012345   16/12/2026 10:31:02", "ABC1D23 - SP",
           "DEF2G34 - PR", "GHI-3045 - SP", "87654321", "12345678", "123456789012", "111.444.777-35",
           "MOTORISTA UM", "33.000.167/0001-01", "998877", "SEGURADORA BRASIL", "AP-778899",
           "QTDE CT-e", "QTDE NF-e", "PESO TOTAL (Kg)", "12.500,1250", "Município de Descarregamento: CURITIBA",
           "Município de Descarregamento: LONDRINA", "CT-e          " + dfe::FormatarChaveAcesso(mdfe_test::ChaveCTe(1)),
           dfe::FormatarChaveAcesso(mdfe_test::ChaveCTe(3)), "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL",
           "Carga & descarga com agendamento", "DATA / HORA DA IMPRESSÃO: ", " - Usuário: MARIA",
           "/MDFe/consulta"})
    EXPECT_TRUE(Contem(t, s)) << s;
  // Two CT-e of one municipality share a line.
  EXPECT_TRUE(Contem(t, dfe::FormatarChaveAcesso(mdfe_test::ChaveCTe(1)) + "         CT-e          " +
                            dfe::FormatarChaveAcesso(mdfe_test::ChaveCTe(2))));
  // An authorised manifest that is neither cancelled nor unsent must carry neither of these status
  // texts.
  EXPECT_FALSE(Contem(t, "MDF-E NÃO ENVIADO PARA SEFAZ"));
  EXPECT_FALSE(Contem(t, "MDF-e CANCELADO"));

  // Bars and QR modules leave nothing for pdftotext to find, so they are decoded from the PDF
  // instead. The bar code must hold the bare key and the QR code the manifest's own text.
  const std::string simbolos = report_test::DecodeSymbols(pdf, dir.Str());
  EXPECT_TRUE(Contem(simbolos, "CODE-128:" + chave)) << simbolos;
  EXPECT_TRUE(Contem(simbolos, "QR-Code:" + m.infMDFeSupl.qrCodMDFe)) << simbolos;

  const std::string info = report_test::PdfInfo(pdf);
  EXPECT_TRUE(Contem(info, "DAMDFe - MDFe nº 000.001.234")) << info;
  // Both pdfinfo outputs are joined before the search, so the keywords count as found whichever of
  // the two shows them.
  EXPECT_TRUE(Contem(report_test::PdfInfo(pdf, "-meta") + info, "Número:000.001.234; Data de emissão: 16/12/2026"))
      << info;
}

// Each case changes the authorised road manifest or the printer and names
// texts that must and must not print.
TEST(DAMDFE, TextsByStatusEmissionAndSettings) {
  using M = mdfe::TMDFe;
  using D = print::TVAZaMDFeDAMDFeRL;
  // One row of the table. The member preencher has a default, so rows about the road manifest can
  // leave it out, and as a plain function pointer it takes only lambdas without captures.
  struct Caso {
    const char* nome;
    std::function<void(M&, D&)> ajuste;
    std::vector<std::string> presentes, ausentes;
    void (*preencher)(M&) = nullptr;  // another manifest than the road one
  };
  // The status rows also fix which text wins. An emptied protocol prints "not sent" and drops the
  // homologation notice, while cStat 101 prints its text together with that notice.
  const std::vector<Caso> casos = {
      {"not sent, in homologation",
       [](M& m, D&) { m.procMDFe = mdfe::TProcMDFe{}; },
       {"MDF-E NÃO ENVIADO PARA SEFAZ"},
       {"AMBIENTE DE HOMOLOGAÇÃO"}},
      {"cancelled in homologation",
       [](M& m, D&) { m.procMDFe.cStat = 101; },
       {"AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL", "MDF-e CANCELADO"},
       {}},
      {"closed, in production",
       [](M& m, D& d) {
         // Production is set so that the homologation notice can be listed among the texts that
         // must be missing.
         m.Ide.tpAmb = dfe::TpcnTipoAmbiente::taProducao;
         d.Encerrado = true;
       },
       {"MDF-e ENCERRADO"},
       {"AMBIENTE DE HOMOLOGAÇÃO", "MDF-e CANCELADO"}},
      {"printed as cancelled",
       [](M& m, D& d) {
         // The status code stays that of an authorised manifest, so the cancelled text can only
         // come from the printer's flag.
         m.Ide.tpAmb = dfe::TpcnTipoAmbiente::taProducao;
         d.Cancelada = true;
       },
       {"MDF-e CANCELADO"},
       {"MDF-e ENCERRADO"}},
      {"denied", [](M& m, D&) { m.procMDFe.cStat = 110; }, {"MDF-e DENEGADO"}, {}},
      {"another status shows its reason even when printed as cancelled",
       [](M& m, D& d) {
         // A status with no fixed text of its own here prints xMotivo. The flag Cancelada is set
         // as well to show that it does not override such a status, unlike in the authorised case
         // above.
         m.procMDFe.cStat = 135;
         m.procMDFe.xMotivo = "Evento registrado e vinculado ao MDF-e";
         d.Cancelada = true;
       },
       {"Evento registrado e vinculado ao MDF-e"},
       {"MDF-e CANCELADO"}},
      {"protocol given by the caller",
       [](M&, D& d) { d.Protocolo = "PROTOCOLO DO CHAMADOR 123"; },
       {"PROTOCOLO DO CHAMADOR 123"},
       {"935260000012345"}},
      {"contingency without protocol",
       [](M& m, D& d) {
         // Under contingency with no protocol number the notice takes the protocol's place, and it
         // wins even over a text given by the caller. The time in it, 10:30, is that of emission,
         // not the 10:31:02 of the authorisation.
         m.Ide.tpEmis = dfe::TpcnTipoEmissao::teContingencia;
         m.procMDFe.nProt.clear();
         d.Protocolo = "IGNORADO EM CONTINGENCIA";
       },
       {"EMISSÃO EM CONTINGÊNCIA. Obrigatória a autorização em 168 horas após esta Emissão (16/12/2026 10:30)"},
       {"IGNORADO EM CONTINGENCIA"}},
      {"issuer with a CPF, five documents in one municipality, tonnes",
       [](M& m, D&) {
         m.emit.CNPJCPF = mdfe_test::kCPF;
         m.tot.cUnid = dfe::TUnidMed::uTON;
         // This municipality already holds document 3, so adding 4 to 7 makes five. Printed two to
         // a line they pair as 3 with 4 and 5 with 6, which leaves 7 alone; that is why no "CT-e"
         // may follow key 7.
         auto& mun = m.infDoc.infMunDescarga[1];
         for (int k = 4; k <= 7; ++k) mun.infCTe.New().chCTe = mdfe_test::ChaveCTe(k);
       },
       {"CPF: 111.444.777-35   IE:", "PESO TOTAL (Ton)",
        dfe::FormatarChaveAcesso(mdfe_test::ChaveCTe(3)) + "         CT-e          " +
            dfe::FormatarChaveAcesso(mdfe_test::ChaveCTe(4)),
        dfe::FormatarChaveAcesso(mdfe_test::ChaveCTe(5)) + "         CT-e          " +
            dfe::FormatarChaveAcesso(mdfe_test::ChaveCTe(6))},
       {"CNPJ: 111", dfe::FormatarChaveAcesso(mdfe_test::ChaveCTe(7)) + "         CT-e"}},
      {"no extra data: no documents list",
       [](M&, D& d) { d.ImprimeDadosExtras.clear(); },
       {"MODAL RODOVIÁRIO DE CARGA"},
       {"Relação dos Documentos Fiscais Eletrônicos", dfe::FormatarChaveAcesso(mdfe_test::ChaveCTe(1))}},
      {"municipality names off by default",
       [](M&, D&) {},
       {"Relação dos Documentos Fiscais Eletrônicos", dfe::FormatarChaveAcesso(mdfe_test::ChaveCTe(1))},
       {"Município de Descarregamento"}},
      {"waterway manifest",
       [](M&, D&) {},
       {"MODAL AQUAVIÁRIO DE CARGA", "EMB01", "NAVIO DUNEL", "T001", "TERMINAL SANTOS", "T900",
        "TERMINAL MANAUS", "QTDE MDF-e", "NF-e          " + dfe::FormatarChaveAcesso(mdfe_test::ChaveNFe(7)),
        "MDF-e         ", "MDF-E NÃO ENVIADO PARA SEFAZ"},
       {"QTDE NF-e", "Condutor", "Vale Pedágio"},
       [](M& m) {
         // This filler runs in place of ManifestoAutorizado, so the manifest has no authorisation
         // and the "not sent" text is expected beside the waterway ones.
         mdfe_test::FusoFixo();
         mdfe_test::PreencherAquaviario(m);
         mdfe_test::AssinarFicticio(m);
       }},
      {"no QR text", [](M& m, D&) { m.infMDFeSupl.qrCodMDFe = "  "; }, {"DAMDFE"}, {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Folder, manifest and printer are new for each case, so no setting or file of one case
    // reaches the next.
    TempDir dir;
    mdfe::TMDFe m;
    if (caso.preencher) caso.preencher(m);
    else print_test::ManifestoAutorizado(m);
    D d;
    Impressora(d, dir);
    // The adjustment runs after the manifest is filled and the printer set up, since either step
    // could otherwise undo it, and before printing, which reads both.
    caso.ajuste(m, d);
    d.ImprimirDAMDFePDF(&m);
    const std::string t = report_test::PdfText(d.ArquivoPDF());
    // An empty text would satisfy every check for a missing text. ASSERT leaves the whole test
    // here, so the remaining cases do not run either.
    ASSERT_FALSE(t.empty());
    for (const auto& s : caso.presentes) EXPECT_TRUE(Contem(t, s)) << s << "\n" << t;
    for (const auto& s : caso.ausentes) EXPECT_FALSE(Contem(t, s)) << s;
    // Page text cannot show that a symbol is missing, so this case decodes the PDF as well. It is
    // picked by its name: renaming the row without changing this string drops the check silently.
    if (std::string(caso.nome) == "no QR text") {
      EXPECT_FALSE(Contem(report_test::DecodeSymbols(d.ArquivoPDF(), dir.Str()), "QR-Code:"));
    }
  }
}

// A municipality with more documents than a page holds continues on the
// next pages; the observation footer prints on the first page only.
TEST(DAMDFE, LongDocumentListRunsOverPages) {
  TempDir dir;
  mdfe::TMDFe m;
  print_test::ManifestoAutorizado(m);
  m.infAdic.infCpl = "OBSERVACAO DA PRIMEIRA PAGINA";
  auto& mun = m.infDoc.infMunDescarga[0];
  // Adds 150 documents to those already there. The numbers start at 10 to stay clear of the low
  // ones the sample manifest uses.
  for (int k = 10; k < 160; ++k) mun.infCTe.New().chCTe = mdfe_test::ChaveCTe(k);
  print::TVAZaMDFeDAMDFeRL d;
  Impressora(d, dir);
  d.ImprimirDAMDFePDF(&m);
  const std::string pdf = d.ArquivoPDF();
  const int paginas = Paginas(pdf);
  // With a single page the first would also be the last, and the checks on the observation below
  // would contradict each other.
  ASSERT_GE(paginas, 2);
  const std::string todo = report_test::PdfText(pdf);
  // Each key is looked for in the text of the whole PDF, so a document lost at a page break shows
  // up whichever page it belonged to.
  for (int k = 10; k < 160; ++k)
    EXPECT_TRUE(Contem(todo, dfe::FormatarChaveAcesso(mdfe_test::ChaveCTe(k)))) << k;
  EXPECT_TRUE(Contem(report_test::PdfText(pdf, 1), "OBSERVACAO DA PRIMEIRA PAGINA"));
  // The total stands on the first page already, so with three pages it must read "1/3" and the
  // last one "3/3".
  EXPECT_TRUE(Contem(report_test::PdfText(pdf, 1), "1/" + std::to_string(paginas)));
  // The last page repeats the title and the page number but neither the observation nor the
  // "Controle do Fisco" block.
  const std::string ultima = report_test::PdfText(pdf, paginas);
  EXPECT_FALSE(Contem(ultima, "OBSERVACAO DA PRIMEIRA PAGINA"));
  EXPECT_FALSE(Contem(ultima, "Controle do Fisco"));
  EXPECT_TRUE(Contem(ultima, "DAMDFE"));
  EXPECT_TRUE(Contem(ultima, std::to_string(paginas) + "/" + std::to_string(paginas)));
}

TEST(DAMDFE, StreamAndEmptyLists) {
  TempDir dir;
  print::TVAZaMDFeDAMDFeRL d;
  Impressora(d, dir);
  try {
    // The cast picks the stream overload; a bare nullptr would fit the manifest pointer just as
    // well and not compile.
    d.ImprimirDAMDFePDF(static_cast<print::TMemoryStream*>(nullptr));
    ADD_FAILURE() << "no exception";
  } catch (const mdfe::EVAZaMDFeException& e) {
    EXPECT_STREQ(e.what(), "AStream precisa estar definido");
  }

  // Nothing loaded and nothing given: nothing printed, nothing raised.
  print_test::TComponenteMDFe comp;
  d.SetVAZaMDFe(&comp);
  // Impressora switched the preview off. It is on here to show that even then an empty list raises
  // nothing.
  d.MostraPreview = true;
  EXPECT_NO_THROW(d.ImprimirDAMDFe());
  d.ImprimirDAMDFePDF();
  // An empty name shows that no file was reported as written.
  EXPECT_EQ(d.ArquivoPDF(), "");

  // Two loaded manifests into one stream: one PDF holding both, in list
  // order, as the DACTE does (written one over the other, the first was lost).
  mdfe::TMDFe a, b;
  // The second argument becomes the manifest number, printed as "000.001.111", which tells the two
  // apart in the PDF text.
  print_test::ManifestoAutorizado(a, 1111);
  print_test::ManifestoAutorizado(b, 2222);
  print_test::Carregar(comp, a);
  print_test::Carregar(comp, b);
  print::TMemoryStream stream;
  // Earlier content must be replaced, not appended to. The rfind below looks at position 0 only,
  // so it yields 0 just when the stream begins with the PDF header.
  stream.Write("old bytes");
  d.ImprimirDAMDFePDF(&stream);
  ASSERT_EQ(stream.Data().rfind("%PDF", 0), 0u);
  // The reading tools work on files, so the stream is written out first.
  const std::string arq = dir.File("stream.pdf");
  ASSERT_TRUE(util::WriteFileAtomic(arq, stream.Data()));
  EXPECT_EQ(Paginas(arq), 2);
  EXPECT_TRUE(Contem(report_test::PdfText(arq, 1), "000.001.111"));
  EXPECT_TRUE(Contem(report_test::PdfText(arq, 2), "000.002.222"));
  // The given manifest alone.
  d.ImprimirDAMDFePDF(&stream, &a);
  // The component still holds both manifests and the stream the two-page PDF, so a single page
  // proves that the given manifest replaces the list and that the old bytes are gone.
  ASSERT_TRUE(util::WriteFileAtomic(arq, stream.Data()));
  EXPECT_EQ(Paginas(arq), 1);
  EXPECT_FALSE(Contem(report_test::PdfText(arq), "000.002.222"));
}

// One document name for several manifests, or several events, of a run: each
// PDF gets a file of its own ("-2", "-3" ...), none written over another.
TEST(DAMDFE, OneDocumentNameDoesNotOverwriteTheOtherManifestsNorEvents) {
  TempDir dir;
  print_test::TComponenteMDFe comp;
  mdfe::TMDFe a, b;
  print_test::ManifestoAutorizado(a, 1111);
  print_test::ManifestoAutorizado(b, 2222);
  print_test::Carregar(comp, a);
  print_test::Carregar(comp, b);
  print::TVAZaMDFeDAMDFeRL d;
  Impressora(d, dir);
  d.SetVAZaMDFe(&comp);
  // The name includes its extension, and the counter goes before it: "lote.pdf" is followed by
  // "lote-2.pdf".
  d.SetNomeDocumento("lote.pdf");
  d.ImprimirDAMDFePDF();
  EXPECT_TRUE(Contem(report_test::PdfText(dir.File("lote.pdf")), "000.001.111"));
  EXPECT_TRUE(Contem(report_test::PdfText(dir.File("lote-2.pdf")), "000.002.222"));
  // After a run over manifests this holds the last file only, whereas the event run below reports
  // every file, joined by CRLF.
  EXPECT_EQ(d.ArquivoPDF(), dir.File("lote-2.pdf"));

  for (int k = 0; k < 2; ++k) {
    // Both events share type and sequence number. They differ in key and justification, and the
    // justification tells which file holds which event.
    auto& ev = comp.EventoMDFe().Evento.New().InfEvento;
    ev.tpEvento = dfe::TpcnTpEvento::teCancelamento;
    ev.nSeqEvento = 1;
    ev.chMDFe = util::OnlyNumber((k ? b : a).infMDFe.Id);
    ev.detEvento.xJust = k ? "SEGUNDO CANCELAMENTO DE TESTE" : "PRIMEIRO CANCELAMENTO DE TESTE";
  }
  d.SetNomeDocumento("eventos.pdf");
  d.ImprimirEVENTOPDF();
  EXPECT_EQ(d.ArquivoPDF(), dir.File("eventos.pdf") + "\r\n" + dir.File("eventos-2.pdf"));
  EXPECT_TRUE(Contem(report_test::PdfText(dir.File("eventos.pdf")), "PRIMEIRO CANCELAMENTO"));
  EXPECT_TRUE(Contem(report_test::PdfText(dir.File("eventos-2.pdf")), "SEGUNDO CANCELAMENTO"));
}

namespace {

// Builds a text of exactly n characters by repeating the words and cutting the result. The length
// n must be above zero, as back() needs a character.
std::string Longo(const std::string& palavras, size_t n) {
  std::string s;
  while (s.size() < n) s += palavras + " ";
  s.resize(n);
  // A blank at the end could be trimmed away and shorten the text. Longo("AB", 3) is cut to "AB "
  // and so becomes "ABX".
  if (s.back() == ' ') s.back() = 'X';
  return s;
}

}  // namespace

// The issuer's name and address, the drivers, owners and insurers as long
// as the layout allows: they wrap or shrink within their boxes, and no
// word of a page is drawn over another.
TEST(DAMDFE, LongestNamesAndAddressesOverlapNothing) {
  TempDir dir;
  mdfe::TMDFe m;
  print_test::ManifestoAutorizado(m);
  mdfe_test::AdicionarSeguro(m);
  auto& e = m.emit;
  e.xNome = Longo("TRANSPORTADORA RODOVIARIA HALVORIN DE CARGAS", 60);
  e.enderEmit.xLgr = Longo("RODOVIA PRESIDENTE DUTRA PISTA MARGINAL", 60);
  e.enderEmit.nro = Longo("KM DUZENTOS E TRINTA", 60);
  e.enderEmit.xCpl = Longo("PATIO DE MANOBRAS BLOCO B", 60);
  e.enderEmit.xBairro = Longo("DISTRITO INDUSTRIAL DO VALE", 60);
  e.enderEmit.xMun = Longo("SAO JOSE DOS CAMPOS DO VALE", 60);
  m.Ide.infMunCarrega[0].xMunCarrega = Longo("SANTA RITA DO PASSA QUATRO", 60);
  m.rodo.veicTracao.condutor[0].xNome = Longo("MOTORISTA CARRETEIRO DE LONGAS DISTANCIAS", 60);
  m.rodo.veicReboque[0].prop.xNome = Longo("LOCADORA DE REBOQUES E SEMIRREBOQUES", 60);
  m.seg[0].xSeg = Longo("SEGURADORA BRASILEIRA DE CARGAS", 30);
  m.infDoc.infMunDescarga[0].xMunDescarga = Longo("SAO SEBASTIAO DO PARAISO", 60);
  print::TVAZaMDFeDAMDFeRL d;
  // The long unloading municipality set above prints only with this option on.
  Impressora(d, dir).ExibirMunicipioDescarregamento = true;
  d.ImprimirDAMDFePDF(&m);
  const std::string pdf = d.ArquivoPDF();
  const std::string t = report_test::PdfText(pdf);
  // Guards the overlap check, since a page without text would have no overlapping words either.
  EXPECT_TRUE(Contem(t, "HALVORIN")) << t;
  const auto sobrepostas = report_test::OverlappingWords(pdf);
  std::string lista;
  // Lists at most 15 pairs to keep the message readable; the count printed with it is still the
  // full one.
  for (size_t k = 0; k < sobrepostas.size() && k < 15; ++k) lista += sobrepostas[k] + "\n";
  EXPECT_TRUE(sobrepostas.empty()) << sobrepostas.size() << " overlapping pairs, the first:\n" << lista;
}

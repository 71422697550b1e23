// The monthly XML and PDF archives over a fixture tree laid out as the
// document components write it; archives checked with unzip.
#include <gtest/gtest.h>

#include <fstream>

#include "services/backup/backup_teste.h"
#include "data/pastas_documentos.h"
#include "services/arquivos/arquivos_xml.h"
#include "support/temp_dir.h"

namespace services_test {
namespace {

namespace fs = std::filesystem;
using services::TBackupXMLLogic;
using services::TEscolhaXML;
using services::TOrigensXML;

// An access key of state 35, the month `yymm`, the company's CNPJ, model and number.
std::string Chave(const std::string& yymm, const std::string& modelo, int numero) {
  // The parts add up to the 44 positions of a key: 2 for the state, 4 for year and month, 14 for
  // the CNPJ, 2 for the model, 3 for the series, 9 for the number, then 1, 8 and 1. The last digit
  // is just numero % 10, not a calculated check digit. A numero of more than nine digits would
  // wrap the unsigned 9 - n.size().
  std::string n = std::to_string(numero);
  std::string k = "35" + yymm + "11222333000181" + modelo + "001" + std::string(9 - n.size(), '0') + n + "1" +
                  "00000000" + std::to_string(numero % 10);
  return k.substr(0, 44);
}

// Each test starts from the same tree: March 2024 documents of three models, one February
// document, and their events and prints. xml_ and pdf_ hold the names expected for March, so a
// file added to SetUp for that month must be added there too.
class ArquivosXML : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = dir_.path + "/base";
    o_.base = base_;
    o_.cnpj = "11222333000181";
    // The origin paths end in Transmitidas, while events and prints lie in the sibling folders
    // Eventos and PDFs, which the logic has to find from the same origins.
    const fs::path cte = fs::path(base_) / o_.cnpj / "CTe", mdfe = fs::path(base_) / o_.cnpj / "MDFe";
    o_.pathCTe = (cte / "Transmitidas").string();
    o_.pathMDFe = (mdfe / "Transmitidas").string();
    e_.mes = 3;
    e_.ano = 2024;
    e_.destino = dir_.path + "/destino";  // no trailing separator
    const std::string c = Chave("2403", "57", 1), c2 = Chave("2402", "57", 2), os = Chave("2403", "67", 3),
                      md = Chave("2403", "58", 4);
    Poe(cte / "Transmitidas/CTe/202403/CTe" / (c + "-cte.xml"));
    // Lies in the right month's folder but carries no key in its name, so it must stay out of the
    // archive.
    Poe(cte / "Transmitidas/CTe/202403/CTe/anotacoes.txt");
    Poe(cte / "Transmitidas/CTe/202402/CTe" / (c2 + "-cte.xml"));
    Poe(cte / "Transmitidas/CTeOS/202403/CTeOS" / (os + "-cte.xml"));
    Poe(mdfe / "Transmitidas/MDFe/202403/MDFe" / (md + "-mdfe.xml"));
    // Cancellation events, named by event type, key and sequence, under the
    // month they were sent in: the March key counts, the February one not.
    Poe(cte / "Eventos/CTe/202404/Evento/Cancelamento" / ("110111" + c + "001-procEventoCTe.xml"));
    Poe(cte / "Eventos/CTe/202403/Evento/Cancelamento" / ("110111" + c2 + "001-procEventoCTe.xml"));
    Poe(cte / "Eventos/CTeOS/202403/Evento/Cancelamento" / ("110111" + os + "001-procEventoCTe.xml"));
    // The prints, where the DACTE and DAMDFE printers write them: CT-e and
    // CT-e OS side by side, told apart by the key's model.
    Poe(cte / "PDFs" / (c + "-cte.pdf"));
    Poe(cte / "PDFs" / (c2 + "-cte.pdf"));
    Poe(cte / "PDFs" / (os + "-cte.pdf"));
    Poe(mdfe / "PDFs" / (md + "-mdfe.pdf"));
    // Bare names without folders: three documents and two events. They are sorted because the
    // tests compare the vectors element by element.
    xml_ = {c + "-cte.xml", md + "-mdfe.xml", os + "-cte.xml", "110111" + c + "001-procEventoCTe.xml",
            "110111" + os + "001-procEventoCTe.xml"};
    std::sort(xml_.begin(), xml_.end());
    pdf_ = {c + "-cte.pdf", md + "-mdfe.pdf", os + "-cte.pdf"};
    std::sort(pdf_.begin(), pdf_.end());
  }
  // Creates missing parents and writes the file's own name as its content, so no file is empty. An
  // existing file is overwritten.
  void Poe(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << p.filename().string();
  }
  std::string Destino(const std::string& nome) const { return e_.destino + "/" + nome; }

  test_support::TempDir dir_;
  std::string base_;
  TOrigensXML o_;
  TEscolhaXML e_;
  std::vector<std::string> xml_, pdf_;
  // Records what the logic tells the user. It is not cleared between runs, so an exact check of
  // the messages has to come before a second GerarBackup.
  app::ScriptedAskInform ai_;
};

TEST_F(ArquivosXML, MonthArchivesHoldExactlyThatMonthsKeyNamedFiles) {
  fs::create_directories(e_.destino);
  Poe(Destino("202402_XML.zip"));  // another month's archive stays
  Poe(Destino("planilha.xlsx"));   // and so does the user's file
  TBackupXMLLogic l(ai_);
  ASSERT_TRUE(l.GerarBackup(e_, o_));
  EXPECT_EQ(Entradas(Destino("202403_XML.zip")), xml_);
  EXPECT_EQ(Entradas(Destino("202403_PDF.zip")), pdf_);
  EXPECT_TRUE(fs::exists(Destino("202402_XML.zip")));
  EXPECT_TRUE(fs::exists(Destino("planilha.xlsx")));
  // The end message counts what each archive took.
  EXPECT_EQ(ai_.Textos(), std::vector<std::string>{std::string(services::kBackupXMLConcluido) +
                                                   "\r202403_XML.zip: 3 XML de documentos e 2 XML de eventos"
                                                   "\r202403_PDF.zip: 3 PDF"});

  // A second run replaces the month's archives instead of adding to them.
  Poe(fs::path(o_.pathCTe) / "CTe/202403/CTe" / (Chave("2403", "57", 9) + "-cte.xml"));
  // The same logic object runs again. The extra CT-e number 9 takes the XML archive from 5 entries
  // to 6, while the prints stay at 3.
  ASSERT_TRUE(l.GerarBackup(e_, o_));
  EXPECT_EQ(Entradas(Destino("202403_XML.zip")).size(), xml_.size() + 1);
  EXPECT_EQ(Entradas(Destino("202403_PDF.zip")), pdf_);
}

TEST_F(ArquivosXML, TypesAndKindsChooseTheFiles) {
  TBackupXMLLogic l(ai_);
  // The destination folder does not exist yet in this test, so the run also depends on GerarBackup
  // creating it.
  e_.xml = false;
  ASSERT_TRUE(l.GerarBackup(e_, o_));
  EXPECT_FALSE(fs::exists(Destino("202403_XML.zip")));
  EXPECT_EQ(Entradas(Destino("202403_PDF.zip")), pdf_);

  e_.xml = true;
  e_.pdf = false;
  e_.mdfe = e_.cteos = false;
  // Asks for the list of paths directly. Their order is not part of the check, hence the sort
  // before comparing.
  const auto so = l.ArquivosXML(e_, o_);
  std::vector<std::string> nomes;
  for (const auto& p : so) nomes.push_back(p.filename().string());
  std::sort(nomes.begin(), nomes.end());
  // Both wanted names hold the key of CT-e 1: the document starts with it and the event has it
  // after 110111. The search drops CT-e OS 3 and MDF-e 4.
  std::vector<std::string> doCTe;
  for (const std::string& n : xml_)
    if (n.find(Chave("2403", "57", 1)) != std::string::npos) doCTe.push_back(n);
  ASSERT_EQ(doCTe.size(), 2u);  // the document and its cancellation
  EXPECT_EQ(nomes, doCTe);

  // The prints of one type only: the CT-e and the CT-e OS share their folder.
  e_.xml = false;
  e_.pdf = true;
  // Both CT-e kinds end in -cte.pdf, so only the model inside the key, 57 or 67, separates the
  // first two cases.
  struct {
    bool cte, mdfe, cteos;
    std::string pdf;
  } casos[] = {{true, false, false, Chave("2403", "57", 1) + "-cte.pdf"},
               {false, false, true, Chave("2403", "67", 3) + "-cte.pdf"},
               {false, true, false, Chave("2403", "58", 4) + "-mdfe.pdf"}};
  for (const auto& c : casos) {
    e_.cte = c.cte;
    e_.mdfe = c.mdfe;
    e_.cteos = c.cteos;
    const auto pdfs = l.ArquivosPDF(e_, o_);
    // Stops on a wrong count, because pdfs[0] on an empty list would be undefined.
    ASSERT_EQ(pdfs.size(), 1u) << c.pdf;
    EXPECT_EQ(pdfs[0].filename().string(), c.pdf);
  }
}

TEST_F(ArquivosXML, NothingFoundSaysSoAndWritesNoArchive) {
  TBackupXMLLogic l(ai_);
  e_.mes = 1;
  e_.ano = 2500;
  EXPECT_FALSE(l.GerarBackup(e_, o_));
  // The message has one line for each kind of file looked for, and all of them name the company's
  // folder under the base, not the deeper ones.
  const std::string onde = base_ + "/11222333000181";
  EXPECT_EQ(ai_.Textos(), std::vector<std::string>{std::string(services::kNadaEncontrado) +
                                                   "\rNenhum XML de documento do mês foi encontrado em " + onde +
                                                   "\rNenhum XML de evento de cancelamento do mês foi encontrado em " +
                                                   onde + "\rNenhum PDF do mês foi encontrado em " + onde});
  EXPECT_TRUE(l.ArquivosDoMes(e_).empty());
}

TEST_F(ArquivosXML, ChecksStopBeforeGenerating) {
  // Each case breaks one rule: muda spoils a copy of the valid choice, and texto is the message
  // expected for it.
  struct Caso {
    std::function<void(TEscolhaXML&)> muda;
    std::string_view texto;
  };
  const Caso casos[] = {
      {[](TEscolhaXML& e) { e.cte = e.mdfe = e.cteos = false; }, services::kNenhumTipoXML},
      {[](TEscolhaXML& e) { e.xml = e.pdf = false; }, services::kNenhumTipoArquivo},
      {[](TEscolhaXML& e) { e.destino = "  "; }, services::kSemCaminho},
  };
  for (const Caso& c : casos) {
    // A new recorder for each case, so the count of one message belongs to that case alone.
    app::ScriptedAskInform ai;
    TBackupXMLLogic l(ai);
    TEscolhaXML e = e_;
    c.muda(e);
    EXPECT_FALSE(l.GerarBackup(e, o_));
    ASSERT_EQ(ai.registros.size(), 1u);
    EXPECT_EQ(ai.registros[0].texto, c.texto);
    EXPECT_EQ(ai.registros[0].tipo, "ERRO");
    EXPECT_EQ(ai.registros[0].titulo, services::kCaptionBackupXML);
  }
  EXPECT_FALSE(fs::exists(e_.destino));
}

TEST_F(ArquivosXML, EmailCarriesTheMonthsArchives) {
  TBackupXMLLogic l(ai_);
  // No GerarBackup comes first: PreparaEmail generates the archives itself. The CNPJ enters the
  // text as passed, and month 3 becomes MARCO without its cedilla.
  auto m = l.PreparaEmail(e_, o_, "contador@exemplo.com.br", "TRANSPORTES ALFA", "11.222.333/0001-81");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->para, "contador@exemplo.com.br");
  EXPECT_EQ(m->assunto, "Envio de XML - TRANSPORTES ALFA");
  EXPECT_EQ(m->mensagem,
            "Segue em anexo o backup do XML referente ao mes de MARCO/2024. Empresa: TRANSPORTES ALFA CNPJ: "
            "11.222.333/0001-81");
  EXPECT_EQ(m->anexos, (std::vector<std::string>{Destino("202403_XML.zip"), Destino("202403_PDF.zip")}));
  EXPECT_TRUE(ai_.registros.empty());  // generated quietly
}

TEST(PastaEmpresaXML, BlanksAndAccentsAsTheParameterLoadMakesThem) {
  EXPECT_EQ(data::PastaEmpresa("11 222 333"), "11_222_333");
  EXPECT_EQ(data::PastaEmpresa("JOÃO"), "JOAO");
}

}  // namespace
}  // namespace services_test

// The download window's logic against an HTTPS server on 127.0.0.1.
#include <gtest/gtest.h>

#include "services/downloads/download_pacote.h"
#include "services/servicos_teste.h"
#include "shell/dialogos/ask_inform.h"
#include "support/fake_authority/test_pki.h"

using namespace services_test;
using services::TDownloadLogic;

namespace {

// Each test gets its own certificates, site folder, program folder and HTTPS server. Logic builds
// a download aimed at that server, ui_ records the dialogs shown, and fechou_ tells whether the
// logic asked for its window to close.
class DownloadTest : public ::testing::Test {
protected:
  void SetUp() override {
    App();
    std::filesystem::create_directories(dir_.path + "/pki");
    pki_ = test_support::TTestPki::Make(dir_.path + "/pki", "1234");
    std::filesystem::create_directories(dir_.path + "/site");
    std::filesystem::create_directories(dir_.path + "/programa");
    // Packages made by Python's own zipfile.
    Zip("SendEmail.zip", {{"SendEmail/Halvorin_Send_Email", "#!/bin/sh"}, {"SendEmail/leia.txt", "ok"}});
    // The second entry starts inside SendEmail and climbs two levels: from programa/SendEmail it
    // would land at fora.txt beside the programa folder, the very path checked later. The good
    // first entry shows whether anything is unpacked before the refusal.
    Zip("Escapa.zip", {{"SendEmail/leia.txt", "ok"}, {"SendEmail/../../fora.txt", "x"}});
    Zip("Absoluto.zip", {{"/tmp/absoluto-dunel.txt", "x"}});
    // Three MiB, together with the server's delay per chunk, keep the transfer going long enough
    // to be cancelled half way.
    std::string grande(3 * 1024 * 1024, 'g');
    dir_.Write("site/Grande.zip", grande);
    srv_ = std::make_unique<TServidor>(dir_.path, std::vector<std::string>{
        "https", "--cert", pki_.ServerCert, "--key", pki_.ServerKey, "--root", dir_.path + "/site",
        "--chunk-delay", "0.01"});
  }
  // Names and contents are pasted into single-quoted Python strings, so they must hold no quote or
  // backslash. writestr keeps names such as "../" or a leading "/" as given, which the refused
  // packages need.
  void Zip(const std::string& nome, const std::vector<std::pair<std::string, std::string>>& itens) {
    std::string py = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n";
    for (const auto& [n, c] : itens) py += "z.writestr('" + n + "','" + c + "')\n";
    py += "z.close()\n";
    dir_.Write("mk.py", py);
    Saida(std::string(SERVICES_PYTHON3) + " '" + dir_.path + "/mk.py' '" + dir_.path + "/site/" + nome + "'");
  }
  // sha256sum prints 64 hex digits before the file name, and only those are kept.
  std::string Sha(const std::string& nome) { return Saida("sha256sum '" + dir_.path + "/site/" + nome + "'").substr(0, 64); }
  std::unique_ptr<TDownloadLogic> Logic(const std::string& nome, const std::string& sha) {
    auto l = std::make_unique<TDownloadLogic>(dir_.path + "/programa", ui_);
    l->sLinkDownload = "https://127.0.0.1:" + std::to_string(srv_->Port()) + "/sendemail/" + nome;
    l->sMensagemTela = "Arquivo de envio de email não encontrado e sera baixado.";
    l->sSHA256 = sha;
    // The server's certificate comes from the test's own authority, so the client has to be given
    // that authority to accept it.
    l->sCABundle = pki_.CA;
    l->OnClose = [this] { fechou_ = true; };
    return l;
  }
  std::string Programa(const std::string& f) { return dir_.path + "/programa/" + f; }

  test_support::TempDir dir_;
  test_support::TTestPki pki_;
  std::unique_ptr<TServidor> srv_;
  app::ScriptedAskInform ui_;
  bool fechou_ = false;
};

TEST_F(DownloadTest, GoodPackageDownloadsWithProgressAndUnpacks) {
  auto l = Logic("SendEmail.zip", Sha("SendEmail.zip"));
  std::vector<std::string> mensagens;
  // lbMsg is overwritten as the download goes on, so each value is collected here; the early
  // "0.000 MB" text can then still be found after the end.
  l->OnChange = [&] { mensagens.push_back(l->lbMsg); };
  l->Iniciar();
  EXPECT_EQ(l->btnCancelarCaption, "Cancelar");
  // The download goes on after Iniciar returns, so the final state is read only once Baixando() is
  // false.
  ASSERT_TRUE(Espera([&] { return !l->Baixando(); }));
  // The text after << is evaluated only when the check fails, and then the list is not empty, so
  // back() is valid.
  ASSERT_TRUE(ui_.registros.empty()) << ui_.registros.back().texto;
  EXPECT_EQ(l->caption, "Finalizado ...");
  EXPECT_EQ(l->lbMsg, "Download Finalizado ...");
  EXPECT_TRUE(l->btnInstallVisible);
  EXPECT_TRUE(l->logVisivel);
  EXPECT_EQ(l->progressPos, l->progressMax);
  EXPECT_GT(l->progressMax, 0);
  EXPECT_NE(std::find(mensagens.begin(), mensagens.end(), "Baixando ... 0.000 MB"), mensagens.end());
  ASSERT_EQ(l->mMemoMsg.size(), 4u);
  EXPECT_EQ(l->mMemoMsg[0], "Arquivo(s) a ser baixando : ");
  EXPECT_EQ(l->mMemoMsg[2], " * SendEmail.zip");
  EXPECT_EQ(l->mMemoMsg[3], "Download concluido, clique em install para instalar arquivos baixados");
  l->Install();
  EXPECT_TRUE(fechou_);
  EXPECT_EQ(l->lbMsg, "Extraindo : 2 de 2 arquivos");
  EXPECT_EQ(Le(Programa("SendEmail/leia.txt")), "ok");
  EXPECT_TRUE(std::filesystem::status(Programa("SendEmail/Halvorin_Send_Email")).permissions() !=
              std::filesystem::perms::none);
  // A second Install of the same package only reports that it is already installed.
  l->Install();
  EXPECT_EQ(ui_.registros.back().texto, "Já instalada extensão");
}

TEST_F(DownloadTest, WrongHashPlainHttpAndEscapingEntriesAreRefused) {
  {
    // The right length but not this package's hash: the transfer runs to its end, and then the
    // file is deleted and no install button appears.
    auto l = Logic("SendEmail.zip", std::string(64, '0'));
    l->Iniciar();
    ASSERT_TRUE(Espera([&] { return !l->Baixando(); }));
    EXPECT_FALSE(l->btnInstallVisible);
    EXPECT_FALSE(std::filesystem::exists(Programa("SendEmail.zip")));
    EXPECT_NE(ui_.registros.back().texto.find("SHA-256"), std::string::npos);
  }
  {
    auto l = Logic("SendEmail.zip", Sha("SendEmail.zip"));
    // Same server, file and correct hash, so only the scheme differs. The refusal comes within
    // Iniciar itself, which is why nothing waits here.
    l->sLinkDownload = "http://127.0.0.1:" + std::to_string(srv_->Port()) + "/sendemail/SendEmail.zip";
    l->Iniciar();
    EXPECT_FALSE(l->Baixando());
    EXPECT_NE(ui_.registros.back().texto.find("somente HTTPS"), std::string::npos);
  }
  for (std::string nome : {"Escapa.zip", "Absoluto.zip"}) {
    SCOPED_TRACE(nome);
    // The hash is correct, so the download passes and the button shows; the refusal has to come
    // from Install looking at the entry names.
    auto l = Logic(nome, Sha(nome));
    l->Iniciar();
    ASSERT_TRUE(Espera([&] { return !l->Baixando(); }));
    ASSERT_TRUE(l->btnInstallVisible);
    l->Install();
    EXPECT_FALSE(l->bInstall);
    EXPECT_FALSE(fechou_);
    EXPECT_NE(ui_.registros.back().texto.find("Pacote recusado"), std::string::npos);
    // Nothing of a refused package is written, not even its good entries.
    EXPECT_FALSE(std::filesystem::exists(Programa("SendEmail/leia.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir_.path + "/fora.txt"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/absoluto-dunel.txt"));
  }
}

TEST_F(DownloadTest, CancelHalfWayDeletesThePartialFileAndASecondCloseCloses) {
  auto l = Logic("Grande.zip", Sha("Grande.zip"));
  l->Iniciar();
  // Waits for the first bytes, so that there is a partial file to delete.
  ASSERT_TRUE(Espera([&] { return l->progressPos > 0; }));
  EXPECT_EQ(l->progressMax, 3 * 1024 * 1024);
  // rfind with position 0 matches only at the start, which makes this a test for the prefix.
  EXPECT_EQ(l->caption.rfind("Download em ... ", 0), 0u);
  // The first call stops the transfer and turns the button into "Fechar" with the window still
  // open; the call at the end of the test, with nothing running, closes it.
  l->Cancelar();
  EXPECT_EQ(l->btnCancelarCaption, "Fechar");
  EXPECT_FALSE(fechou_);
  ASSERT_TRUE(Espera([&] { return !l->Baixando(); }));
  EXPECT_LT(l->progressPos, l->progressMax);
  EXPECT_FALSE(std::filesystem::exists(Programa("Grande.zip")));
  bool cancelado = false, deletado = false;
  for (const auto& m : l->mMemoMsg) {
    cancelado |= m == "Processo cancelado pelo usuário !";
    // The first 19 characters are skipped and the rest must match whole. The size is tested first
    // because substr throws when its start lies past the end of the string.
    deletado |= m.size() > 20 && m.substr(19) == " Arquivo Deletado.";
  }
  EXPECT_TRUE(cancelado);
  EXPECT_TRUE(deletado);
  l->Cancelar();
  EXPECT_TRUE(fechou_);
}

TEST(Megabytes, AreLabelledAsMegabytes) {
  EXPECT_EQ(services::FormataMegabytes(0), "0.000 MB");
  // 1572864 / 1048576 = 1.5, so a megabyte here is 1024 * 1024 bytes, shown with three decimals.
  EXPECT_EQ(services::FormataMegabytes(1572864), "1.500 MB");
}

}  // namespace

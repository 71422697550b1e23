// The hand-off to the outside sender with a fake sender script in its place.
#include <gtest/gtest.h>

#include "services/email/envio_externo.h"
#include "services/servicos_teste.h"
#include "shell/dialogos/ask_inform.h"

using namespace services_test;
using services::TArquivosEnvio;

namespace {

// The fake sender: keeps a copy of the job and of its arguments, then answers
// as the file "modo" beside it says (ok, erro or nothing).
const char* kFakeSender = R"SH(#!/bin/sh
cd "$(dirname "$0")"
printf '%s\n' "$@" > args.txt
cp "$1" job_visto.mail
case "$(cat modo)" in
  ok) : > "${1}Ok" ;;
  erro) : > "${1}Erro" ;;
esac
)SH";

class EnvioExternoTest : public ::testing::Test {
protected:
  void SetUp() override {
    App();
    // A program folder with a blank and a quote in its name: the launch line must hold.
    programa_ = dir_.path + "/Meu Emissor's/";
    arq_ = std::make_unique<TArquivosEnvio>(programa_);
    std::filesystem::create_directories(arq_->pasta);
    dir_.Write("Meu Emissor's/SendEmail/Halvorin_Send_Email", kFakeSender);
    std::filesystem::permissions(arq_->programa, std::filesystem::perms::owner_all);
    opc_.espera = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
  }
  void Modo(const std::string& m) { dir_.Write("Meu Emissor's/SendEmail/modo", m); }
  void Envia(const std::string& dest, const std::vector<std::string>& arquivos, bool teste) {
    services::SendEmailExterno(programa_, ui_, dest, arquivos, teste, opc_);
  }
  std::string Ultimo() const { return ui_.registros.empty() ? "" : ui_.registros.back().texto; }

  test_support::TempDir dir_;
  std::string programa_;
  std::unique_ptr<TArquivosEnvio> arq_;
  services::TEnvioExternoOpcoes opc_;
  app::ScriptedAskInform ui_;
};

TEST_F(EnvioExternoTest, JobFileNamesEachAttachmentAndTheSenderAnswers) {
  Modo("ok");
  Envia("tomador@cliente.test\r\nArquivo9=/etc/passwd", {"/docs/a b/chave-cte.xml", "/docs/chave-cte.pdf"}, false);
  EXPECT_EQ(Ultimo(), "Email enviado com Sucesso !");
  EXPECT_EQ(ui_.registros.back().titulo, "Envio de Email");
  EXPECT_EQ(ui_.registros.back().detalhes, "Enviado com Sucesso !");
  // What the sender read, as written: a line break in a value never adds a key.
  EXPECT_EQ(Le(arq_->pasta + "job_visto.mail"),
            "[Email]\r\nDestino=tomador@cliente.testArquivo9=/etc/passwd\r\n"
            "Assunto=CTe - Nota de Transporte\r\n"
            "CorpoEmail=<HTML><BODY>Segue em anexo nota fiscal </BODY></HTML>\r\n"
            "Encoding=Content-Type: text/html;charset=utf-8\r\n"
            "[Arquivos]\r\nArquivo1=/docs/a b/chave-cte.xml\r\nArquivo2=/docs/chave-cte.pdf\r\nTotal=2\r\n");
  // One argument, the whole job path, though the folder has a blank and a quote.
  EXPECT_EQ(Le(arq_->pasta + "args.txt"), arq_->job + "\n");
  EXPECT_FALSE(std::filesystem::exists(arq_->ok));
  EXPECT_FALSE(std::filesystem::exists(arq_->script));
  EXPECT_TRUE(std::filesystem::exists(arq_->job));  // kept; the next hand-off overwrites it
}

TEST_F(EnvioExternoTest, ErrorTimeOutStaleAnswerAndMissingSender) {
  struct Caso {
    std::string modo;
    bool teste;
    bool okVelho;  // an answer of an earlier hand-off lies there
    std::string texto, detalhes;
    bool jobFica;
  };
  for (const Caso& c : std::vector<Caso>{
           {"erro", false, true, "Envio de email houve um erro !", "Erro ao enviar Email !", true},
           {"ok", true, false, "Email de teste enviado com Sucesso !", "Enviado com Sucesso !", true},
           {"nada", true, true, "Tempo de espera excedido... ", "Erro ao enviar email !", false},
       }) {
    SCOPED_TRACE(c.modo);
    Modo(c.modo);
    if (c.okVelho) dir_.Write("Meu Emissor's/SendEmail/ArqEmail/Email_Envio.mailOk", "");
    ui_.registros.clear();
    Envia("tomador@cliente.test", {}, c.teste);
    ASSERT_EQ(ui_.registros.size(), 1u);
    EXPECT_EQ(Ultimo(), c.texto);
    EXPECT_EQ(ui_.registros.back().detalhes, c.detalhes);
    EXPECT_EQ(ui_.registros.back().titulo, c.teste ? "Teste de Email" : "Envio de Email");
    EXPECT_EQ(std::filesystem::exists(arq_->job), c.jobFica);
    EXPECT_FALSE(std::filesystem::exists(arq_->ok));
    if (c.teste) {
      EXPECT_NE(Le(arq_->pasta + "job_visto.mail").find("Total=0\r\n"), std::string::npos);
    }
  }

  ui_.registros.clear();
  Envia("", {}, false);
  EXPECT_EQ(Ultimo(), "Obrigatório preenchimento do destinatário !");

  // Without the sender the answer comes at once, not after a minute of checks.
  std::filesystem::remove(arq_->programa);
  int esperas = 0;
  opc_.espera = [&] { ++esperas; };
  ui_.registros.clear();
  Envia("tomador@cliente.test", {}, true);
  EXPECT_EQ(Ultimo(), "Arquivo Halvorin_Send_Email.exe não encontrado.");
  EXPECT_EQ(esperas, 0);
}

}  // namespace

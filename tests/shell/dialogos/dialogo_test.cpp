// The message dialog's look per kind, its size, the catalogue and the
// scripted ask/inform service.
#include <gtest/gtest.h>

#include <set>

#include "shell/dialogos/ask_inform.h"
#include "shell/dialogos/dialogo.h"

namespace {

using namespace app;

// In these rows the fourth value is true just for the question look, and the fifth only where the
// kind is ERRO or INFO2 and details were given. Blanks around the kind are ignored, but case
// counts: "erro" matches no kind and falls back to the question look, even with details.
TEST(Dialogo, AppearanceByKind) {
  struct Caso {
    const char* icone;
    bool detalhes;
    AparenciaDialogo esperado;
  };
  // The list type is spelled out because a bare braced list of braced rows has no type the loop
  // could deduce.
  for (const Caso& c : std::initializer_list<Caso>{
           {"PERGUNTA", true, {"Confirmação", kAzulCabecalho, IconeDialogo::Pergunta, true, false}},
           {"ERRO", false, {"Erro", kVermelhoCabecalho, IconeDialogo::Erro, false, false}},
           {"ERRO", true, {"Erro", kVermelhoCabecalho, IconeDialogo::Erro, false, true}},
           {" ERRO ", true, {"Erro", kVermelhoCabecalho, IconeDialogo::Erro, false, true}},
           {"INFO", true, {"Informação", kAzulCabecalho, IconeDialogo::Informacao, false, false}},
           {"INFO2", true, {"Informação", kAzulCabecalho, IconeDialogo::Informacao, false, true}},
           {"INFO2", false, {"Informação", kAzulCabecalho, IconeDialogo::Informacao, false, false}},
           {"erro", true, {"Confirmação", kAzulCabecalho, IconeDialogo::Pergunta, true, false}},
       })
    EXPECT_EQ(AparenciaPara(c.icone, c.detalhes), c.esperado) << c.icone;
}

// The expected sizes follow from the text's size: width plus 80 and height plus 67, so 300 x 40
// gives 380 x 107. Without details the width is at least 270, which is why 100 does not give 180.
// With details the minimum is 430 and the height grows by 126, so the same 300 x 40 gives 430 x
// 233, while 500 is wide enough to give 580.
TEST(Dialogo, Size) {
  EXPECT_EQ(TamanhoPara(100, 20, false), (TamanhoDialogo{270, 87}));
  EXPECT_EQ(TamanhoPara(300, 40, false), (TamanhoDialogo{380, 107}));
  EXPECT_EQ(TamanhoPara(300, 40, true), (TamanhoDialogo{430, 233}));
  EXPECT_EQ(TamanhoPara(500, 40, true), (TamanhoDialogo{580, 233}));
}

// The texts the users know, word for word, with their title and kind.
TEST(Catalogo, TextsWordForWord) {
  // One row per message: the catalogue's raw text, with \r between lines and %s still unfilled,
  // then the title and the kind.
  struct Caso {
    Mensagem m;
    const char* texto;
    const char* titulo;
    TipoMensagem tipo;
  };
  for (const Caso& c : std::initializer_list<Caso>{
           {Mensagem::VersaoNaoEncontrada, "Arquivo versaoCTE.txt não encontrado!\rFavor reinstalar o sistema.",
            "CTE - Versão não encontrada", TipoMensagem::Erro},
           {Mensagem::VersaoDifere,
            "Versão do CTE difere da versão do SERVIDOR!\rVersão do CTE: %s\rVersão do Servidor: %s", "CTE - Versão",
            TipoMensagem::Erro},
           {Mensagem::UsuarioNaoCadastrado, "Usuário não Cadastrado", "Emissor de CT-e Halvorin Informática",
            TipoMensagem::Info},
           {Mensagem::SenhaInvalida, "Senha Inválida", "Emissor de CT-e Halvorin Informática", TipoMensagem::Info},
           {Mensagem::ErroSelecionarUsuario, "Erro ao Selecionar o Usuário", "Erro: Emissor CT-e Halvorin",
            TipoMensagem::Erro},
           {Mensagem::ErroBuscarEmpresa, "Erro ao buscar empresa!", "Erro: ", TipoMensagem::Erro},
           {Mensagem::ErroBuscarParametros, "Erro ao Buscar Parametros", "Erro: Emissor CT-e Halvorin",
            TipoMensagem::Erro},
           {Mensagem::SenhaAdministradorInvalida, "Senha inválida!", "Emissor de CT-e Halvorin Informática",
            TipoMensagem::Caixa},
           {Mensagem::ModuloNaoHabilitado,
            "Módulo não habilitado\rPara habilitá-lo, informe o número do próximo %s em Configurações da empresa, na "
            "página \"Passo 2/3 - Dados do Certificado\".",
            "Emissor de CT-e Halvorin Informática", TipoMensagem::Caixa},
           {Mensagem::BackupSeguranca, "Deseja efetuar o backup de segurança agora?", "Backup de Segurança",
            TipoMensagem::CaixaPergunta},
       }) {
    const TextoMensagem& t = Catalogo(c.m);
    EXPECT_EQ(t.texto, c.texto);
    EXPECT_EQ(t.titulo, c.titulo);
    EXPECT_EQ(t.tipo, c.tipo);
  }
  // insert reports false for a message already in the set, so a repeated entry fails here.
  std::set<Mensagem> vistas;
  for (Mensagem m : TodasAsMensagens()) EXPECT_TRUE(vistas.insert(m).second) << "twice in the catalogue";
}

TEST(AskInform, MostraRoutesByKindAndScriptAnswers) {
  ScriptedAskInform ai;
  // Answers are taken from the front, one per question, so the first backup question gets "no".
  ai.respostas = {false};
  EXPECT_FALSE(Mostra(ai, Mensagem::BackupSeguranca));
  EXPECT_TRUE(Mostra(ai, Mensagem::BackupSeguranca));  // script used up: yes
  // The values fill the %s marks in order: 3.15 is the program's version and 3.16 the server's.
  Mostra(ai, Mensagem::VersaoDifere, {"3.15", "3.16"}, "");
  Mostra(ai, Mensagem::ModuloNaoHabilitado);
  Mostra(ai, Mensagem::ErroBuscarEmpresa, {}, "detalhe");
  // Each of the five calls leaves one record, in call order: the two backup questions are 0 and 1,
  // the others 2 to 4. The assertion stops the test before the indexing below could run past the
  // end.
  ASSERT_EQ(ai.registros.size(), 5u);
  EXPECT_EQ(ai.registros[0].tipo, "CAIXAPERGUNTA");
  EXPECT_EQ(ai.registros[2].tipo, "ERRO");
  EXPECT_EQ(ai.registros[2].texto,
            "Versão do CTE difere da versão do SERVIDOR!\rVersão do CTE: 3.15\rVersão do Servidor: 3.16");
  EXPECT_EQ(ai.registros[3].tipo, "CAIXA");
  EXPECT_EQ(ai.registros[4].detalhes, "detalhe");

  // Three entries serve four calls: a text, an empty text and an explicit Cancel, then nothing.
  // The last three all come back without a value.
  ai.textos = {std::string("um"), std::string(), std::nullopt};
  EXPECT_EQ(ai.AskText("p", "t", true), std::optional<std::string>("um"));
  EXPECT_FALSE(ai.AskText("p", "t", true));  // an empty entry is Cancel
  EXPECT_FALSE(ai.AskText("p", "t", false));
  EXPECT_FALSE(ai.AskText("p", "t", false));  // nothing left
  // Text prompts go into the same record list as the messages, under a kind of their own.
  EXPECT_EQ(ai.registros.back().tipo, "TEXTO");
}

}  // namespace

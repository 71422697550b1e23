// The CT-e list's later actions against the fake authority over TLS: the
// state table of consultation, cancellation, voiding and service status, the
// cancelled print read back by pdftotext, the mail bundle read back by
// unzip -l, the XML rebuild and the key copy.
#include <map>
#include <sstream>

#include "acoes_fixture.h"

using namespace issuing_test;

TEST_F(Acoes, ConsultaPelaTabelaDeEstados) {
  struct Caso {
    const char* nome;
    int cStat;
    std::string linha, mensagem;
  } casos[] = {
      {"autorizado", 100, "SS-|", "INFO|Emissor de CTe|100: Autorizado o uso do CT-e|"},
      {"cancelado", 101, "SSS|Sem Status", "INFO|Emissor de CTe|101: Cancelamento de CT-e homologado|"},
      {"nao consta", 217, "SS-|", "INFO|Emissor de CTe|217: Rejeicao: CT-e nao consta na base de dados da SEFAZ|"},
  };
  Iniciar();
  Autorizar();
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Exec("update CTE set PROTOCOLO = null, ENVIO_STATUS_CANCELADO = null, JUSTIFICA_CANCEL = null where COD = 1");
    std::string resto;
    if (caso.cStat != 217) resto = ProtCTe("4.00", chave, 100, "Autorizado o uso do CT-e", digest);
    if (caso.cStat == 101) resto += ProcEventoCancelamento(chave, "135260000000777");
    const std::string motivo = caso.cStat == 100   ? "Autorizado o uso do CT-e"
                               : caso.cStat == 101 ? "Cancelamento de CT-e homologado"
                                                   : "Rejeicao: CT-e nao consta na base de dados da SEFAZ";
    Responder(kConsulta, Envelope("cteConsultaCTResult", RetConsSit(caso.cStat, motivo, resto)));
    acoes->btnConsultarClick(1);
    EXPECT_EQ(Ultima(), caso.mensagem);
    EXPECT_EQ(Linha(), caso.linha);
    if (caso.cStat == 100) {
      EXPECT_EQ(Texto("PROTOCOLO"), "135260000012345");
    }
  }
  // No answer at all: the failure reaches the error box and the row stays.
  Responder(kConsulta, "");
  fake.reset();
  EXPECT_THROW(acoes->btnConsultarClick(1), std::exception);
  EXPECT_EQ(Linha(), "SS-|");
}

TEST_F(Acoes, GuardasDaConsultaDoCancelamentoEDaImpressao) {
  Iniciar();
  struct Caso {
    const char* nome;
    std::string sql;
    std::function<void()> acao;
    std::string mensagem;
  } casos[] = {
      {"inutilizada", "update CTE set JUSTIFICA_CANCEL = 'INUTILIZADA', ENVIO_STATUS_CANCELADO = 'S'",
       [&] { acoes->btnConsultarClick(1); }, "INFO|Emissão de CTe|Númeraçao está inutilizada|"},
      {"inutilizada imprimir", "update CTE set JUSTIFICA_CANCEL = 'INUTILIZADA', ENVIO_STATUS_CANCELADO = 'S'",
       [&] { acoes->btnImprimirClick(1); }, "INFO|Emissão de CTe|Númeraçao está inutilizada|"},
      {"nunca enviado", "", [&] { acoes->btnConsultarClick(1); }, "INFO|Emissor de CTe|CTe Não Transmitido|"},
      {"cancelar nao transmitido", "", [&] { acoes->btnCancelarClick(1); },
       "INFO|Emissao de CTe|Cte não transmitido|"},
      {"cancelar sem chave", "update CTE set ENVIO_STATUS_TRANSMITIDA = 'S'", [&] { acoes->btnCancelarClick(1); },
       "INFO|Emissao de CTe|Cte Sem Chave de Acesso|"},
      {"imprimir sem protocolo", "update CTE set ENVIO_STATUS_TRANSMITIDA = 'S', ENVIO_CHAVE = '" +
                                     cte_test::Chave(57, 1) + "'",
       [&] { acoes->btnImprimirClick(1); }, "INFO|Emissao de CTe|Cte Sem Protocolo|"},
      {"copiar sem chave", "", [&] { acoes->c1Click(1); }, "ERRO|Emissor de CTe|CT-e sem chave!|"},
      {"download sem status", "update CTE set ENVIO_CHAVE = '" + cte_test::Chave(57, 1) + "'",
       [&] { acoes->btnDownloadClick(1); },
       "INFO|Emissor de CTe|CT-e Já com chave mas sem STATUS de transmissão, efetue a consulta do CT-e para "
       "corrigir!|"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Exec("update CTE set JUSTIFICA_CANCEL = null, ENVIO_STATUS_CANCELADO = null, ENVIO_STATUS_TRANSMITIDA = null, "
         "ENVIO_CHAVE = null, PROTOCOLO = null where COD = 1");
    if (!caso.sql.empty()) Exec(caso.sql + " where COD = 1");
    ai.registros.clear();
    caso.acao();
    EXPECT_EQ(ai.registros.size(), 1u);
    EXPECT_EQ(Ultima(), caso.mensagem);
  }
  EXPECT_TRUE(fake->Requests().empty());
}

TEST_F(Acoes, CancelamentoRegistradoOuRecusado) {
  struct Caso {
    const char* nome;
    int cStat;
    std::string linha, mensagem;
  } casos[] = {
      {"135", 135, "SSS|Nota fiscal eletronica de transporte com erros.",
       "INFO|Emissao de CTe|Cancelamento do CT-e registrado pela SEFAZ.\r135: Evento registrado e vinculado a "
       "CT-e\rProtocolo: 135260000000999|"},
      // Registered but not linked: the authority still took it.
      {"136", 136, "SSS|Nota fiscal eletronica de transporte com erros.",
       "INFO|Emissao de CTe|Cancelamento do CT-e registrado pela SEFAZ.\r136: Evento registrado e vinculado a "
       "CT-e\rProtocolo: 135260000000999|"},
      {"134", 134, "SSS|Nota fiscal eletronica de transporte com erros.",
       "INFO|Emissao de CTe|Cancelamento do CT-e registrado pela SEFAZ.\r134: Evento registrado e vinculado a "
       "CT-e\rProtocolo: 135260000000999|"},
      {"recusado", 573, "SS-|", "ERRO|Emissão de CT-e|573: Evento registrado e vinculado a CT-e|"},
  };
  Iniciar();
  Autorizar();
  const std::string xml = Arquivo();
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Exec("update CTE set ENVIO_STATUS_CANCELADO = null, JUSTIFICA_CANCEL = null where COD = 1");
    Responder(kEvento, EventoCancelamento(caso.cStat));
    ai.registros.clear();
    acoes->btnCancelarClick(1);
    ASSERT_FALSE(ai.registros.empty());
    EXPECT_EQ(ai.registros.front().tipo + "|" + ai.registros.front().texto,
              "PERGUNTA|Tem certeza que deseja cancelar este CT-e?");
    EXPECT_EQ(Linha(), caso.linha);
    const auto& r = ai.registros.back();
    EXPECT_EQ(ai.registros.size() > 1 ? r.tipo + "|" + r.titulo + "|" + r.texto + "|" : "(nada)", caso.mensagem);
  }
  // What went out: a schema-valid cancellation with the fixed justification.
  const auto pedidos = fake->Requests();
  const std::string evento = Corpo(pedidos.back().Body, "eventoCTe");
  std::string saida;
  EXPECT_TRUE(ValidarXSD(evento, "eventoCTe_v4.00.xsd", saida)) << saida;
  EXPECT_NE(evento.find("<xJust>Nota fiscal eletronica de transporte com erros.</xJust>"), std::string::npos);
  EXPECT_NE(evento.find("<nProt>135260000012345</nProt>"), std::string::npos);

  // Without the right, or when the user says no, nothing is sent.
  Exec("update CTE set ENVIO_STATUS_CANCELADO = null, JUSTIFICA_CANCEL = null where COD = 1");
  const size_t antes = fake->Requests().size();
  podeCancelar = false;
  ai.registros.clear();
  acoes->btnCancelarClick(1);
  EXPECT_EQ(Ultima(), "INFO|Murvalta - Permissões|Você não tem permissão para esta função|");
  podeCancelar = true;
  ai.respostas = {false};
  acoes->btnCancelarClick(1);
  EXPECT_EQ(fake->Requests().size(), antes);
  EXPECT_EQ(Linha(), "SS-|");
  // A cancelled CT-e is refused before anything is asked or sent, also when
  // the authority's answer (a repair) marked it.
  for (const char* marca : {"JUSTIFICA_CANCEL = 'Nota fiscal eletronica de transporte com erros.'",
                            "JUSTIFICA_CANCEL = 'Sem Justificativa'", "JUSTIFICA_CANCEL = null"}) {
    SCOPED_TRACE(marca);
    Exec(std::string("update CTE set ENVIO_STATUS_CANCELADO = 'S', ") + marca + " where COD = 1");
    ai.registros.clear();
    acoes->btnCancelarClick(1);
    EXPECT_EQ(ai.registros.size(), 1u);
    EXPECT_EQ(Ultima(), "INFO|Emissao de CTe|CT-e já cancelado|");
    EXPECT_EQ(fake->Requests().size(), antes);
  }
  Exec("update CTE set ENVIO_STATUS_CANCELADO = null, JUSTIFICA_CANCEL = null where COD = 1");
  // A signature that fails before anything is answered says why, not "0: ".
  dm->CTe().Configuracoes().Certificados().SetSenha("outra senha");
  ai.registros.clear();
  acoes->btnCancelarClick(1);
  EXPECT_EQ(fake->Requests().size(), antes);
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.back().tipo, "ERRO");
  EXPECT_EQ(ai.registros.back().texto, "Falha ao assinar o Envio de Evento ") << Ultima();
  EXPECT_NE(ai.registros.back().detalhes.find("senha"), std::string::npos) << Ultima();
  EXPECT_EQ(Linha(), "SS-|");
  dm->CTe().Configuracoes().Certificados().SetSenha(dunel::test::kPkiPassword);
  // A deleted XML file is named.
  fs::remove(xml);
  ai.registros.clear();
  acoes->btnCancelarClick(1);
  EXPECT_EQ(Ultima(), "INFO2|Emissao de CTe|Arquivo não Encontrado|" + app::DetalheArquivoNaoEncontrado(xml));
}

TEST_F(Acoes, InutilizacaoRecusadaNoLayout400) {
  Iniciar();
  // CT-e 90: numbered, never sent.
  ai.respostas = {true};
  try {
    acoes->btnInutilizarClick(90);
    ADD_FAILURE() << "não levantou";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado.");
  }
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.front().titulo + "|" + ai.registros.front().texto,
            "Emissor de CT-e|Tem Certeza Que Deseja Inutilizar a Numeraçao 9 ?");
  EXPECT_TRUE(Texto("JUSTIFICA_CANCEL", 90).empty());
  EXPECT_TRUE(Texto("ENVIO_STATUS_CANCELADO", 90).empty());
  EXPECT_TRUE(fake->Requests().empty());
  // A row without number is only told it can be deleted.
  ai.registros.clear();
  acoes->btnInutilizarClick(1);
  EXPECT_EQ(Ultima(), "INFO|Emissão de CTe|Ainda não foi gerado numeraçao para este CTe o mesmo pode ser excluído!|");
}

// Two workstations send the same draft at once. While the first waits on
// the authority, the second's "Enviar" finds the key, is asked whether to
// repair and repairs the row from the consultation; the first then stores
// its own answer over the repair. In the second case the first's answer is
// stored during the repair's consultation, which then stores its own over
// it. Each clerk is told one answer, never that the row was changed by
// another, and the row ends authorised.
TEST_F(Acoes, DuasEstacoesEnviamOMesmoRascunho) {
  for (const bool respostaNaConsulta : {false, true}) {
    SCOPED_TRACE(respostaNaConsulta ? "the send's answer stored during the repair" : "the send's answer stored last");
    TearDown();
    SetUp();
    Iniciar();
    // The other workstation: a data module and connections of its own on the same database.
    Respostas uiOutra;
    data::TDM outra(folder, uiOutra);
    outra.Conectar(params);
    Estacao(outra);
    app::TdmFuncoesCte funcoesOutra(outra);
    funcoesOutra.CarregaParametros = {};
    funcoesOutra.ImprimirDACTE = [](cte::Conhecimento&) {};
    app::TEnviarCte envioOutra(outra, funcoesOutra);
    envioOutra.CarregaParametros = {};
    funcoesOutra.Transmitir = [&](const std::string&, const std::function<void()>& passo) {
      passo();
      if (respostaNaConsulta)
        Exec("update CTE set ENVIO_STATUS_TRANSMITIDA = 'S', ENVIO_STATUS_RECEBIDO = 'S', "
             "PROTOCOLO = '135260000012345' where COD = 1");
    };
    bool outraEnviou = false;
    funcoes->Transmitir = [&](const std::string& situacao, const std::function<void()>& passo) {
      passo();
      if (situacao != "Enviando CT-e..." || outraEnviou) return;
      outraEnviou = true;
      Responder(kConsulta, Envelope("cteConsultaCTResult",
                                    RetConsSit(100, "Autorizado o uso do CT-e",
                                               ProtCTe("4.00", chave, 100, "Autorizado o uso do CT-e", digest))));
      envioOutra.btnValidarClick(1);
    };
    EXPECT_NO_THROW(envio->btnValidarClick(1));
    EXPECT_TRUE(outraEnviou);
    EXPECT_EQ(funcoes->UltimoResultado(), app::TResultadoEnvio::Autorizado);
    EXPECT_EQ(uiOutra.shown, (std::vector<std::string>{
                                 "Emissor de CTe|CT-e Já tem chave mas está sem o status de emitido, deseja Corrigir?",
                                 "Emissor de CTe|100: Autorizado o uso do CT-e|"}));
    for (const auto& dito : ui.shown) EXPECT_EQ(dito.find("registro"), std::string::npos) << dito;
    EXPECT_EQ(Linha(), "SS-|");
    EXPECT_EQ(Texto("PROTOCOLO"), "135260000012345");
    EXPECT_EQ(Texto("NUMERO"), "10");
  }
}

// Voiding a number takes the right to delete on the CT-e screen, as the
// CT-e OS's voiding does: without it nothing is asked, sent or changed.
TEST_F(Acoes, InutilizacaoSemDireito) {
  Iniciar();
  std::vector<std::string> pedidos;
  acoes->Funcao = "CT1";
  acoes->Acesso = [&](const std::string& funcao, const std::string& tipo) {
    pedidos.push_back(funcao + "/" + tipo);
    return false;
  };
  acoes->btnInutilizarClick(90);
  EXPECT_EQ(pedidos, std::vector<std::string>{"CT1/E"});
  ASSERT_EQ(ai.registros.size(), 1u) << Ultima();
  EXPECT_EQ(Ultima(), "INFO|Murvalta - Permissões|Você não tem permissão para esta função|");
  EXPECT_TRUE(Texto("JUSTIFICA_CANCEL", 90).empty());
  EXPECT_TRUE(fake->Requests().empty());
}

TEST_F(Acoes, StatusDoServico) {
  Iniciar();
  Responder(kStatus, Envelope("cteStatusServicoCTResult",
                              "<retConsStatServCTe versao=\"4.00\" xmlns=\"" + Ns() + "\"><tpAmb>2</tpAmb><verAplic>"
                              "FAKE-4.00</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>43</cUF>"
                              "<dhRecbto>2026-12-16T10:00:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServCTe>"));
  acoes->btnStatusClick();
  ASSERT_EQ(ai.registros.size(), 1u);
  const auto& r = ai.registros[0];
  EXPECT_EQ(r.tipo + "|" + r.titulo + "|" + r.texto,
            "INFO2|Emissor de CT-e Halvorin Informática|Operação Concluida :\rServico em Operacao");
  EXPECT_EQ(r.detalhes,
            "\r\nStatus Serviço\r\ntpAmb: 2\r\nverAplic: FAKE-4.00\r\ncStat: 107\r\nxMotivo: Servico em Operacao\r\n"
            "cUF: 43\r\ndhRecbto: 16/12/2026 10:00:00\r\ntMed: 1\r\ndhRetorno: \r\nxObs: \r\n");
  // An answer with status 0: the SSL advice, word for word.
  Responder(kStatus, Envelope("cteStatusServicoCTResult",
                              "<retConsStatServCTe versao=\"4.00\" xmlns=\"" + Ns() + "\"><tpAmb>2</tpAmb><verAplic>X"
                              "</verAplic><cStat>0</cStat><xMotivo>Sem resposta</xMotivo><cUF>35</cUF>"
                              "</retConsStatServCTe>"));
  ai.registros.clear();
  try {
    acoes->btnStatusClick();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  ASSERT_EQ(ai.registros.size(), 1u);
  EXPECT_EQ(ai.registros[0].tipo, "INFO2");
  EXPECT_EQ(ai.registros[0].texto,
            "Por favor, verifique as configurações em (Painel de controle > Opções de \rinternet > Aba avançado, opções "
            "deve estar \"SSL 2.0 e TLS 1.1 ou TLS 1.2\xE2\x80\x9D)");
  EXPECT_NE(ai.registros[0].detalhes.find("cStat: 0"), std::string::npos);
}

TEST_F(Acoes, ImprimeOCanceladoComAMarca) {
  Iniciar(true);
  Autorizar();
  Responder(kEvento, EventoCancelamento(135));
  acoes->btnCancelarClick(1);
  ASSERT_EQ(Linha(), "SSS|Nota fiscal eletronica de transporte com erros.");
  const std::string pdf = pu::PathWithDelim(dm->DACQR().GetPathPDF()) + chave + "-cte.pdf";
  fs::remove(pdf);
  acoes->btnImprimirClick(1);
  EXPECT_EQ(impressoes, 1);
  ASSERT_TRUE(fs::exists(pdf)) << pdf;
  std::string texto;
  ASSERT_EQ(dunel::test::RunCommand("pdftotext -layout " + dunel::test::ShellQuote(pdf) + " -", &texto), 0);
  EXPECT_NE(texto.find("CT-e CANCELADO"), std::string::npos) << texto;
}

// ENVIO_CHAVE names the document's files: a value that is not a key of 44
// digits reaches no path, even one leading back to the document's own file.
TEST_F(Acoes, SoUmaChaveDe44DigitosViraNomeDeArquivo) {
  Iniciar();
  Autorizar();
  const fs::path xml = Arquivo();
  ASSERT_TRUE(fs::exists(xml));
  const std::string volta = "../" + xml.parent_path().filename().string() + "/" + chave;
  for (const std::string& ruim : {volta, chave.substr(0, 43), chave + "0", chave.substr(0, 43) + "x"}) {
    Exec("update CTE set ENVIO_CHAVE = '" + ruim + "' where COD = 1");
    EXPECT_EQ(Arquivo(), "") << ruim;
    ai.registros.clear();
    acoes->btnImprimirClick(1);
    EXPECT_EQ(Ultima(), "INFO2|Emissao de CTe|Arquivo não Encontrado|") << ruim;
    EXPECT_EQ(impressoes, 0) << ruim;
  }
  Exec("update CTE set ENVIO_CHAVE = '" + chave + "' where COD = 1");
  acoes->btnImprimirClick(1);
  EXPECT_EQ(impressoes, 1);
}

TEST_F(Acoes, PacoteDeEmailPorTomador) {
  Iniciar();
  // Three stored rows of one taker (the sender of CT-e 1), one of another.
  Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, EMAIL_CLI) values (3, 'J', 'OUTRO TOMADOR', 'outro@example.com.br')");
  for (int cod : {2, 3, 4})
    Exec("insert into CTE (COD, COD_EMP, COD_REMETENTE, COD_DESTINATARIO, COM_TOMADOR) values (" +
         std::to_string(cod) + ", 1, " + (cod == 4 ? "3" : "1") + ", 2, 0)");
  std::map<int, std::string> chaves;
  for (int cod : {1, 2, 3, 4}) {
    chaves[cod] = cte_test::Chave(57, cod);
    Exec("update CTE set ENVIO_STATUS_TRANSMITIDA = 'S', ENVIO_STATUS_RECEBIDO = 'S', PROTOCOLO = '13526000000000" +
         std::to_string(cod) + "', ENVIO_DATA = '2026-12-16', ENVIO_CHAVE = '" + chaves[cod] +
         "' where COD = " + std::to_string(cod));
    const std::string xml = Arquivo(cod);
    fs::create_directories(pu::ExtractFilePath(xml));
    std::ofstream(xml) << "<cteProc/>";
    // CT-e 2 has its PDF only where the printer writes it; the others in the dated folder.
    const std::string pasta = cod == 2 ? dm->DACQR().GetPathPDF() : dm->GetPathPDF(QDate(2026, 12, 16), 57);
    fs::create_directories(pasta);
    std::ofstream(pu::PathWithDelim(pasta) + chaves[cod] + "-cte.pdf") << "%PDF-1.4";
  }
  struct Janela {
    std::string para;
    std::vector<std::string> anexos, lista;
  };
  std::vector<Janela> janelas;
  acoes->AbrirEmail = [&](const std::string& para, const std::vector<std::string>& anexos) {
    Janela j{para, anexos, {}};
    for (const auto& a : anexos) {
      std::string saida;
      EXPECT_EQ(dunel::test::RunCommand("unzip -Z1 " + dunel::test::ShellQuote(a), &saida), 0) << saida;
      std::istringstream s(saida);
      for (std::string l; std::getline(s, l);)
        if (!l.empty()) j.lista.push_back(l);
      std::string l;
      EXPECT_EQ(dunel::test::RunCommand("unzip -l " + dunel::test::ShellQuote(a), &l), 0) << l;
    }
    janelas.push_back(j);
  };
  acoes->btnEmailClick({1, 2, 3});
  ASSERT_EQ(janelas.size(), 1u);
  EXPECT_EQ(janelas[0].para, "tomador@example.com.br");
  ASSERT_EQ(janelas[0].anexos.size(), 1u);
  EXPECT_EQ(pu::ExtractFileName(janelas[0].anexos[0]), chaves[3] + ".zip");
  // Made fresh in a folder of its own, not the program's.
  EXPECT_EQ(janelas[0].anexos[0].find(dm->ProgramFolder()), std::string::npos);
  std::vector<std::string> esperado;
  for (int cod : {1, 2, 3}) esperado.insert(esperado.end(), {chaves[cod] + "-cte.xml", chaves[cod] + "-cte.pdf"});
  EXPECT_EQ(janelas[0].lista, esperado);
  EXPECT_FALSE(fs::exists(janelas[0].anexos[0]));

  // Two takers: one window each, each with its own documents.
  janelas.clear();
  acoes->btnEmailClick({1, 4, 2});
  ASSERT_EQ(janelas.size(), 2u);
  EXPECT_EQ(janelas[0].para, "tomador@example.com.br");
  EXPECT_EQ(janelas[0].lista.size(), 4u);
  EXPECT_EQ(janelas[1].para, "outro@example.com.br");
  EXPECT_EQ(janelas[1].lista, (std::vector<std::string>{chaves[4] + "-cte.xml", chaves[4] + "-cte.pdf"}));

  // Every selected row is checked, not only the first.
  Exec("update CTE set PROTOCOLO = null where COD = 3");
  janelas.clear();
  ai.registros.clear();
  acoes->btnEmailClick({1, 3});
  EXPECT_TRUE(janelas.empty());
  EXPECT_EQ(Ultima(), "INFO|Emissao de CTe|Cte Sem Protocolo|");
}

TEST_F(Acoes, DownloadXmlSoGravaOAutorizado) {
  Iniciar();
  Autorizar();
  const std::string xml = Arquivo();
  const std::string original = Ler(xml);
  ASSERT_FALSE(original.empty());
  fs::remove(xml);
  Responder(kConsulta, Envelope("cteConsultaCTResult",
                                RetConsSit(100, "Autorizado o uso do CT-e",
                                           ProtCTe("4.00", chave, 100, "Autorizado o uso do CT-e", digest))));
  // The row changed after the authorisation: the rebuild is another document.
  Exec("update CTE set OBS = 'OUTRA OBSERVACAO' where COD = 1");
  acoes->btnDownloadClick(1);
  EXPECT_FALSE(fs::exists(xml));
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.back().tipo, "INFO2");
  EXPECT_NE(ai.registros.back().texto.find("não é o autorizado"), std::string::npos) << Ultima();

  // The row as it was authorised: the same document, saved with its protocol.
  Exec("update CTE set OBS = 'ENTREGAR; NO DOCA 3' where COD = 1");
  ai.registros.clear();
  acoes->btnDownloadClick(1);
  ASSERT_TRUE(fs::exists(xml)) << Ultima();
  EXPECT_EQ(Ultima(), "CAIXA|Emissor de CTe|135260000012345|");
  const std::string refeito = Ler(xml);
  std::string saida;
  EXPECT_TRUE(ValidarXSD(refeito, "procCTe_v4.00.xsd", saida)) << saida;
  EXPECT_TRUE(VerificarAssinatura(refeito, "infCte", saida)) << saida;
  EXPECT_NE(refeito.find("<digVal>" + digest + "</digVal>"), std::string::npos);

  // With the file there, nothing is asked of the authority.
  const size_t pedidos = fake->Requests().size();
  acoes->btnDownloadClick(1);
  EXPECT_EQ(Ultima(), "INFO|Emissor de CTe|Já existe um XML na pasta para o CT-e selecionado!|");
  EXPECT_EQ(fake->Requests().size(), pedidos);
}

TEST_F(Acoes, CopiaChaveEEscolheATelaDaCarta) {
  Iniciar();
  Exec("update CTE set ENVIO_CHAVE = '" + cte_test::Chave(57, 1) + "' where COD = 1");
  std::string copiado;
  acoes->CopiarTexto = [&](const std::string& t) { copiado = t; };
  acoes->c1Click(1);
  EXPECT_EQ(copiado, cte_test::Chave(57, 1));
  EXPECT_EQ(Ultima(), "INFO|Emissor de CTe|A chave do CT-e foi copiada!|");

  std::vector<std::string> abertas;
  acoes->AbrirCartaCorrecao = [&](int32_t cod) { abertas.push_back("nova " + std::to_string(cod)); };
  acoes->EditarCartaAntiga = [&](int32_t cod, int32_t emp) {
    abertas.push_back("antiga " + std::to_string(cod) + "/" + std::to_string(emp));
  };
  acoes->btnCartaClick(1);  // no key in the INI file
  dm->GravaIni("zerivuzozav.ini", "ConfiguracaoLocal", "CARTACORRECAONOVO", " N ");
  acoes->btnCartaClick(1);
  dm->GravaIni("zerivuzozav.ini", "ConfiguracaoLocal", "CARTACORRECAONOVO", "S");
  acoes->btnCartaClick(1);
  acoes->btnCartaClick(0);  // a row not yet saved
  EXPECT_EQ(abertas, (std::vector<std::string>{"nova 1", "antiga 1/1", "nova 1"}));
}

/*
 * Holds the texts, titles and dialog types of the program's messages in one table and builds the
 * final strings from them. A caller names a message by its id, Catalogo finds the entry, and
 * Formata puts the arguments in place of its %s marks. Two helpers prepare secondary texts: where
 * a file was looked for, and why an event failed. The table is constant and the functions keep no
 * state between calls, so they can be used in whatever order the caller needs.
 */
#include "shell/dialogos/mensagens.h"

#include <array>
#include <stdexcept>

namespace app {

namespace {

// Title shared by several of the error entries, kept in one place so that they change together.
// Entries with a title of their own write it out in the table, and changing this constant leaves
// those as they are.
constexpr std::string_view kTituloErro = "Erro: Emissor CT-e Halvorin";

// One row of the table. The id travels with its text because lookup compares ids rather than using
// the enum value as an index, so rows can be moved or grouped freely without matching the order of
// the enum.
struct Entrada {
  Mensagem id;
  // Holds views onto string literals, which live as long as the program. A row built from a
  // temporary string would be left pointing at freed memory.
  TextoMensagem texto;
};

// The array's size is deduced from its rows, so a new message needs no count updated, but each row
// must name Entrada for the deduction to work. A new value of Mensagem needs a row here, since the
// compiler does not notice a missing one and Catalogo throws when it is asked for. If an id were
// repeated, the first row would win. The type in a row decides more than the look: Mostra returns
// the user's answer for Pergunta and CaixaPergunta, and true for the others, so turning a question
// into a notice makes its callers go ahead as if confirmed.
constexpr std::array kCatalogo{
    Entrada{Mensagem::VersaoNaoEncontrada,
            {"Arquivo versaoCTE.txt não encontrado!\rFavor reinstalar o sistema.", "CTE - Versão não encontrada",
             TipoMensagem::Erro}},
    Entrada{Mensagem::VersaoDifere,
            {"Versão do CTE difere da versão do SERVIDOR!\rVersão do CTE: %s\rVersão do Servidor: %s", "CTE - Versão",
             TipoMensagem::Erro}},
    Entrada{Mensagem::ErroVerificarVersao,
            {"Erro ao verificar a versão do banco de dados.", "CTE - Versão", TipoMensagem::Erro}},
    Entrada{Mensagem::UsuarioNaoCadastrado, {"Usuário não Cadastrado", kTituloAplicacao, TipoMensagem::Info}},
    Entrada{Mensagem::SenhaInvalida, {"Senha Inválida", kTituloAplicacao, TipoMensagem::Info}},
    Entrada{Mensagem::ErroSelecionarUsuario, {"Erro ao Selecionar o Usuário", kTituloErro, TipoMensagem::Erro}},
    Entrada{Mensagem::ErroBuscarEmpresa, {"Erro ao buscar empresa!", "Erro: ", TipoMensagem::Erro}},
    Entrada{Mensagem::ErroBuscarParametros, {"Erro ao Buscar Parametros", kTituloErro, TipoMensagem::Erro}},
    Entrada{Mensagem::SenhaAdministradorInvalida, {"Senha inválida!", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::ModuloNaoHabilitado,
            {"Módulo não habilitado\rPara habilitá-lo, informe o número do próximo %s em Configurações da empresa, "
             "na página \"Passo 2/3 - Dados do Certificado\".",
             kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::JanelasAbertasTroca,
            {"A empresa não foi trocada: feche as janelas abertas e tente novamente.", kTituloAplicacao,
             TipoMensagem::Info}},
    Entrada{Mensagem::BackupSeguranca,
            {"Deseja efetuar o backup de segurança agora?", "Backup de Segurança", TipoMensagem::CaixaPergunta}},
    Entrada{Mensagem::ErroAbrirAtualizador,
            {"Não foi possível iniciar o programa de atualização.", kTituloErro, TipoMensagem::Erro}},
    Entrada{Mensagem::SemPermissao,
            {"Você não tem permissão para esta função", "Murvalta - Permissões", TipoMensagem::Info}},
    Entrada{Mensagem::ConfirmaExclusao,
            {"Tem certeza que deseja excluir este registro?", "Murvalta", TipoMensagem::Pergunta}},
    Entrada{Mensagem::RegistroEmEdicao,
            {"Registro está sendo editado e será cancelado.", "Murvalta", TipoMensagem::Pergunta}},
    Entrada{Mensagem::ErroBuscarUltimoCodigo,
            {"Erro ao Buscar ultimo código", "Murvalta - Erros", TipoMensagem::Erro}},
    Entrada{Mensagem::ErroGravarRegistro, {"%s", "Murvalta - Erros", TipoMensagem::Erro}},
    Entrada{Mensagem::BaseRecusou,
            {"A base de dados recusou a operação; o que está na janela continua nela. O motivo dado pela base está "
             "em \"Leia mais\".",
             "Murvalta - Erros", TipoMensagem::Erro}},
    Entrada{Mensagem::GravadoAposQueda,
            {"A conexão com o servidor da base de dados caiu enquanto a gravação era confirmada. A base de dados "
             "foi lida outra vez numa nova conexão: o registro está gravado, como a janela mostra.",
             "Murvalta", TipoMensagem::Info}},
    Entrada{Mensagem::ExcluidoAposQueda,
            {"A conexão com o servidor da base de dados caiu enquanto a exclusão era confirmada. A base de dados "
             "foi lida outra vez numa nova conexão: o registro está excluído.",
             "Murvalta", TipoMensagem::Info}},
    Entrada{Mensagem::SemPermissaoGrupo,
            {"Você não tem permissão para esta função", "Halvorin - Permissões", TipoMensagem::Info}},
    Entrada{Mensagem::ConfirmaExclusaoGrupo,
            {"Tem certeza que deseja excluir este registro?", "Halvorin", TipoMensagem::Pergunta}},
    Entrada{Mensagem::DigiteGrupo, {"Digite o Grupo", "Halvorin", TipoMensagem::Caixa}},
    Entrada{Mensagem::GrupoNaoCadastrado, {"Grupo não cadastrado!", "Atenção", TipoMensagem::Info}},
    Entrada{Mensagem::EmpresaNaoCadastrada, {"Empresa não cadastrada!", "Atenção", TipoMensagem::Info}},
    Entrada{Mensagem::UsuarioJaVinculado,
            {"Usuário já está vinculado a esta empresa.", "Atenção", TipoMensagem::Info}},
    Entrada{Mensagem::ErroGravarEmpresa, {"Erro ao Gravar Empresa", "Inclusão de Empresa", TipoMensagem::Erro}},
    Entrada{Mensagem::ConfirmaExclusaoVinculo,
            {"Tem certeza que deseja excluir este registro?", "Exclusão", TipoMensagem::Pergunta}},
    Entrada{Mensagem::CarregarConfiguracaoPadrao,
            {"Carregar configuração padrão?", "Configuração de Email", TipoMensagem::Pergunta}},
    Entrada{Mensagem::EmailRetornoInvalido, {"Email de retorno inválido", "Murvalta", TipoMensagem::Caixa}},
    Entrada{Mensagem::DigiteSenhaUsuario, {"Digite a senha do usuário", "Murvalta", TipoMensagem::Caixa}},
    Entrada{Mensagem::InformeGrupoUsuario,
            {"Informe o grupo do usuário: escolha um grupo cadastrado.", "Murvalta", TipoMensagem::Caixa}},
    Entrada{Mensagem::TextoLongo, {"%s aceita no máximo %s caracteres.", kTituloAplicacao, TipoMensagem::Info}},
    Entrada{Mensagem::CodigoNaoCadastrado, {"%s não cadastrado!", "Atenção", TipoMensagem::Info}},
    Entrada{Mensagem::ViagemOrigemVazia, {"Favor preencher campo Origem!", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::ViagemDestinoVazio, {"Favor preencher campo Destino!", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::ViagemDataSaidaVazia,
            {"Favor preencher campo Data de Saída!", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::ViagemVeiculoVazio, {"Favor preencher campo Veículo!", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::ViagemFuncionarioNaoCadastrado,
            {"Funcionário não cadastrado", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::ViagemMotoristaNaoCadastrado, {"Motorista não cadastrado", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::ViagemVeiculoNaoCadastrado, {"Veículo não cadastrado", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::ViagemKmFinalMenor,
            {"O KM Final (%s) é menor que o KM Inicial (%s).", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::VeiculoEmViagem,
            {"Existe uma viagem em transito para este veículo nesta data. \rVerifique se a viagem está encerrada.",
             "Atenção", TipoMensagem::Info}},
    Entrada{Mensagem::ErroUltimoCodigoViagem, {"Erro ao Buscar ultimo código", "Erros", TipoMensagem::Erro}},
    Entrada{Mensagem::ErroUltimoCodigoLancamento,
            {"Erro ao Buscar ultimo código do lançamento", "Erros", TipoMensagem::Erro}},
    Entrada{Mensagem::NivelContaInvalido,
            {"Permitido somente lançamento de 3º nível!", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::CentroCustoNaoCadastrado,
            {"Centro de custo não cadastrado", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::CentroCustoNaoCadastradoLookup,
            {"Centro de Custo não cadastrado", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::ProdutoNaoCadastrado, {"Produto não cadastrado", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::InformeCentroCusto,
            {"Favor informar um Centro de Custo!", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::QuantidadeCombustivel,
            {"Centro de Custo Combustível!\rÉ necessário informar a quantidade de abastecimento.", kTituloAplicacao,
             TipoMensagem::Caixa}},
    Entrada{Mensagem::ConfirmaExclusaoLancamento,
            {"Tem Certeza Que Deseja Excluir este Registro?", "Controle de Viagem", TipoMensagem::Pergunta}},
    Entrada{Mensagem::DigiteNomeConta, {"Digite o Nome da Conta", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::DigiteNomeProduto, {"Digite o nome do Produto", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::DigiteUnidadeMedida, {"Digite a Unidade de Medida", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::UnidadeNaoCadastrada,
            {"Unidade de medida não cadastrado", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::UnidadeInvalida,
            {"Informe o código de uma unidade de medida cadastrada.", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::ContaJaCadastrada,
            {"Conta já cadastrada no plano de contas: %s", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::ErroPlanoContas, {"Erro = %s", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::ModeloNaoEncontrado, {"Arquivo %s não encontrado!", "Relatório", TipoMensagem::Info}},
    Entrada{Mensagem::SemImpressora,
            {"Nenhuma impressora está instalada neste computador.\rDeseja salvar o relatório em PDF?", "Relatório",
             TipoMensagem::Pergunta}},
    Entrada{Mensagem::RelatorioSalvoPDF, {"Relatório salvo em %s", "Relatório", TipoMensagem::Info}},
    Entrada{Mensagem::RemetenteNaoCadastrado, {"Remetente não cadastrado", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::DestinatarioNaoCadastrado,
            {"Destinatário não cadastrado", kTituloAplicacao, TipoMensagem::Caixa}},
    Entrada{Mensagem::BackupXMLArquivoXML,
            {"%s: %s XML de documentos e %s XML de eventos", "Backup XML", TipoMensagem::Info}},
    Entrada{Mensagem::BackupXMLArquivoPDF, {"%s: %s PDF", "Backup XML", TipoMensagem::Info}},
    Entrada{Mensagem::BackupXMLSemDocumentos,
            {"Nenhum XML de documento do mês foi encontrado em %s", "Backup XML", TipoMensagem::Info}},
    Entrada{Mensagem::BackupXMLSemEventos,
            {"Nenhum XML de evento de cancelamento do mês foi encontrado em %s", "Backup XML", TipoMensagem::Info}},
    Entrada{Mensagem::BackupXMLSemPDF,
            {"Nenhum PDF do mês foi encontrado em %s", "Backup XML", TipoMensagem::Info}},
    Entrada{Mensagem::ArquivoProcuradoEm,
            {"Procurado em: %s\rSe o documento foi enviado por outra estação, o arquivo pode estar somente na pasta "
             "dela: com várias estações no mesmo servidor, a \"Local Base\" da empresa deve ser uma pasta "
             "compartilhada por todas.",
             "Emissao de CTe", TipoMensagem::Info2}},
    Entrada{Mensagem::CTeComChaveSemStatus,
            {"CT-e Já tem chave mas está sem o status de emitido, deseja Corrigir?", "Emissor de CTe",
             TipoMensagem::Pergunta}},
    Entrada{Mensagem::CTeJaCancelado, {"CT-e já cancelado", "Emissao de CTe", TipoMensagem::Info}},
    Entrada{Mensagem::CancelamentoRegistrado,
            {"Cancelamento do CT-e registrado pela SEFAZ.\r%s\rProtocolo: %s", "Emissao de CTe", TipoMensagem::Info}},
    Entrada{Mensagem::MDFeNenhumNaLista,
            {"Nenhum MDFe selecionado na lista para %s.", "Emissao de MDFe", TipoMensagem::Info}},
    Entrada{Mensagem::MDFeCTeEmTransito,
            {"CTe já incluído em MDFe em trânsito:\r%s\rEncerre ou cancele esse MDFe antes de incluir o CTe em "
             "outro.",
             "Emissao de MDFe", TipoMensagem::Info}},
    Entrada{Mensagem::MDFeDocumentosFora,
            {"O MDFe de %s não leva estes documentos, que ficarão fora dele:\r%s\rDeseja continuar com essa "
             "emissão de MDFe?",
             "MDFe", TipoMensagem::Pergunta}},
    Entrada{Mensagem::MDFeQuantidadeSemCTe,
            {"A quantidade proposta soma, de cada CTe, %s; estes CTe não trazem uma única medida assim e ficaram "
             "fora da soma:\r%s\rDigite em \"Quantidade\" o total da carga do MDFe.",
             "Emissao de MDFe", TipoMensagem::Info}},
    Entrada{Mensagem::CTeMudouEmOutraEstacao,
            {"Este CT-e foi %s em outra estação depois de aberto aqui: as alterações não foram gravadas e ele é "
             "mostrado como está agora.",
             "Emissão de CTe", TipoMensagem::Info}},
    Entrada{Mensagem::ErroInesperado,
            {"A operação não pôde ser concluída. A janela continua aberta com o que foi digitado.", kTituloErro,
             TipoMensagem::Erro}},
    Entrada{Mensagem::BaseInacessivel,
            {"%s\rO programa continua aberto: repita a operação quando a base de dados responder.", kTituloErro,
             TipoMensagem::Erro}},
};

}  // namespace

// Searches row by row, which is enough for a table this small and read when a message is shown.
// The reference points into the constant table, so it stays valid for the whole run and the caller
// may keep it.
const TextoMensagem& Catalogo(Mensagem m) {
  for (const Entrada& e : kCatalogo)
    if (e.id == m) return e.texto;
  // A missing row is a programming mistake, so it stops here with an exception instead of showing
  // an empty dialog. Mostra does not catch it, and it reaches whoever asked for the message.
  throw std::logic_error("mensagem fora do catálogo");
}

// The ids come in the order of the table, not of the enum. An enum value that has no row is absent
// from the result, so comparing this list with the enum is a way to find one.
std::vector<Mensagem> TodasAsMensagens() {
  std::vector<Mensagem> r;
  for (const Entrada& e : kCatalogo) r.push_back(e.id);
  return r;
}

std::string DetalheArquivoNaoEncontrado(const std::string& arquivo) {
  // An empty path gives empty details, and AparenciaPara then leaves out the button that opens
  // them. Without this test the text would announce a search place and name none.
  if (arquivo.empty()) return {};
  // Just the text of the entry is used; its title and type do not matter here, because the result
  // is a string for another message to carry.
  return Formata(Catalogo(Mensagem::ArquivoProcuradoEm).texto, {arquivo});
}

// Chooses between two sources for the reason. A positive cStat means that there is a status to
// report, and it goes in front of motivo: 100 and "abc" give "100: abc", with falha ignored. Zero
// or a negative number falls back to falha, and motivo is then ignored.
std::string FalhaDoEvento(int cStat, const std::string& motivo, const std::string& falha) {
  if (cStat > 0) return std::to_string(cStat) + ": " + motivo;
  // Keeps the first line alone: "Sem resposta\r\nDetalhe" becomes "Sem resposta". With no line
  // break the search gives npos and substr takes the whole text. An empty falha, or one that
  // starts with a line break, gives an empty string.
  return falha.substr(0, falha.find_first_of("\r\n"));
}

// Builds the result in a single pass over the template, appending to a new string. Inserted
// arguments are not scanned again, so a file name or an engine message that happens to contain %s
// comes out unchanged and does not consume the next argument. This is not printf: %s is the one
// mark it knows, and numbers must arrive already converted to text.
std::string Formata(std::string_view texto, const std::vector<std::string>& args) {
  std::string r;
  size_t next = 0;
  for (size_t i = 0; i < texto.size(); ++i) {
    // The bound is tested before looking at the next character, so a percent sign at the very end
    // is copied as it is. A percent sign followed by something other than s is copied too: "50% de
    // %s" with "A" gives "50% de A".
    if (texto[i] == '%' && i + 1 < texto.size() && texto[i + 1] == 's') {
      // A mark without an argument leaves nothing in its place, and surplus arguments are ignored,
      // so a wrong count shows as a gap in the text and not as an error. "%s: %s PDF" with one
      // argument "A" gives "A:", two spaces and "PDF".
      if (next < args.size()) r += args[next];
      ++next;
      // Steps onto the s, and the loop's own increment then moves past it; otherwise the letter
      // would be copied after the argument.
      ++i;
    } else {
      // Copies byte by byte, which keeps accented letters whole: in UTF-8 the bytes of a
      // multi-byte character are never equal to a percent sign. The CR line breaks also pass
      // through, and TextoTela converts them when the Qt dialogs show the text.
      r += texto[i];
    }
  }
  return r;
}

}  // namespace app

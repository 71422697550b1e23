#pragma once
// The field-by-field XML writer of every document, event and message. It never
// refuses a value: layout breaches become lines of ListaDeAlertas and the XML
// is written as formatted.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/code_tables.h"
#include "dfe/xml/field_value.h"
#include "platform/util/dates/datetime.h"

namespace dfe {

// Alert texts shared with the document writers.
inline constexpr std::string_view kMsgVazio = "Nenhum valor informado";
inline constexpr std::string_view kMsgInvalido = "Conteúdo inválido";
inline constexpr std::string_view kMsgMaior = "Tamanho maior que o máximo permitido";
inline constexpr std::string_view kMsgMenor = "Tamanho menor que o mínimo permitido";
inline constexpr std::string_view kMsgMaximoDecimais = "Numero máximo de casas decimais permitidas ";
inline constexpr std::string_view kMsgMaiorMaximo = "Número de ocorrências maior que o máximo permitido - Máximo ";

// A field asked of the writer with its description, under the groups open
// around it ("<CTe><infCte versao=...><ide>").
struct TCampoDescrito {
  std::string TagNivel, ID, Tag, Descricao;
};

struct TGeradorOpcoes {
  char DecimalChar = '.';
  bool SomenteValidar = false;
  bool IdentarXML = false;
  bool RetirarEspacos = true;
  bool RetirarAcentos = true;
  int NivelIdentacao = 0;
  int TamanhoIdentacao = 3;
  bool SuprimirDecimais = false;
  bool TagVaziaNoFormatoResumido = true;
  std::string FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
  std::string QuebraLinha;
  // The zone of the date-times written; unset, the process setting.
  std::optional<platform::util::TTimeZoneConf> TimeZoneConf;
  platform::util::TTimeZoneConf FusoHorario() const {
    return TimeZoneConf ? *TimeZoneConf : platform::util::GetProcessTimeZone();
  }
};

class TGerador {
public:
  std::string ArquivoFormatoXML;
  std::string ArquivoFormatoTXT;
  std::vector<std::string> LayoutArquivoTXT;
  std::vector<std::string> ListaDeAlertas;
  std::string TagNivel;
  std::string IDNivel;
  TGeradorOpcoes Opcoes;
  std::string Prefixo;
  std::string IgnorarTagNivel;
  std::string IgnorarTagIdentacao;
  // When set, every field asked for, written or not, is noted here: what
  // names the fields of a document the schema refuses.
  std::vector<TCampoDescrito>* Descricoes = nullptr;

  void wGrupo(std::string_view TAG, std::string_view ID = {}, bool Identar = true);
  void wCampo(TpcnTipoCampo Tipo, std::string_view ID, std::string_view TAG, int16_t min, int16_t max,
              int16_t ocorrencias, const TValor& valor, std::string_view Descricao = {}, bool ParseTextoXML = true,
              std::string_view Atributo = {});
  void wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF, bool obrigatorio = true,
                     bool PreencheZeros = true);
  void wCampoCNPJ(std::string_view ID, std::string_view CNPJ, int cPais, bool obrigatorio);
  void wCampoCPF(std::string_view ID, std::string_view CPF, int cPais, bool obrigatorio);
  void wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao, std::string_view Alerta);
  void wTexto(std::string_view Texto);

  void gtNivel(std::string_view ID);
  void gtCampo(std::string_view Tag, std::string_view ConteudoProcessado);
  void gtAjustarRegistros(std::string_view ID);

  // ArquivoFormatoXML or ArquivoFormatoTXT as one line. An XML that declares
  // UTF-8 is kept in UTF-8; any other text goes out in Windows-1252.
  bool SalvarArquivo(const std::string& CaminhoArquivo, TpcnFormatoGravacao FormatoGravacao = TpcnFormatoGravacao::fgXML);

private:
  static bool Corresponde(std::string_view lista, std::string_view texto);
  std::string Identacao() const;
  void wCampoDocumento(std::string_view ID, std::string_view tag, std::string_view numero, int cPais, bool obrigatorio,
                       int16_t tamanho, std::string_view descricao, bool cpf);
};

}  // namespace dfe

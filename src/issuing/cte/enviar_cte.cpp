/*
 * Sends one CT-e row of the current company, or brings the row in line with the authority's
 * answer. btnValidarClick reads the row and picks the path: one already transmitted, or holding a
 * key without that mark, is offered to Corrige, while the others are numbered if needed and handed
 * to EnviarCte. Corrige asks the authority about the key and writes the columns that fit the
 * status returned. Both work on the one dataset of Funcoes_.QCTe(), so btnValidarClick closes it
 * before passing control on.
 */
#include "issuing/cte/enviar_cte.h"


#include <QDate>
#include <QTime>

#include "cte/component.h"
#include "cte/conhecimentos.h"
#include "cte/ws/consulta.h"
#include "cte/ws/servicos.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "data/numeracao.h"
#include "issuing/cte/funcoes_cte.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "shell/dialogos/mensagens.h"

namespace app {

namespace pu = platform::util;
using platform::db::TDataSet;
using platform::db::TQuery;

namespace {

constexpr const char* kTitulo = "Emissor de CTe";

std::string T(const TDataSet& q, const char* campo) { return pu::Trim(q.FieldByName(campo).AsString()); }

}  // namespace

TEnviarCte::TEnviarCte(data::TDM& DM, TdmFuncoesCte& Funcoes) : DM_(DM), Funcoes_(Funcoes) {
  // The lambda holds this, so a copy of the object would still load through the original one.
  CarregaParametros = [this](bool CTEOS) { return DM_.CarregaParametros(CTEOS); };
}

TEnviarCte::TNumeracao TEnviarCte::Numerar(int32_t Cod) {
  // Marca names NUMERO, the same column btnValidarClick tests to tell whether a row already has
  // its number.
  static const data::TDocumentoNumerado kCTe{.Transacao = "UniPegaNumero1",
                                             .Tabela = "CTE",
                                             .Chave = "COD",
                                             .Marca = "NUMERO",
                                             .ColunaSerie = "SERIE",
                                             .ColunaNumero = "NUMERO_INICIAL",
                                             .GuardaUltimo = false,
                                             .ColunaCodigo = {},
                                             .Codigo = {},
                                             .Nome = "CTe",
                                             .NomeEmissao = "Cte"};
  return data::Numera(DM_, kCTe, Cod);
}

void TEnviarCte::btnValidarClick(int32_t Cod) {
  auto& ui = DM_.UI();
  TDataSet& Q = Funcoes_.QCTe();
  // The parameters take effect at Open, so the dataset is closed first; calling this again also
  // fetches what was stored since the last read.
  auto ler = [&] {
    Q.Close();
    Q.ParamByName("cod_emp") = data::iEmp;
    Q.ParamByName("cod") = Cod;
    Q.Open();
  };
  ler();
  if (Q.IsEmpty()) {
    Q.Close();
    return;
  }
  const bool transmitida = T(Q, "ENVIO_STATUS_TRANSMITIDA") == "S";
  const bool chave = !T(Q, "ENVIO_CHAVE").empty();
  // A key without the transmitted mark leaves the outcome of an earlier send open, so the row is
  // not sent again. Answering no leaves it untouched.
  if (!transmitida && chave) {
    Q.Close();
    const TextoMensagem& pergunta = Catalogo(Mensagem::CTeComChaveSemStatus);
    if (ui.Ask(std::string(pergunta.texto), std::string(pergunta.titulo))) Corrige(Cod);
    return;
  }
  if (transmitida) {
    Q.Close();
    if (ui.Ask("CT-e Já Transmitido deseja Corrigir?", kTitulo)) Corrige(Cod);
    return;
  }
  bool numerada = !T(Q, "NUMERO").empty();
  Q.Close();
  // A row that already has a number skips Numerar, so a repeated send keeps the same number.
  // Parada ends quietly here; any other result is judged by what the row holds after the new read.
  if (!numerada && Numerar(Cod) == TNumeracao::Parada) return;
  ler();
  numerada = !Q.IsEmpty() && !T(Q, "NUMERO").empty();
  Q.Close();
  if (!numerada) {
    ui.Inform("Houve um erro ao gerar a numeraçao!\r\nFavor clicar em enviar novamente", "Geraçao de Numeração",
              data::TDialogKind::Erro);
    return;
  }
  Funcoes_.EnviarCte(Cod);
}

void TEnviarCte::Corrige(int32_t Cod) {
  // An empty hook skips the loading and the repair goes on; only a hook that returns false ends
  // it, before the row is opened.
  if (CarregaParametros && !CarregaParametros(false)) return;
  auto& ui = DM_.UI();
  TDataSet& Q = Funcoes_.QCTe();
  Q.Close();
  Q.ParamByName("cod_emp") = data::iEmp;
  Q.ParamByName("cod") = Cod;
  Q.Open();
  if (Q.IsEmpty()) {
    Q.Close();
    return;
  }
  auto& comp = DM_.CTe();
  const std::string arquivo = Funcoes_.ArquivoXml(Q);
  // Emptied first so that Items(0), saved again further down, is this row's document and not one
  // left from earlier work.
  comp.Conhecimentos().Clear();
  // The saved document, when there is one, takes the authority's protocol.
  const bool temArquivo = pu::FileExists(arquivo) && comp.Conhecimentos().LoadFromFile(arquivo);
  auto& consulta = comp.WebServices().Consulta();
  // Nothing has been written to the row at this point, so a failed consultation only has to close
  // the dataset before the caller gets the exception.
  try {
    consulta.SetCTeChave(T(Q, "ENVIO_CHAVE"));
    services::RodaRede(Funcoes_.Transmitir, "Consultando CT-e...", [&] { consulta.Executar(); });
  } catch (...) {
    Q.Close();
    throw;
  }
  const int cStat = consulta.cStat;
  const std::string motivo = consulta.XMotivo;
  // The answer is written on the row as it now is: another workstation may
  // have stored the same answer of its own send meanwhile.
  if (cStat == 101) {
    ui.Inform("CT-e consta como cancelada!\r" + motivo, kTitulo, data::TDialogKind::Info);
    // A cancelled CT-e is also marked transmitted, so a later "Enviar" leads to the repair
    // question and not to a new send.
    Funcoes_.GravaResposta([&] {
      Q.SetField("ENVIO_STATUS_TRANSMITIDA", "S");
      Q.SetField("ENVIO_STATUS_RECEBIDO", "S");
      Q.SetField("ENVIO_STATUS_CANCELADO", "S");
      Q.SetField("ENVIO_STATUS_EMAIL", nullptr);
      Q.SetField("PROTOCOLO", consulta.Protocolo);
      Q.SetField("JUSTIFICA_CANCEL", "Sem Justificativa");
    });
  } else if (cStat == 217) {
    ui.Inform("CT-e não consta na base de dados da SEFAZ", kTitulo, data::TDialogKind::Info);
    // Clearing both the transmitted mark and the key lets the next "Enviar" go through to the
    // send. NUMERO is not in the list, so that send uses the number the row already has.
    Funcoes_.GravaResposta([&] {
      for (const char* campo : {"ENVIO_STATUS_TRANSMITIDA", "ENVIO_STATUS_RECEBIDO", "ENVIO_STATUS_CANCELADO",
                                "ENVIO_STATUS_EMAIL", "PROTOCOLO", "ENVIO_CHAVE", "JUSTIFICA_CANCEL"})
        Q.SetField(campo, nullptr);
    });
  } else if (cte::cStatConfirmado(cStat)) {
    ui.Inform(std::to_string(cStat) + ": " + motivo, kTitulo, data::TDialogKind::Info);
    Funcoes_.GravaResposta([&] {
      Q.SetField("ENVIO_STATUS_TRANSMITIDA", "S");
      Q.SetField("ENVIO_STATUS_RECEBIDO", "S");
      Q.SetField("ENVIO_STATUS_CANCELADO", nullptr);
      Q.SetField("ENVIO_STATUS_EMAIL", nullptr);
      Q.SetField("JUSTIFICA_CANCEL", nullptr);
      Q.SetField("PROTOCOLO", consulta.Protocolo);
      // Date and hour change only when a document was loaded and can be saved again below: the
      // file is looked for by the row's date, so a new date alone would point to a place where
      // nothing was written.
      if (temArquivo && !consulta.DhRecbto.IsZero()) {
        const pu::TDateTime r = consulta.DhRecbto;
        const auto p = pu::DecodeDateTime(r);
        Q.SetField("ENVIO_DATA", QDate(p.Year, p.Month, p.Day));
        Q.SetField("ENVIO_HORA", QTime(p.Hour, p.Minute, p.Second));
      }
    });
    if (temArquivo) {
      // The document with its protocol, where the later actions look for it
      // under the new date; the earlier file stays where it was.
      const std::string novo = Funcoes_.ArquivoXml(Q);
      // Items(0) is there because temArquivo requires a successful load.
      auto& c = comp.Conhecimentos().Items(0);
      c.GravarXML(pu::ExtractFileName(novo), pu::ExtractFilePath(novo));
    }
  } else {
    // Any other status is only shown; the row keeps its values.
    ui.Inform(std::to_string(cStat) + ": " + motivo, kTitulo, data::TDialogKind::Info);
  }
  Q.Close();
}

}  // namespace app

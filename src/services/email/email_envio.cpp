/*
 * Fills the sending window and sends what the user left in it. Abrir loads the fields once; Enviar
 * reads the company's settings again to choose the road, but takes the recipient, subject, text
 * and attachments from the fields. The SMTP road uses all of these, while the outside sender gets
 * only the recipient and the files, its subject and text being fixed in TextoJob.
 */
#include "services/email/email_envio.h"

#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace services {

TSendEmailLogic::TSendEmailLogic(data::TDM& dm, app::IAskInform& ui, TConfigServicos cfg, TAbreDownload abre)
    : dm_(dm), ui_(ui), cfg_(std::move(cfg)), abreDownload_(std::move(abre)) {}

void TSendEmailLogic::Abrir(const std::string& EmailDest, const std::vector<std::string>& ArquivosEnv) {
  data::TConfigEmail c = dm_.ConfigurarEmail();
  edtPara = platform::util::LowerCase(EmailDest);
  edtAssunto = c.assunto;
  edtMen = c.mensagem;
  cxFiles = ArquivosEnv;
}

// Only the bare file name is searched for a dot, so one in a folder name is not taken for an
// extension. With enviaPDF off, "Nota.PDF" yields ".pdf" and is left out; a name without a dot is
// kept.
std::vector<std::string> TSendEmailLogic::AnexosSMTP() const {
  std::vector<std::string> r;
  for (const auto& f : cxFiles) {
    std::string nome = platform::util::ExtractFileName(f);
    size_t ponto = nome.rfind('.');
    std::string ext = ponto == std::string::npos ? std::string() : platform::util::LowerCase(nome.substr(ponto));
    if (!enviaPDF && ext.find("pdf") != std::string::npos) continue;
    r.push_back(f);
  }
  return r;
}

void TSendEmailLogic::Enviar() {
  data::TConfigEmail c;
  try {
    c = dm_.ConfigurarEmail();
  } catch (const std::exception& e) {
    ui_.Inform("Erro ao enviar e-mail", "Erro no envio de e-mail", data::TDialogKind::Erro, e.what());
    return;
  }
  if (!UsaEnvioExterno(cfg_, c.remetente, c.host)) {
    auto& m = dm_.EnviaEmail();
    m.SetSubject(edtAssunto);
    m.SetBody(data::PaginaEmailHTML(edtMen));
    m.AddAddress(edtPara);
    // The component is shared, so attachments of an earlier message must go before this one's are
    // added.
    m.ClearAttachments();
    for (const auto& f : AnexosSMTP()) m.AddAttachmentFile(f);
    m.Send();
    return;
  }
  if (edtPara.empty()) {
    ui_.Inform("Preenchimento do destinatário Obrigatório !", "Email CTe", data::TDialogKind::Info);
    return;
  }
  TArquivosEnvio a(dm_.ProgramFolder());
  // Without a package address there is nothing to download: the refusal below says what is missing.
  if ((!platform::util::DirectoryExists(a.pasta) || !platform::util::FileExists(a.programa)) && abreDownload_ &&
      !platform::util::Trim(cfg_.sendEmailURL).empty())
    abreDownload_(cfg_.sendEmailURL, kMsgBaixarEnvio);
  // Checked again because the download window may have been closed without installing the program.
  if (platform::util::FileExists(a.programa))
    SendEmailExterno(dm_.ProgramFolder(), ui_, edtPara, cxFiles, false, opcoesEnvioExterno);
  else
    ui_.Inform("Arquivo Halvorin_Send_Email.exe não encontrado.", "Email CTe", data::TDialogKind::Info);
}

}  // namespace services

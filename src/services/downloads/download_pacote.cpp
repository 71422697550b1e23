/*
 * Downloads a package on a worker thread, checks its SHA-256 digest and unpacks it into the
 * program folder. Iniciar validates the settings and starts the worker, which sends progress and
 * the end result through Post; Terminou then joins the thread, compares the digest and offers the
 * install, and Install unpacks with DescompactaZip. The worker and the canceller share `cancel_`
 * and `client_`, the pointer being guarded by `clientLock_`. The public fields hold the state of
 * the screen, and Changed follows their updates.
 */
#include "services/downloads/download_pacote.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QMetaObject>
#include <zip.h>

#include "platform/http/http_client.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace services {

namespace fs = std::filesystem;
namespace http = platform::http;

std::string FormataMegabytes(int64_t bytes) {
  char buf[64];
  // Divides by 1024 * 1024, so 1572864 bytes give 1.5 with three decimals.
  std::snprintf(buf, sizeof buf, "%.3f MB", static_cast<double>(bytes) / 1048576.0);
  return buf;
}

namespace {

// Accepts relative entry names and otherwise leaves the reason in `motivo`. A second character ':'
// is taken as a drive letter, and both kinds of slash count as separators whatever the platform.
bool NomeSeguro(const std::string& nome, std::string& motivo) {
  if (nome.empty()) {
    motivo = "entrada sem nome";
    return false;
  }
  if (nome[0] == '/' || nome[0] == '\\' || (nome.size() > 1 && nome[1] == ':')) {
    motivo = "entrada com caminho absoluto: " + nome;
    return false;
  }
  size_t i = 0;
  // Compares whole path segments: "a/../b" is refused at its second segment, while "a..b" is a
  // single segment and passes. The `<=` lets the empty segment after a final slash be visited,
  // which compare allows at the end of the string.
  while (i <= nome.size()) {
    size_t j = nome.find_first_of("/\\", i);
    if (j == std::string::npos) j = nome.size();
    if (nome.compare(i, j - i, "..") == 0 && j - i == 2) {
      motivo = "entrada que sai da pasta (\"..\"): " + nome;
      return false;
    }
    i = j + 1;
  }
  return true;
}

// Owns the libzip handle for the length of a scope; `z` stays null when the archive cannot be
// opened, so callers test it. The archive is only read, hence discard instead of close.
struct TZip {
  zip_t* z = nullptr;
  explicit TZip(const std::string& f) {
    int err = 0;
    z = zip_open(f.c_str(), ZIP_RDONLY, &err);
  }
  ~TZip() {
    if (z) zip_discard(z);
  }
};

std::string Agora() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &tm);
  return buf;
}

}  // namespace

// Lists the entry names in archive order, or stops at the first refused one and sets `recusa`.
// Callers must test `recusa` before using `nomes`, which may be partly filled by then.
TConteudoZip LeConteudoZip(const std::string& zipFile) {
  TConteudoZip c;
  TZip zip(zipFile);
  if (!zip.z) {
    c.recusa = "arquivo zip ilegível: " + zipFile;
    return c;
  }
  zip_int64_t n = zip_get_num_entries(zip.z, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* nm = zip_get_name(zip.z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    // A name that libzip cannot give becomes empty, and NomeSeguro refuses it.
    std::string nome = nm ? nm : "";
    std::string motivo;
    if (!NomeSeguro(nome, motivo)) {
      c.recusa = motivo;
      return c;
    }
    c.nomes.push_back(nome);
  }
  return c;
}

void DescompactaZip(const std::string& zipFile, const std::string& pasta, const std::function<void(int, int)>& progresso) {
  // All names are checked before anything is written, so one bad entry refuses the whole package.
  // A failure later, while extracting, throws and leaves the files already written in place.
  TConteudoZip c = LeConteudoZip(zipFile);
  if (!c.recusa.empty()) throw std::runtime_error("Pacote recusado: " + c.recusa);
  TZip zip(zipFile);
  if (!zip.z) throw std::runtime_error("Pacote recusado: arquivo zip ilegível: " + zipFile);
  const fs::path raiz(platform::util::PathWithDelim(pasta));
  // Folder entries are left out of the total, so the last file reports n equal to total. The names
  // are not empty here, which back() requires.
  int arquivos = 0;
  for (const auto& n : c.nomes)
    if (n.back() != '/' && n.back() != '\\') ++arquivos;
  int feitos = 0;
  for (size_t i = 0; i < c.nomes.size(); ++i) {
    std::string rel = c.nomes[i];
    // Backslashes become slashes so that the path splits into folders on systems where a backslash
    // is an ordinary character.
    for (char& ch : rel)
      if (ch == '\\') ch = '/';
    fs::path destino = raiz / rel;
    if (rel.back() == '/') {
      fs::create_directories(destino);
      continue;
    }
    // An archive may hold files without entries for their folders, so the parent is made here as
    // well.
    fs::create_directories(destino.parent_path());
    // `nomes` has one name per entry in the archive's order, so `i` is also the entry's index.
    zip_file_t* zf = zip_fopen_index(zip.z, i, 0);
    if (!zf) throw std::runtime_error("Falha ao ler " + c.nomes[i] + " do pacote");
    std::ofstream out(destino, std::ios::binary | std::ios::trunc);
    char buf[65536];
    zip_int64_t r;
    while ((r = zip_fread(zf, buf, sizeof buf)) > 0) out.write(buf, r);
    // zip_fread returns 0 at the end and a negative number on error. The entry is closed before
    // that result is tested, so the throw below does not leave it open.
    zip_fclose(zf);
    if (r < 0 || !out) throw std::runtime_error("Falha ao extrair " + c.nomes[i]);
    out.close();
    // The sender program must be runnable once unpacked.
    fs::permissions(destino, fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add);
    ++feitos;
    if (progresso) progresso(feitos, arquivos);
  }
}

TDownloadLogic::TDownloadLogic(std::string programFolder, app::IAskInform& ui)
    : programFolder_(platform::util::PathWithDelim(programFolder)), ui_(ui) {}

// The flag is set before the lock is taken, and the worker publishes its client before it reads
// the flag, so a cancel at that moment is seen by one side or the other. Holding the lock during
// Abort keeps the worker from destroying the client meanwhile.
void TDownloadLogic::Aborta() {
  cancel_ = true;
  std::lock_guard<std::mutex> g(clientLock_);
  if (client_) client_->Abort();
}

TDownloadLogic::~TDownloadLogic() {
  // Aborting first keeps the join from waiting for the whole download.
  Aborta();
  if (worker_.joinable()) worker_.join();
  alive_.reset();  // calls the worker left queued are dropped
}

void TDownloadLogic::Aguarda() {
  while (running_) {
    // `running_` is cleared by Terminou, which may be waiting in this thread's event queue, so
    // events must be processed here or the wait would not end.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

// Passes a call to the main thread: by NoPrincipal if set, else by Qt's event queue, else
// directly. The weak pointer is tested when the call runs, not when it is queued.
void TDownloadLogic::Post(std::function<void()> f) {
  std::weak_ptr<bool> alive = alive_;
  auto g = [alive, f = std::move(f)] {
    if (alive.lock()) f();
  };
  if (NoPrincipal)
    NoPrincipal(g);
  else if (QCoreApplication::instance())
    QMetaObject::invokeMethod(QCoreApplication::instance(), g, Qt::QueuedConnection);
  else
    g();
}

void TDownloadLogic::Iniciar() {
  if (running_) return;
  if (progressMax > 0 && progressPos >= progressMax && bInstall) {
    ui_.Inform("Já instalada extensão", "Aviso !", data::TDialogKind::Info);
    return;
  }
  if (sLinkDownload.empty()) return;
  // Code fetched from outside is taken only over a verified connection and with a known digest.
  if (!platform::util::SameText(sLinkDownload.substr(0, 8), "https://")) {
    ui_.Informa("Endereço de download recusado: somente HTTPS é aceito.\n" + sLinkDownload, caption);
    return;
  }
  if (sSHA256.empty()) {
    ui_.Informa("Download recusado: o resumo SHA-256 do pacote não está configurado.", caption);
    return;
  }
  std::string nome = sLinkDownload.substr(sLinkDownload.rfind('/') + 1);
  nome = platform::util::SafeFileName(nome);
  arquivo_ = programFolder_ + nome;
  bInstall = false;
  bCancela = false;
  cancel_ = false;
  Log("Arquivo(s) a ser baixando : ");
  Log(sMensagemTela);
  Log(" * " + nome);
  // The test is case-sensitive and wants at least one character before ".zip", as Install cuts
  // those four off to name a folder.
  bArqZip = nome.size() > 4 && nome.compare(nome.size() - 4, 4, ".zip") == 0;
  btnInstallVisible = false;
  bIniciadoDownload = true;
  btnCancelarCaption = "Cancelar";
  progressPos = 0;
  progressMax = 0;
  running_ = true;
  Changed();
  // A std::thread that is still joinable cannot be assigned over without ending the program, so an
  // earlier one is joined first.
  if (worker_.joinable()) worker_.join();
  // Link, certificate bundle and path are captured by value, so changes to the fields during the
  // download do not reach the worker.
  worker_ = std::thread([this, url = sLinkDownload, ca = sCABundle, file = arquivo_] {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
      Post([this, file] { Terminou(false, false, "Não foi possível criar " + file); });
      return;
    }
    http::THttpRequest rq;
    rq.URL = url;
    rq.TlsVersion = http::TTlsVersion::TLSv1_2;
    rq.CABundleFile = ca;
    rq.Timeouts = {30000, 30000, 30000};
    // Below zero means that nothing was shown yet, so the first report passes. After one at 0
    // bytes, 65535 is skipped and 65536 is shown.
    int64_t mostrado = -1;
    rq.OnData = [&](std::string_view piece) {
      if (cancel_) return false;
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      return static_cast<bool>(out);
    };
    rq.OnProgress = [&](int64_t recebidos, int64_t total) {
      // A step every 64 KiB is enough for the eye.
      if (mostrado >= 0 && recebidos - mostrado < 65536 && recebidos != total) return;
      mostrado = recebidos;
      // The screen fields are changed inside the posted call, not by the worker directly. While
      // the total is unknown `progressMax` stays 0 and no percentage is worked out; 50 of 200
      // bytes gives 25%.
      Post([this, recebidos, total] {
        if (total > 0) progressMax = total;
        progressPos = recebidos;
        lbMsg = "Baixando ... " + FormataMegabytes(recebidos);
        if (progressMax > 0) caption = "Download em ... " + std::to_string(progressPos * 100 / progressMax) + "%";
        Changed();
      });
    };
    http::THttpClient client;
    {
      std::lock_guard<std::mutex> g(clientLock_);
      client_ = &client;
    }
    // A cancel asked for before the exchange began is seen at its first step.
    if (cancel_) client.Abort();
    http::THttpResponse r = client.Execute(rq);
    {
      // The pointer is withdrawn under the lock before `client` goes out of scope, so Aborta
      // cannot reach a destroyed client.
      std::lock_guard<std::mutex> g(clientLock_);
      client_ = nullptr;
    }
    // Closing writes out what is still buffered, before Terminou reads the file for its digest.
    out.close();
    bool cancelado = cancel_;
    std::string erro;
    if (!r.Ok())
      erro = "Falha no download (" + std::to_string(r.ErrorCode) + "): " + r.ErrorDetail;
    else if (r.StatusCode != 200)
      erro = "Falha no download: o servidor respondeu " + std::to_string(r.StatusCode);
    Post([this, erro, cancelado] { Terminou(erro.empty() && !cancelado, cancelado, erro); });
  });
}

void TDownloadLogic::Terminou(bool ok, bool cancelado, std::string erro) {
  if (worker_.joinable()) worker_.join();
  running_ = false;
  std::error_code ec;
  // A cancel is tested before failure, so an aborted transfer ends without an error dialog.
  if (cancelado) {
    Log("Processo cancelado pelo usuário !");
    fs::remove(arquivo_, ec);
    Changed();
    return;
  }
  if (!ok) {
    fs::remove(arquivo_, ec);
    btnInstallVisible = false;
    Changed();
    ui_.Informa(erro, caption);
    return;
  }
  // The digest is taken from the file read back from disk, so it covers what was saved, not just
  // what was received.
  auto bytes = platform::util::ReadFileBytes(arquivo_);
  std::string hash = bytes ? platform::util::ToHex(platform::util::SHA256(*bytes)) : std::string();
  if (!platform::util::SameText(hash, platform::util::Trim(sSHA256))) {
    fs::remove(arquivo_, ec);
    btnInstallVisible = false;
    std::string m = "Pacote recusado: o resumo SHA-256 do arquivo baixado não confere com o configurado.";
    Log(m);
    Changed();
    ui_.Informa(m, caption);
    return;
  }
  // The install button appears only for a zip; other files end with the download itself.
  btnInstallVisible = bArqZip;
  caption = "Finalizado ...";
  lbMsg = "Download Finalizado ...";
  Log("Download concluido, clique em install para instalar arquivos baixados");
  logVisivel = true;
  Changed();
}

void TDownloadLogic::Install() {
  if (bInstall) {
    ui_.Inform("Já instalada extensão", "Aviso !", data::TDialogKind::Info);
    return;
  }
  if (running_) return;
  if (bArqZip) {
    std::string nome = platform::util::ExtractFileName(arquivo_);
    std::string pasta = programFolder_ + nome.substr(0, nome.size() - 4);
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (platform::util::FileExists(arquivo_)) {
      progressPos = 0;
      lbMsg = "Descompactando...";
      Changed();
      bool fechar = false;
      try {
        // Unpacking runs on the calling thread. Events are processed between files so the progress
        // is painted, but user input is held back so that no button can start something in the
        // middle.
        DescompactaZip(arquivo_, programFolder_, [&](int n, int total) {
          progressMax = total;
          progressPos = n;
          lbMsg = "Extraindo : " + std::to_string(n) + " de " + std::to_string(total) + " arquivos";
          Changed();
          // Set at the last file, so a zip with folders alone is marked installed without closing
          // the window.
          if (n == total) fechar = true;
          if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
      } catch (const std::exception& e) {
        Log(e.what());
        Changed();
        ui_.Informa(e.what(), caption);
        // `bInstall` is still false on this path, so the install can be tried again.
        return;
      }
      bInstall = true;
      if (fechar && OnClose) OnClose();
      return;
    }
  }
  bInstall = true;
}

void TDownloadLogic::Cancelar() {
  // The button has two roles: before a download starts, or once it was cancelled, it closes the
  // window; otherwise the press cancels.
  if (!bIniciadoDownload || bCancela) {
    if (OnClose) OnClose();
    return;
  }
  bCancela = true;
  Aborta();
  btnCancelarCaption = "Fechar";
  // With the worker still running the file is left to Terminou, which removes it after the join,
  // when nothing writes to it any more.
  if (!running_ && platform::util::FileExists(arquivo_)) {
    std::error_code ec;
    fs::remove(arquivo_, ec);
  }
  Log(Agora() + " Arquivo Deletado.");
  Changed();
}

}  // namespace services

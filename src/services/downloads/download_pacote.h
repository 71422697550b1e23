#pragma once
// The logic of the download window TfrmProgressDownload: fetches the file at
// sLinkDownload into the program folder on a worker thread (the window keeps
// answering), shows real progress, can be cancelled, accepts the file only
// over HTTPS and when its SHA-256 equals the setting, and unpacks a zip into
// the program folder, refusing the whole package when an entry's name is
// absolute or climbs out with "..".
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/dialogos/ask_inform.h"

namespace platform::http {
class THttpClient;
}

namespace services {

// "0.000 MB" for a byte count (decimal point).
std::string FormataMegabytes(int64_t bytes);
// Names of the zip entries, or the reason the package is refused.
struct TConteudoZip {
  std::vector<std::string> nomes;
  std::string recusa;  // empty when every entry stays inside the folder
};
TConteudoZip LeConteudoZip(const std::string& zipFile);
// Unpacks into `pasta`; `progresso(n, total)` after each file. Raises with the
// reason on a refused entry or a failure (nothing is written for a refused package).
void DescompactaZip(const std::string& zipFile, const std::string& pasta,
                    const std::function<void(int, int)>& progresso = {});

class TDownloadLogic {
public:
  TDownloadLogic(std::string programFolder, app::IAskInform& ui);
  ~TDownloadLogic();  // stops and awaits a running download

  // Set by the opener.
  std::string sLinkDownload, sMensagemTela, sSHA256, sCABundle;

  // What the window shows.
  std::string caption = "Download Arquivo : ";
  std::string lbMsg = "Iniciando...";
  std::string btnCancelarCaption = "Fechar";
  bool btnInstallVisible = false;
  bool logVisivel = false;
  int64_t progressMax = 0, progressPos = 0;
  std::vector<std::string> mMemoMsg;

  bool bIniciadoDownload = false, bCancela = false, bInstall = false, bArqZip = false;
  bool Baixando() const { return running_; }
  const std::string& Arquivo() const { return arquivo_; }

  // Called on the main thread after every change the window must show.
  std::function<void()> OnChange;
  // The window closes itself (after the last file is extracted, or "Fechar").
  std::function<void()> OnClose;
  // Runs a call of the worker on the main thread (default: the Qt event loop).
  std::function<void(std::function<void()>)> NoPrincipal;

  void Iniciar();
  void Install();
  void Cancelar();
  void LeiaMais() { logVisivel = !logVisivel; Changed(); }
  // Blocks until the worker has ended (tests, closing).
  void Aguarda();

private:
  void Log(const std::string& s) { mMemoMsg.push_back(s); }
  void Changed() {
    if (OnChange) OnChange();
  }
  void Post(std::function<void()> f);
  void Terminou(bool ok, bool cancelado, std::string erro);

  std::string programFolder_;
  app::IAskInform& ui_;
  std::string arquivo_;  // full path in the program folder
  std::atomic<bool> cancel_{false};
  std::mutex clientLock_;
  platform::http::THttpClient* client_ = nullptr;  // the exchange in progress, for a prompt cancel
  void Aborta();
  bool running_ = false;
  std::thread worker_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace services

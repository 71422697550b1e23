#pragma once
// TVAZaSPEDFiscal: the component that writes one EFD ICMS/IPI file. It owns
// one writer per block, gives them the common settings, writes the blocks in
// the layout's order 0, B, C, D, E, G, H, K, 1, 9, keeps the 9900 count table
// and the file's line total, and empties every register tree afterwards.
//
// The file is written under a temporary name beside the final one and renamed
// only when block 9 is complete, so a failed generation never leaves a file
// that looks finished.
#include <functional>
#include <memory>
#include <string>

#include "sped/efd/bloco_0.h"
#include "sped/efd/bloco_1.h"
#include "sped/efd/bloco_9.h"
#include "sped/efd/bloco_b.h"
#include "sped/efd/bloco_c.h"
#include "sped/efd/bloco_d.h"
#include "sped/efd/bloco_e.h"
#include "sped/efd/bloco_g.h"
#include "sped/efd/bloco_h.h"
#include "sped/efd/bloco_k.h"
#include "sped/efd/eventos.h"

namespace sped {

class TEventsBloco_0 {
public:
  explicit TEventsBloco_0(TBloco_0& b)
      : OnBeforeWriteRegistro0000(b.OnBeforeWriteRegistro0000), OnBeforeWriteRegistro0200(b.OnBeforeWriteRegistro0200),
        OnBeforeWriteRegistro0206(b.OnBeforeWriteRegistro0206), OnBeforeWriteRegistro0500(b.OnBeforeWriteRegistro0500),
        OnBeforeWriteRegistro0600(b.OnBeforeWriteRegistro0600), OnBeforeWriteRegistro0990(b.OnBeforeWriteRegistro0990),
        OnWriteRegistro0000(b.OnWriteRegistro0000), OnWriteRegistro0200(b.OnWriteRegistro0200),
        OnWriteRegistro0206(b.OnWriteRegistro0206), OnWriteRegistro0500(b.OnWriteRegistro0500),
        OnWriteRegistro0600(b.OnWriteRegistro0600), OnWriteRegistro0990(b.OnWriteRegistro0990),
        OnAfterWriteRegistro0000(b.OnAfterWriteRegistro0000), OnAfterWriteRegistro0200(b.OnAfterWriteRegistro0200),
        OnAfterWriteRegistro0206(b.OnAfterWriteRegistro0206), OnAfterWriteRegistro0500(b.OnAfterWriteRegistro0500),
        OnAfterWriteRegistro0600(b.OnAfterWriteRegistro0600), OnAfterWriteRegistro0990(b.OnAfterWriteRegistro0990) {}
  TGancho OnBeforeWriteRegistro0000, OnBeforeWriteRegistro0200, OnBeforeWriteRegistro0206, OnBeforeWriteRegistro0500,
      OnBeforeWriteRegistro0600, OnBeforeWriteRegistro0990;
  TGancho OnWriteRegistro0000, OnWriteRegistro0200, OnWriteRegistro0206, OnWriteRegistro0500, OnWriteRegistro0600,
      OnWriteRegistro0990;
  TGancho OnAfterWriteRegistro0000, OnAfterWriteRegistro0200, OnAfterWriteRegistro0206, OnAfterWriteRegistro0500,
      OnAfterWriteRegistro0600, OnAfterWriteRegistro0990;
};

class TEventsBloco_D {
public:
  explicit TEventsBloco_D(TBloco_D& b)
      : OnBeforeWriteRegistroD100(b.OnBeforeWriteRegistroD100), OnBeforeWriteRegistroD110(b.OnBeforeWriteRegistroD110),
        OnBeforeWriteRegistroD510(b.OnBeforeWriteRegistroD510), OnWriteRegistroD100(b.OnWriteRegistroD100),
        OnWriteRegistroD110(b.OnWriteRegistroD110), OnWriteRegistroD510(b.OnWriteRegistroD510),
        OnAfterWriteRegistroD100(b.OnAfterWriteRegistroD100), OnAfterWriteRegistroD110(b.OnAfterWriteRegistroD110),
        OnAfterWriteRegistroD510(b.OnAfterWriteRegistroD510) {}
  TGancho OnBeforeWriteRegistroD100, OnBeforeWriteRegistroD110, OnBeforeWriteRegistroD510;
  TGancho OnWriteRegistroD100, OnWriteRegistroD110, OnWriteRegistroD510;
  TGancho OnAfterWriteRegistroD100, OnAfterWriteRegistroD110, OnAfterWriteRegistroD510;
};

class TEventsBloco_E {
public:
  explicit TEventsBloco_E(TBloco_E& b)
      : OnBeforeWriteRegistroE990(b.OnBeforeWriteRegistroE990), OnWriteRegistroE990(b.OnWriteRegistroE990),
        OnAfterWriteRegistroE990(b.OnAfterWriteRegistroE990) {}
  TGancho OnBeforeWriteRegistroE990, OnWriteRegistroE990, OnAfterWriteRegistroE990;
};

class TVAZaSPEDFiscal {
public:
  TVAZaSPEDFiscal();
  ~TVAZaSPEDFiscal();
  TVAZaSPEDFiscal(const TVAZaSPEDFiscal&) = delete;
  TVAZaSPEDFiscal& operator=(const TVAZaSPEDFiscal&) = delete;

  // ---- settings ----
  const std::string& Path() const { return FPath; }
  void SetPath(const std::string& Value);
  const std::string& Arquivo() const { return FArquivo; }
  void SetArquivo(const std::string& Value);
  int LinhasBuffer() const { return FTXT.LinhasBuffer(); }
  void SetLinhasBuffer(int Value) { FTXT.SetLinhasBuffer(Value); }
  const std::string& Delimitador() const { return FDelimitador; }
  void SetDelimitador(const std::string& Value);
  bool ReplaceDelimitador() const { return FReplaceDelimitador; }
  void SetReplaceDelimitador(bool Value);
  bool TrimString() const { return FTrimString; }
  void SetTrimString(bool Value);
  const std::string& CurMascara() const { return FCurMascara; }
  void SetCurMascara(const std::string& Value);
  const TErrorEvent& OnError() const { return FOnError; }
  void SetOnError(TErrorEvent Value);
  TDateTime DT_INI() const { return FDT_INI; }
  void SetDT_INI(TDateTime Value);
  TDateTime DT_FIN() const { return FDT_FIN; }
  void SetDT_FIN(TDateTime Value);

  // ---- block writers and hook objects ----
  TBloco_0& Bloco_0() { return *FBloco_0; }
  TBloco_1& Bloco_1() { return *FBloco_1; }
  TBloco_B& Bloco_B() { return *FBloco_B; }
  TBloco_C& Bloco_C() { return *FBloco_C; }
  TBloco_D& Bloco_D() { return *FBloco_D; }
  TBloco_E& Bloco_E() { return *FBloco_E; }
  TBloco_G& Bloco_G() { return *FBloco_G; }
  TBloco_H& Bloco_H() { return *FBloco_H; }
  TBloco_K& Bloco_K() { return *FBloco_K; }
  TBloco_9& Bloco_9() { return *FBloco_9; }
  TEventsBloco_0& EventsBloco_0() { return *FEventsBloco_0; }
  TEventsBloco_B& EventsBloco_B() { return FEventsBloco_B; }
  TEventsBloco_C& EventsBloco_C() { return FEventsBloco_C; }
  TChecksBloco_C& ChecksBloco_C() { return FChecksBloco_C; }
  TEventsBloco_D& EventsBloco_D() { return *FEventsBloco_D; }
  TEventsBloco_E& EventsBloco_E() { return *FEventsBloco_E; }
  std::vector<std::string>& Conteudo() { return FTXT.Conteudo(); }

  // ---- generation ----
  // Starts a file: checks the period and the name, deletes an old file of the
  // name, and prepares every block. Does nothing while one is started.
  void IniciaGeracao();
  // Drops the register trees and the part written so far.
  void CancelaGeracao();
  // The whole file in one call; the register trees are emptied afterwards, also on failure.
  void SaveFileTXT();

  void WriteBloco_0();
  void WriteBloco_B();
  void WriteBloco_C(bool FechaBloco);
  void WriteBloco_D();
  void WriteBloco_E();
  void WriteBloco_G();
  void WriteBloco_H();
  void WriteBloco_K();
  void WriteBloco_1();
  void WriteBloco_9();

  // The file being written until block 9 is done.
  std::string ArquivoTemporario() const { return FTXT.NomeArquivo(); }
  std::string ArquivoFinal() const { return FPath + FArquivo; }

private:
  template <class F>
  void ParaCadaBloco(F f);
  void InicializaBloco(TVAZaSPED& bloco);
  void LimpaRegistros();
  void Entrada(const std::string& registro, int quantidade);
  void Contagens(const std::vector<std::pair<std::string, int>>& contagens);
  void GravaBloco(TVAZaSPED& bloco);
  void EscreveBloco(TVAZaSPED& bloco, const std::string& letra, bool noLeiaute, const std::function<TVAZaIndMov()>& abre,
                    const std::function<void()>& conta, const std::function<bool()>& fecha);
  void WriteRegistroC990();

  TVAZaTXTClass FTXT;
  std::string FPath, FArquivo;
  std::string FDelimitador, FCurMascara;
  bool FReplaceDelimitador = false, FTrimString = false;
  TErrorEvent FOnError;
  TDateTime FDT_INI, FDT_FIN;
  bool FInicializado = false;

  std::unique_ptr<TBloco_0> FBloco_0;
  std::unique_ptr<TBloco_1> FBloco_1;
  std::unique_ptr<TBloco_B> FBloco_B;
  std::unique_ptr<TBloco_C> FBloco_C;
  std::unique_ptr<TBloco_D> FBloco_D;
  std::unique_ptr<TBloco_E> FBloco_E;
  std::unique_ptr<TBloco_G> FBloco_G;
  std::unique_ptr<TBloco_H> FBloco_H;
  std::unique_ptr<TBloco_K> FBloco_K;
  std::unique_ptr<TBloco_9> FBloco_9;
  TEventsBloco_B FEventsBloco_B;
  TEventsBloco_C FEventsBloco_C;
  TChecksBloco_C FChecksBloco_C;
  std::unique_ptr<TEventsBloco_0> FEventsBloco_0;
  std::unique_ptr<TEventsBloco_D> FEventsBloco_D;
  std::unique_ptr<TEventsBloco_E> FEventsBloco_E;
};

}  // namespace sped

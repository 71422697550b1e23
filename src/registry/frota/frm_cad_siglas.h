/*
 * Pairs TCadSiglasLogic with the base registration form; the owner base is listed first, so the
 * logic exists before TfrmCadNovo and outlives it.
 */
#pragma once
// TfrmCadSiglas, the address abbreviation registration form.
#include "registry/frm_cad_novo.h"
#include "registry/frota/cad_siglas.h"
#include "registry/internal/dono.h"

namespace registry {

class TfrmCadSiglas : private internal::TDonoLogica<TCadSiglasLogic>, public TfrmCadNovo {
public:
  TfrmCadSiglas(data::TDM& dm, app::IAskInform& ai, QWidget* parent = nullptr);
  TCadSiglasLogic& Siglas() { return *logica_; }
};

}  // namespace registry

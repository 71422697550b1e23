/*
 * Routes a row chosen in a lookup to the code that opened it. The functions here store callbacks
 * in a TDestinos under integer tags, and Entrega later runs the one matching the lookup's tag. For
 * CT-e customers the callback copies COD_CLI into a column of the open dataset. The callbacks keep
 * references to those datasets, which must therefore outlive the bindings.
 */
#include "registry/consulta_tags.h"

namespace registry {

const char* CampoDoTagCliente(TTagConsulta tag) {
  switch (tag) {
    case TTagConsulta::ClienteRemetente: return "COD_REMETENTE";
    case TTagConsulta::ClienteDestinatario: return "COD_DESTINATARIO";
    case TTagConsulta::ClienteExpedidor: return "COD_EXPEDIDOR";
    case TTagConsulta::ClienteRecebedor: return "COD_RECEBEDOR";
    case TTagConsulta::ClienteTomador: return "COD_TOMADOR";
    case TTagConsulta::ClienteLocalEntrega: return "COD_LOCAL_ENTREGA";
    case TTagConsulta::ClienteTomadorCTeOS: return "TOMADOR";
    default: return "";
  }
}

// A tag bound to an empty function also gives false here, although Ligado reports it as bound.
bool TDestinos::Entrega(int tag, const platform::db::TDataSet& escolhida) const {
  auto it = destinos_.find(tag);
  if (it == destinos_.end() || !it->second) return false;
  it->second(escolhida);
  return true;
}

void LigaClientesCTe(TDestinos& d, platform::db::TDataSet& qcte) {
  for (int t = 1; t <= 6; ++t) {
    const auto tag = static_cast<TTagConsulta>(t);
    // The column name is copied into the callback because this local is gone when the choice
    // arrives; tag 2, for example, keeps COD_DESTINATARIO.
    const std::string campo = CampoDoTagCliente(tag);
    d.Liga(tag, [&qcte, campo](const platform::db::TDataSet& c) {
      qcte.SetFieldValue(campo, c.FieldByName("COD_CLI").AsVariant());
    });
  }
}

void LigaClienteCTeOS(TDestinos& d, platform::db::TDataSet& qcteos) {
  d.Liga(TTagConsulta::ClienteTomadorCTeOS, [&qcteos](const platform::db::TDataSet& c) {
    qcteos.SetFieldValue("TOMADOR", c.FieldByName("COD_CLI").AsVariant());
  });
}

void LigaClienteRelatorio(TDestinos& d, TTagConsulta tag,
                          std::function<void(const std::string& codigo, const std::string& nome)> escreve) {
  d.Liga(tag, [escreve](const platform::db::TDataSet& c) {
    escreve(c.FieldByName("COD_CLI").AsString(), c.FieldByName("NOME_CLI").AsString());
  });
}

}  // namespace registry

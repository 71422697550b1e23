#pragma once
// A new installation: when the local settings file or the database file is
// missing, the first start lays zerivuzozav.ini (empty SERVIDOR, CaminhoBanco
// = Dados/DUNEL.FDB), makes the database from the reference database
// BaseNova/BANCO.GDB through the engine's backup and restore, stamps VERSAO as
// the updater does, creates the installation key when there is none, and asks
// for the first administrator (or reads DUNEL_ADMIN_USUARIO and
// DUNEL_ADMIN_SENHA for an unattended set-up). There is no built-in user.
#include <string>

#include "data/user_prompts.h"
#include "platform/db/connection.h"

namespace data {

inline constexpr const char* kTituloInstalacao = "Nova instalação";
// The user name column holds ten characters.
inline constexpr int kMaxNomeUsuario = 10;
inline constexpr const char* kNomeUsuarioLongo = "O nome do usuário aceita no máximo 10 caracteres.";
inline constexpr const char* kCriandoBanco = "Criando o banco de dados...";
inline constexpr const char* kSenhaAdministradorVazia = "A senha do administrador não pode ficar vazia.";
inline constexpr const char* kSenhasDiferentes = "As duas senhas digitadas não conferem. Digite-as novamente.";

// True when it set up a new installation, false when nothing was missing.
// While it makes the database the status window shows kCriandoBanco; it is
// left open on success, for the caller to close once the login is on screen.
// Raises on failure; a failed set-up leaves neither a database nor settings.
bool PreparaNovaInstalacao(const std::string& programFolder, TAskInform& ui);

// Inserts one VERSAO row for each of versao.txt and versaoCTE.txt found in
// `programFolder`, in that order (section Controle: SVN, versao, Release,
// Data_Compilacao as date, one blank, time).
void CarimbaVersao(platform::db::TTransaction& tr, const std::string& programFolder);

// Adds a user of the administrators' group with access to every company.
void CriaAdministrador(platform::db::TTransaction& tr, const std::string& nome, const std::string& senha);

}  // namespace data

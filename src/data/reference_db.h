#pragma once
// The reference database: the schema of resources/database and the rows that
// come with it (functions and the administrators' rights, municipalities,
// countries, CFOP and the sample company "EMPRESA TESTE").
#include <string>

#include "platform/db/connection.h"

namespace data {

// Creates `target` (a new file; an existing one is refused) from the resource
// folder `resources` (the project's resources/). Raises on failure; a failed
// build leaves no file behind.
void BuildReferenceDatabase(const std::string& resources, const platform::db::TConnectionParams& target,
                            bool forcedWrites = true);

// Loads only the schema (no rows) into an empty database.
void LoadSchema(const std::string& resources, platform::db::TDatabase& db);

// Text cut to at most `chars` characters (UTF-8 aware).
std::string CutText(const std::string& text, size_t chars);

}  // namespace data

// The query of the maker's version service: which is the latest version of a
// program, and where to download it.
#pragma once

#include "atualizacao/DTOPrograma.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace atualizacao {

inline constexpr char ServidorAtualizacaoPadrao[] = "http://localhost:8084";

// The service address: section "atualizacao", key "servidor" of the first
// settings file that gives it a value; the default when none does. Never
// written.
std::string LeServidorAtualizacao(const std::vector<std::filesystem::path>& arquivosIni);
// The same from "arquivo.ini" of the given folder alone.
std::string LeServidorAtualizacao(const std::filesystem::path& pastaPrograma);

// GET <servidor>/getversao?projeto=<projeto> with basic authentication.
// Nothing for an empty name, a failure, a status other than 200 or an empty
// body; never raises. A body that cannot be read gives the record as far as
// it was filled.
std::unique_ptr<TPrograma> ConsultarVersao(const std::string& projeto, const std::string& servidor);

// The query, telling why there is no record, for a message that says what
// really happened.
struct TRespostaVersao {
    std::unique_ptr<TPrograma> Programa;
    // Completes "o serviço de atualização (...) ": "respondeu 500", "não
    // respondeu (tempo esgotado sem resposta)"; empty when there is a record
    // or the name was empty.
    std::string Falha;
};
TRespostaVersao ConsultarVersaoDetalhada(const std::string& projeto, const std::string& servidor);

} // namespace atualizacao

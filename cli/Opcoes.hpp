// Parsing the options of the commands that read loads (`ler`, `verificar`,
// `comparar`): each option once, a value after it, positional words counted.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cli {

struct OpcoesLidas {
    std::map<std::string, std::string> Valores; // "--modelo" -> "modFilizola"
    std::set<std::string> Chaves;               // options without a value
    std::vector<std::string> Posicionais;
};

struct RegrasOpcoes {
    std::set<std::string> ComValor;
    std::set<std::string> SemValor;
    std::set<std::string> Obrigatorias;
    std::size_t Posicionais = 0; // exactly this many
};

// The options, or the message of a usage error.
std::optional<OpcoesLidas> LeOpcoesComando(const std::vector<std::string>& args,
                                           const RegrasOpcoes& regras, std::string& erro);

// A regional separator: one character of the basic plane that is no digit,
// no blank and no control character (any of those would make prices unreadable).
std::optional<char16_t> SeparadorDeOpcao(const std::string& texto);

} // namespace cli

/*
 * Parses a command's arguments against its RegrasOpcoes into flags, valued options and
 * positionals, and validates single-character separators. The checks run in this order:
 * repetition, a missing value, unknown dash words, required options, then the positional count.
 * Parsing stops at the first failure and leaves its message in erro.
 */
#include "cli/Opcoes.hpp"

#include "cargabal/Formatacao.hpp"

namespace cli {

std::optional<OpcoesLidas> LeOpcoesComando(const std::vector<std::string>& args,
                                           const RegrasOpcoes& regras, std::string& erro) {
    OpcoesLidas r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only known options are checked for repetition; the same positional word may appear
        // twice.
        const bool repetida = r.Valores.count(a) > 0 || r.Chaves.count(a) > 0;
        if (regras.SemValor.count(a) > 0 || regras.ComValor.count(a) > 0) {
            if (repetida) {
                erro = "A opção " + a + " foi dada mais de uma vez.";
                return std::nullopt;
            }
        }
        if (regras.SemValor.count(a) > 0) {
            r.Chaves.insert(a);
        } else if (regras.ComValor.count(a) > 0) {
            if (i + 1 >= args.size()) {
                erro = "Falta o valor da opção " + a + ".";
                return std::nullopt;
            }
            r.Valores[a] = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            erro = "Opção desconhecida: \"" + a + "\".";
            return std::nullopt;
        } else {
            r.Posicionais.push_back(a);
        }
    }
    for (const std::string& o : regras.Obrigatorias) {
        if (r.Valores.count(o) == 0) {
            erro = "Falta a opção " + o + ".";
            return std::nullopt;
        }
    }
    if (r.Posicionais.size() != regras.Posicionais) {
        // When no positionals are allowed, the count can differ only because some were given, so
        // front() names the first extra one.
        erro = regras.Posicionais == 0
                   ? "Argumento inesperado: \"" + r.Posicionais.front() + "\"."
                   : "Esperadas " + std::to_string(regras.Posicionais) + " pastas; foram dadas " +
                         std::to_string(r.Posicionais.size()) + ".";
        return std::nullopt;
    }
    return r;
}

std::optional<char16_t> SeparadorDeOpcao(const std::string& texto) {
    const std::u16string u = cargabal::Utf16(texto);
    // Rejects empty text and any character that needs two UTF-16 units.
    if (u.size() != 1) {
        return std::nullopt;
    }
    const char16_t c = u[0];
    // Rejects C0 and C1 controls, DEL, U+FFFD, lone surrogates, space and ASCII digits; any other
    // single unit is accepted.
    const bool controle = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool invalido = c == u'\xFFFD' || (c >= 0xD800 && c <= 0xDFFF);
    if (controle || invalido || c == u' ' || (c >= u'0' && c <= u'9')) {
        return std::nullopt;
    }
    return c;
}

} // namespace cli

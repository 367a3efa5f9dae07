#include "cli/ProdutosJson.hpp"

#include "cargabal/Formatacao.hpp"
#include "cargabal/Membros.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

namespace cli {

using cargabal::Currency;
using nlohmann::json;

namespace {

// Where a value stands, for the messages: record number and member path.
struct Local {
    std::size_t Registro;
    std::string Membro;

    [[noreturn]] void Erro(const std::string& problema) const {
        throw EEntradaInvalida("Registro " + std::to_string(Registro) + ", membro \"" +
                               Trecho(Membro) + "\": " + problema);
    }
};

// Where the parser stands while it reads, so that a number it cannot hold
// (1e400) is reported at its record and member like any other bad value.
struct Posicao {
    std::size_t Registros = 0; // elements of the list begun so far
    int Profundidade = 0;
    std::vector<std::string> Chaves; // the key at each object depth

    bool Registra(int nivel, json::parse_event_t evento, const json& valor) {
        using E = json::parse_event_t;
        const bool comeca = evento == E::object_start || evento == E::array_start;
        if (nivel == 1 && (comeca || evento == E::value)) {
            ++Registros;
        }
        if (comeca) {
            Profundidade = nivel + 1;
        } else if (evento == E::object_end || evento == E::array_end) {
            Profundidade = nivel;
        } else if (evento == E::key && nivel >= 2) {
            Chaves.resize(static_cast<std::size_t>(nivel - 1));
            Chaves.back() = valor.get<std::string>();
        }
        return true;
    }

    [[noreturn]] void NumeroGrande() const {
        if (Profundidade < 2) {
            throw EEntradaInvalida("Registro " + std::to_string(Registros + 1) +
                                   ": número fora do intervalo.");
        }
        std::string membro;
        const auto nivel = std::min(Chaves.size(), static_cast<std::size_t>(Profundidade - 1));
        for (std::size_t i = 0; i < nivel; ++i) {
            membro += (i == 0 ? "" : ".") + Chaves[i];
        }
        Local{Registros, membro}.Erro("número fora do intervalo");
    }
};

template <typename Inteiro> Inteiro LeInteiro(const json& v, const Local& onde) {
    if (!v.is_number_integer()) {
        onde.Erro("esperado um número inteiro");
    }
    constexpr auto minimo = std::numeric_limits<Inteiro>::min();
    constexpr auto maximo = std::numeric_limits<Inteiro>::max();
    const bool cabe = v.is_number_unsigned()
                          ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(maximo)
                          : v.get<std::int64_t>() >= minimo && v.get<std::int64_t>() <= maximo;
    if (!cabe) {
        onde.Erro("valor fora do intervalo de " + std::to_string(minimo) + " a " +
                  std::to_string(maximo));
    }
    return static_cast<Inteiro>(v.get<std::int64_t>());
}

Currency LeMoeda(const json& v, const Local& onde) {
    if (v.is_string()) {
        if (auto m = Currency::DeTexto(v.get<std::string>())) {
            return *m;
        }
        onde.Erro("valor monetário inválido \"" + Trecho(v.get<std::string>()) +
                  "\" (use ponto decimal e no máximo quatro casas, como \"39.90\")");
    }
    if (v.is_number()) {
        if (auto m = Currency::DeDouble(v.get<double>())) {
            return *m;
        }
        onde.Erro("valor monetário fora do intervalo");
    }
    onde.Erro("esperado um valor monetário (texto como \"39.90\" ou número)");
}

double LeReal(const json& v, const Local& onde) {
    if (!v.is_number()) {
        onde.Erro("esperado um número");
    }
    // Real values become money in the files; reject what money cannot hold.
    if (!Currency::DeDouble(v.get<double>())) {
        onde.Erro("número fora do intervalo");
    }
    return v.get<double>();
}

bool LeBooleano(const json& v, const Local& onde) {
    if (!v.is_boolean()) {
        onde.Erro("esperado true ou false");
    }
    return v.get<bool>();
}

std::u16string LeTexto(const json& v, const Local& onde) {
    if (!v.is_string()) {
        onde.Erro("esperado um texto");
    }
    return cargabal::Utf16(v.get<std::string>());
}

int LeEnumerador(const json& v, std::span<const char* const> nomes, const Local& onde) {
    if (v.is_string()) {
        const std::string nome = v.get<std::string>();
        for (std::size_t i = 0; i < nomes.size(); ++i) {
            if (nome == nomes[i]) {
                return static_cast<int>(i);
            }
        }
    }
    std::string validos;
    for (const char* n : nomes) {
        validos += validos.empty() ? "" : ", ";
        validos += n;
    }
    onde.Erro("esperado um destes nomes: " + validos);
}

using namespace cargabal;

void AplicaValor(const Membro& m, TZADeCargaBalItem& item, const json& v, const Local& onde) {
    switch (m.Tipo) {
    case TipoMembro::Inteiro16:
        GravaInteiro(m, item, LeInteiro<std::int16_t>(v, onde));
        return;
    case TipoMembro::Inteiro32:
        GravaInteiro(m, item, LeInteiro<std::int32_t>(v, onde));
        return;
    case TipoMembro::Moeda:
        GravaMoeda(m, item, LeMoeda(v, onde));
        return;
    case TipoMembro::Real:
        GravaReal(m, item, LeReal(v, onde));
        return;
    case TipoMembro::Booleano:
        GravaInteiro(m, item, LeBooleano(v, onde) ? 1 : 0);
        return;
    case TipoMembro::Enumeracao:
        GravaInteiro(m, item, LeEnumerador(v, m.Nomes, onde));
        return;
    case TipoMembro::Texto:
        GravaTexto(m, item, LeTexto(v, onde));
        return;
    }
}

bool SubRegistro(std::string_view nome) {
    const auto nomes = NomesSubRegistros();
    return std::find(nomes.begin(), nomes.end(), nome) != nomes.end();
}

// The members of the item (`noItem`) or of one sub-record, from the member
// table; a member path is the sub-record's name, a point and the member's.
void AplicaObjeto(TZADeCargaBalItem& item, bool noItem, const json& objeto, const Local& onde) {
    if (!objeto.is_object()) {
        onde.Erro("esperado um objeto");
    }
    for (const auto& [nome, valor] : objeto.items()) {
        const Local membro{onde.Registro, onde.Membro.empty() ? nome : onde.Membro + "." + nome};
        if (noItem && SubRegistro(nome)) {
            AplicaObjeto(item, false, valor, membro);
            continue;
        }
        const Membro* m =
            nome.find('.') == std::string::npos ? ProcuraMembro(membro.Membro) : nullptr;
        if (m == nullptr) {
            membro.Erro("membro desconhecido");
        }
        AplicaValor(*m, item, valor, membro);
    }
}

} // namespace

std::string Trecho(std::string_view texto) {
    constexpr std::size_t Maximo = 60;
    if (texto.size() <= Maximo) {
        return std::string(texto);
    }
    std::size_t fim = Maximo;
    // Cut before a UTF-8 continuation byte, never inside a character.
    while (fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80) {
        --fim;
    }
    return std::string(texto.substr(0, fim)) + "…";
}

void LeProdutosJson(std::string_view texto, TZADeCargaBalItens& destino) {
    json documento;
    try {
        documento = json::parse(texto.begin(), texto.end());
    } catch (const json::parse_error& e) {
        throw EEntradaInvalida("O arquivo de produtos não é um JSON válido (posição " +
                               std::to_string(e.byte) + ").");
    } catch (const json::out_of_range&) {
        // The only range error the parser raises: a number past double. The
        // file is read again, following record and member, only then: the
        // parser's callback form is much slower on every good file.
        Posicao posicao;
        try {
            [[maybe_unused]] const json relido =
                json::parse(texto.begin(), texto.end(),
                            [&posicao](int nivel, json::parse_event_t evento, json& valor) {
                                return posicao.Registra(nivel, evento, valor);
                            });
        } catch (const json::out_of_range&) {
            posicao.NumeroGrande();
        }
        throw EEntradaInvalida("O arquivo de produtos tem um número fora do intervalo.");
    }
    if (!documento.is_array()) {
        throw EEntradaInvalida("O arquivo de produtos deve conter uma lista (array) de produtos.");
    }
    std::size_t numero = 0;
    for (const json& registro : documento) {
        ++numero;
        if (!registro.is_object()) {
            throw EEntradaInvalida("Registro " + std::to_string(numero) +
                                   ": esperado um objeto com as propriedades do produto.");
        }
        AplicaObjeto(destino.New(), true, registro, Local{numero, ""});
    }
}

std::optional<TZADeCargaBalModelo> ModeloPorNome(std::string_view nome) {
    auto minusculo = [](std::string_view s) {
        std::string r(s);
        for (char& c : r) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return r;
    };
    for (int i = 0; i < QuantidadeModelos; ++i) {
        const auto m = static_cast<TZADeCargaBalModelo>(i);
        if (minusculo(NomeEnumerador(m)) == minusculo(nome)) {
            return m;
        }
    }
    return std::nullopt;
}

} // namespace cli

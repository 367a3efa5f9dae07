// Random product lists in the JSON form of `cargabal gerar`, reaching every
// member of the item and its sub-records through the member table: accented
// texts, characters outside Windows-1252, control characters, texts longer
// than their fields, auxiliary records repeated (some only in other letter
// case), negative and too-wide numbers.
#pragma once

#include "cargabal/Membros.hpp"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace testes {

// Every draw comes from one mt19937_64 seeded in the constructor, so the same seed and the same
// sequence of Lista calls give the same lists. FReservas holds the sub-records already drawn in
// the current list.
class ProdutosAleatorios {
public:
    // `comErros`: now and then one bad value in a list, so that the messages
    // of bad input are compared too.
    explicit ProdutosAleatorios(std::uint64_t semente, bool comErros = true)
        : FSorteio(semente), FComErros(comErros) {}

    // One list of 1 to `maximo` products.
    nlohmann::json Lista(int maximo = 24) {
        // Clearing the reserves first means sub-records repeat only inside one list, never across
        // lists.
        FReservas.clear();
        const int quantidade = Entre(1, maximo);
        nlohmann::json lista = nlohmann::json::array();
        for (int i = 0; i < quantidade; ++i) {
            lista.push_back(Produto());
        }
        // With comErros, about 4 lists in 100 get exactly one damaged product, picked uniformly
        // from index 0 to quantidade - 1.
        if (FComErros && Chance(4)) {
            Estraga(lista[static_cast<std::size_t>(Entre(0, quantidade - 1))]);
        }
        return lista;
    }

private:
    // Both ends are inclusive: Entre(1, 3) returns 1, 2 or 3.
    int Entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(FSorteio); }
    // Chance(0) is never true and Chance(100) always is, since Entre(1, 100) is at least 1 and at
    // most 100.
    bool Chance(int porCento) { return Entre(1, 100) <= porCento; }

    // Code points that show every rule of the text conversion.
    char32_t Caractere() {
        static constexpr char32_t Especiais[] = {
            U'á',      U'é',          U'ç',      U'ã',      U'Õ',     U'Ü',    U'ñ',      U'€',
            U'°',      U'ª',          U'\u00A0', U'\u0081', U'Ω',     U'中',   U'\u200D', U'\uFEFF',
            U'\uFF01', U'\U0001F600', U'\t',     U'\n',     U'\r',    U'\x01', U'\x7F',   U'\u0085',
            U'@',      U'|',          U'*',      U'\u2019', U'\u0152'};
        // Draws 1 to 70 give an ASCII letter. Draws 71 to 80 give a space when even and a digit
        // when odd. Draws 81 to 100 pick one entry of Especiais uniformly.
        const int sorte = Entre(1, 100);
        if (sorte <= 70) {
            return static_cast<char32_t>(Chance(50) ? Entre('A', 'Z') : Entre('a', 'z'));
        }
        if (sorte <= 80) {
            return sorte % 2 == 0 ? U' ' : static_cast<char32_t>(Entre('0', '9'));
        }
        return Especiais[Entre(0, static_cast<int>(std::size(Especiais)) - 1)];
    }

    // Chooses the byte count from the code point: below 0x80 one byte, below 0x800 two, below
    // 0x10000 three, otherwise four. For example, U'é' (0xE9) gives 0xC3 0xA9.
    static void AcrescentaUtf8(std::string& s, char32_t c) {
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (c >> 18));
            s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    std::string Texto() {
        static constexpr int Tamanhos[] = {0, 1, 2, 3, 4, 12, 20, 25, 35, 60, 120, 300, 900};
        // A nominal length is drawn, then a real one between its half and itself, so 25 becomes 12
        // to 25 characters and 1 may become 0. The count is in characters, so multi-byte ones make
        // the string longer in bytes.
        int tamanho = Tamanhos[Entre(0, static_cast<int>(std::size(Tamanhos)) - 1)];
        tamanho = Entre(tamanho / 2, tamanho);
        std::string s;
        for (int i = 0; i < tamanho; ++i) {
            AcrescentaUtf8(s, Caractere());
        }
        return s;
    }

    // The bands are 15% zero, 40% 1–99, 20% 100–999999, 10% down to -99999, 10% uniform over the
    // whole range and 5% one of its ends. The clamp pulls fixed bands into narrow types, e.g.
    // 999999 becomes 32767 for Inteiro16.
    std::int64_t Inteiro(std::int64_t minimo, std::int64_t maximo) {
        const int sorte = Entre(1, 100);
        std::int64_t v = 0;
        if (sorte <= 15) {
            v = 0;
        } else if (sorte <= 55) {
            v = Entre(1, 99);
        } else if (sorte <= 75) {
            v = Entre(100, 999999);
        } else if (sorte <= 85) {
            v = -Entre(1, 99999);
        } else if (sorte <= 95) {
            v = std::uniform_int_distribution<std::int64_t>(minimo, maximo)(FSorteio);
        } else {
            v = Chance(50) ? minimo : maximo;
        }
        return std::clamp(v, minimo, maximo);
    }

    // Money as an exact decimal text, sometimes as a JSON number.
    nlohmann::json Moeda() {
        // dezMilesimos counts ten-thousandths, so 2000000 stands for 200.0000.
        const int sorte = Entre(1, 100);
        std::int64_t dezMilesimos = 0;
        if (sorte <= 60) {
            dezMilesimos = Entre(0, 2000000);
        } else if (sorte <= 75) {
            dezMilesimos = -Entre(1, 2000000);
        } else if (sorte <= 90) {
            dezMilesimos = std::uniform_int_distribution<std::int64_t>(
                -9'000'000'000'000'000'000, 9'000'000'000'000'000'000)(FSorteio);
        } else {
            // Only multiples of 50 are drawn here, e.g. 50 gives 0.0050 and 150 gives 0.0150.
            dezMilesimos = Entre(0, 99) * 50; // halves of cents and of tenths
        }
        // Ten times in 100 the amount drawn above is dropped and a JSON number from -1000.00 to
        // 1000.00 in hundredths is returned instead.
        if (Chance(10)) {
            return static_cast<double>(Entre(-100000, 100000)) / 100.0;
        }
        const bool negativo = dezMilesimos < 0;
        // Negating in unsigned arithmetic gives the magnitude without signed overflow.
        const std::uint64_t m = negativo ? 0 - static_cast<std::uint64_t>(dezMilesimos)
                                         : static_cast<std::uint64_t>(dezMilesimos);
        std::string texto = (negativo ? "-" : "") + std::to_string(m / 10000);
        // The fraction is cut, not rounded, to casas digits after zero padding to four. For
        // example, 1234567 with casas 2 gives "123.45", and 1230005 with casas 4 gives "123.0005".
        // A small negative such as -50 with casas 0 gives "-0".
        const int casas = Entre(0, 4);
        if (casas > 0) {
            std::string fracao = std::to_string(m % 10000);
            fracao.insert(0, 4 - fracao.size(), '0');
            texto += "." + fracao.substr(0, static_cast<std::size_t>(casas));
        }
        return texto;
    }

    // The bands are 50% 0 to 999.99 in hundredths, 15% 0 down to -99.999 in thousandths, 15%
    // multiples of 1/65536 up to 16, 10% uniform within ±9e13, and 10% a tenth plus 0.05, up to
    // 100.05.
    double Real() {
        const int sorte = Entre(1, 100);
        if (sorte <= 50) {
            return Entre(0, 99999) / 100.0;
        }
        if (sorte <= 65) {
            return -Entre(0, 99999) / 1000.0;
        }
        if (sorte <= 80) {
            return Entre(0, 1 << 20) / 65536.0; // exact binary fractions, halves included
        }
        if (sorte <= 90) {
            return std::uniform_real_distribution<double>(-9e13, 9e13)(FSorteio);
        }
        return static_cast<double>(Entre(0, 1000)) / 10.0 + 0.05;
    }

    // Draws one value matching the member's type, with an enumeration taking one of m.Nomes
    // uniformly. The final nullptr is reached only for a Tipo outside the listed cases.
    nlohmann::json Valor(const cargabal::Membro& m) {
        using T = cargabal::TipoMembro;
        switch (m.Tipo) {
        case T::Inteiro16:
            return Inteiro(INT16_MIN, INT16_MAX);
        case T::Inteiro32:
            return Inteiro(INT32_MIN, INT32_MAX);
        case T::Moeda:
            return Moeda();
        case T::Real:
            return Real();
        case T::Booleano:
            return Chance(50);
        case T::Enumeracao:
            return m
                .Nomes[static_cast<std::size_t>(Entre(0, static_cast<int>(m.Nomes.size()) - 1))];
        case T::Texto:
            return Texto();
        }
        return nullptr;
    }

    // The members under `prefixo` ("" for the item's own), each present with
    // the given chance.
    nlohmann::json Objeto(std::string_view prefixo, int chance) {
        nlohmann::json o = nlohmann::json::object();
        for (const cargabal::Membro& m : cargabal::TabelaMembros) {
            // Names split at their first dot: "Setor.Codigo" has part "Setor" and key "Codigo". A
            // name without a dot has an empty part and keeps its whole name as the key, so prefixo
            // "" selects the item's own members.
            const std::size_t ponto = m.Nome.find('.');
            const std::string_view parte =
                ponto == std::string_view::npos ? std::string_view{} : m.Nome.substr(0, ponto);
            if (parte == prefixo && Chance(chance)) {
                o[std::string(m.Nome.substr(ponto == std::string_view::npos ? 0 : ponto + 1))] =
                    Valor(m);
            }
        }
        return o;
    }

    // The texts in other letter case; enumerator names stay as they are.
    static nlohmann::json MudaCaixa(std::string_view prefixo, nlohmann::json o) {
        // o is taken by value, so the stored reserve keeps its original case. Only members whose
        // looked-up type is Texto are changed, and only ASCII letters swap, e.g. "Queijo Ç"
        // becomes "qUEIJO Ç".
        for (auto& [nome, v] : o.items()) {
            const cargabal::Membro* m = cargabal::ProcuraMembro(std::string(prefixo) + "." + nome);
            if (m != nullptr && m->Tipo == cargabal::TipoMembro::Texto) {
                std::string s = v.get<std::string>();
                for (char& c : s) {
                    if (c >= 'a' && c <= 'z') {
                        c = static_cast<char>(c - 'a' + 'A');
                    } else if (c >= 'A' && c <= 'Z') {
                        c = static_cast<char>(c - 'A' + 'a');
                    }
                }
                v = s;
            }
        }
        return o;
    }

    // A sub-record: new, or one already used in this list, as it was or in
    // other letter case, so that repeated auxiliary records occur.
    nlohmann::json SubRegistro(std::string_view nome) {
        // operator[] creates an empty reserve the first time a name is used. When the reserve is
        // not empty, 45% of draws reuse an entry, and 30% of those swap its case. A new sub-record
        // has each member at 80% and is remembered for later products of the same list.
        std::vector<nlohmann::json>& reserva = FReservas[std::string(nome)];
        if (!reserva.empty() && Chance(45)) {
            const auto& usado =
                reserva[static_cast<std::size_t>(Entre(0, static_cast<int>(reserva.size()) - 1))];
            return Chance(30) ? MudaCaixa(nome, usado) : usado;
        }
        nlohmann::json novo = Objeto(nome, 80);
        reserva.push_back(novo);
        return novo;
    }

    // One of ten cases is chosen uniformly, and the default branch takes 9. Each case adds or
    // overwrites a single key. nlohmann's operator[] creates a missing sub-object, such as
    // "Nutricional", as needed.
    void Estraga(nlohmann::json& p) {
        switch (Entre(0, 9)) {
        case 0:
            p["Desconhecido"] = 1;
            break;
        case 1:
            p["Setor.Codigo"] = 1; // a path is not a member name
            break;
        case 2:
            p["Setor"] = 5;
            break;
        case 3:
            p["Nutricional"]["Outro"] = true;
            break;
        case 4:
            p["Validade"] = 40000;
            break;
        case 5:
            p["ValorVenda"] = "1.23456";
            break;
        case 6:
            p["Tipo"] = "tpvpeso";
            break;
        case 7:
            p["Nutricional"]["Sodio429"] = 1e300;
            break;
        case 8:
            p["Teclado"]["Tecla"] = "5";
            break;
        default:
            p["Nutricional"]["QtdeAutomaticaPorcao429"] = 1;
            break;
        }
    }

    // The item's own members are each present at 85%. Then each sub-record name from
    // NomesSubRegistros is present at 85%, going through SubRegistro so repeats occur.
    nlohmann::json Produto() {
        nlohmann::json p = Objeto("", 85);
        for (const std::string_view sub : cargabal::NomesSubRegistros()) {
            if (Chance(85)) {
                p[std::string(sub)] = SubRegistro(sub);
            }
        }
        return p;
    }

    // FSorteio is the only source of randomness. Adding, removing or reordering any draw shifts
    // every later value, so the same seed then yields different lists.
    std::mt19937_64 FSorteio;
    bool FComErros;
    std::map<std::string, std::vector<nlohmann::json>> FReservas;
};

} // namespace testes

// Findings: every value that reaches a load file differently from the record
// it came from, so that nothing reaches the scale silently changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cargabal {

enum class TipoAchado {
    NumeroCortado,    // the file holds other digits than the record
    TextoCortado,     // a text longer than its field
    CaractereTrocado, // a character the code page lacks, written as "?"
    ControleTrocado,  // a control character, written as a blank
    CodigoRepetido,   // two products of one load with the same code
    PrecoNaoPositivo  // a sale price of zero or below: the scale would print it
};
inline constexpr std::size_t kTiposAchado = 6;

// "numero-cortado", "texto-cortado", ... as the report writes them.
std::string_view NomeAchado(TipoAchado tipo);

// Findings that change which product or price reaches the scale; the window
// warns about them and --estrito refuses the load.
constexpr bool Grave(TipoAchado tipo) {
    return tipo == TipoAchado::NumeroCortado || tipo == TipoAchado::CodigoRepetido ||
           tipo == TipoAchado::PrecoNaoPositivo;
}

struct Achado {
    std::int64_t Codigo = 0; // the product's code as in its record
    std::string Arquivo;     // file name, without folder
    std::size_t Linha = 0;   // counting from 1
    std::string Campo;       // member path, e.g. "Tara.Valor"
    std::u16string Valor;    // the record's value as text
    std::u16string Gravado;  // what the file holds
    TipoAchado Tipo = TipoAchado::TextoCortado;

    bool operator==(const Achado&) const = default;
};

struct ContagemAchados {
    std::array<std::size_t, kTiposAchado> PorTipo{};
    std::size_t operator[](TipoAchado t) const { return PorTipo[static_cast<std::size_t>(t)]; }
    std::size_t Graves() const;
    // Anything a user should hear of: more than texts cut to their field,
    // which every catalogue has and every scale expects.
    bool AlemDeTextosCortados() const;
};

ContagemAchados Conta(const std::vector<Achado>& achados);

// "produto 12345678: Codigo 12345678 gravado como 123456 (TXITENS.TXT, linha 3)"
std::string DescreveAchado(const Achado& achado);

// One line: "Carga com diferenças do cadastro: 1 número cortado, 2 caracteres
// trocados". Empty when there is nothing.
std::string ResumoAchados(const ContagemAchados& contagem);

// The grave findings, the first `maximo` described one a line, then a line
// with how many more; empty when none is grave.
std::string ListaGraves(const std::vector<Achado>& achados, std::size_t maximo);

} // namespace cargabal

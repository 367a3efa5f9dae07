// Reading one record of a load line back through its table of fields: each
// field's text becomes the member it came from, and what cannot have been
// written by the walk is a problem naming the column.
#pragma once

#include "cargabal/Layout.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace cargabal {

// How a line was read as a record: where it went wrong, if it did.
struct LeituraRegistro {
    bool Lido = false;
    std::size_t Coluna = 0; // from 1, of the first problem
    std::string Problema;
    int CamposLidos = 0;        // fields read before the problem, to choose between records
    bool TamanhoErrado = false; // a fixed-length record of another length
};

// Where a member of a product was read: a member held by several fields (the
// product code in an item line and in its link lines, cut to different
// widths) must read the same in all of them.
struct CampoLido {
    const Campo* Origem = nullptr;
    std::u16string Texto;
};
using Rastro = std::map<const Membro*, CampoLido>;

// Reads `linha` as `registro` into `item`: members from member fields, the
// computed values that carry members through their Decodifica, constants and
// the line's length checked. Texts lose their trailing (or, right-aligned,
// leading) fill unless `comPreenchimento`. A member already in `rastro`
// keeps the value that fits both fields (the longer one when a field cut it);
// fields that disagree are a problem. Nothing is compared with what the walk
// writes: ConfereRegistro does that. A check reads on past a damaged field
// (`tolerante`), so that a line with one problem still gives its product the
// rest: Lido then tells only that the line has the record's length.
LeituraRegistro LeRegistro(std::u16string_view linha, const Registro& registro,
                           const Contexto& contexto, TZADeCargaBalItem& item, bool comPreenchimento,
                           Rastro& rastro, bool tolerante = false);

// What the walk writes in `campo` for `item` (member fields and constants).
std::u16string TextoDoCampo(const Campo& campo, const TZADeCargaBalItem& item);

// The line that the walk writes for `item`, compared with `linha`: empty when
// equal, otherwise the problem at the first column that differs.
std::optional<LeituraRegistro> ConfereRegistro(std::u16string_view linha, const Registro& registro,
                                               const Contexto& contexto);

// The integer that a numeric field's text holds (fill, "-", digits); empty
// when the text holds anything else. A lone "-" (a negative number cut to one
// character) reads as -1.
std::optional<std::int64_t> InteiroDoTexto(std::u16string_view texto, const Campo& campo);

// Decoders of computed values, for the tables.
namespace decodifica {
// A price text "000000.00" (at least six whole digits, the plan's decimal
// separator, two decimals, "-" in front), never cut: ValorVenda.
int PrecoUrano(std::u16string_view texto, const Campo& campo, const Contexto& contexto,
               TZADeCargaBalItem& item);
// The 9-character URF32 price: the value whose text it is, found by writing
// candidates with the writer's own formatting.
int PrecoURF32(std::u16string_view texto, const Campo& campo, const Contexto& contexto,
               TZADeCargaBalItem& item);
// A hexadecimal sum of at least four digits; no member (checked afterwards).
int Soma(std::u16string_view texto, const Campo& campo, const Contexto& contexto,
         TZADeCargaBalItem& item);
// A numeric field that holds the member named like the field.
int MembroDoNome(std::u16string_view texto, const Campo& campo, const Contexto& contexto,
                 TZADeCargaBalItem& item);
// "TECLADO " and the keyboard code in full: Teclado.Codigo_Teclado.
int NomeTeclado(std::u16string_view texto, const Campo& campo, const Contexto& contexto,
                TZADeCargaBalItem& item);
} // namespace decodifica

} // namespace cargabal

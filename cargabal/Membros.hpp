// Every member of a load record and of its sub-records, by name path
// ("Codigo", "Setor.Codigo"), with its kind and where it lies in an item: the
// one list that the layouts, the product file and the readers share.
#pragma once

#include "cargabal/Registros.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace cargabal {

// The kind of a member, worked out by TipoDe from its C++ type. int16_t gives Inteiro16, int32_t
// gives Inteiro32, Currency gives Moeda, double gives Real and bool gives Booleano. An enumeration
// whose underlying type is int gives Enumeracao, and std::u16string gives Texto. Code that holds
// only a Membro picks the matching Le or Grava function by this value.
enum class TipoMembro : std::uint8_t {
    Inteiro16,
    Inteiro32,
    Moeda,
    Real,
    Booleano,
    Enumeracao, // held as its ordinal; Nomes gives the enumerator names
    Texto,
};

// One row of the member table. Endereco returns void* so that a single struct type can describe
// members of every kind; the caller turns the pointer back into the type that Tipo names.
struct Membro {
    std::string_view Nome;
    TipoMembro Tipo;
    // Address of the member inside an item.
    void* (*Endereco)(TZADeCargaBalItem&);
    // Indexed by the member's ordinal. It is an empty span on every row that passes no name list
    // to Def, including all rows whose kind is not Enumeracao.
    std::span<const char* const> Nomes;
};

// ---- Enumerator names, in ordinal order ----------------------------------

namespace nomes {
// The position in the array is the ordinal, so ordinal 2 reads as "tpvEAN13". Reordering these
// names changes which name each stored ordinal maps to.
inline constexpr std::array<const char*, 4> TipoVenda = {"tpvPeso", "tpvUnidade", "tpvEAN13",
                                                         "tpvEAN13Und"};
// Ordinal 0 is "tpvDias" and ordinal 1 is "tpvMeses".
inline constexpr std::array<const char*, 2> TipoValidade = {"tpvDias", "tpvMeses"};
// Unlike its 429 counterpart, this list has a third entry, "tpUnidades", at ordinal 2.
inline constexpr std::array<const char*, 3> UndPorcao = {"tpGramas", "tpMililitros", "tpUnidades"};
// The 429 members keep their own name lists, each entry with the 429 suffix, so their names never
// clash with those of the older members.
inline constexpr std::array<const char*, 2> UndPorcao429 = {"tpGramas429", "tpMililitros429"};
// Six ordinals, 0 to 5, starting with "tpPara0".
inline constexpr std::array<const char*, 6> PartDecimal = {"tpPara0",  "tpPara14", "tpPara13",
                                                           "tpPara12", "tpPara23", "tpPara34"};
// The same six fractions as PartDecimal, in the same order, so an ordinal names the same fraction
// in both lists.
inline constexpr std::array<const char*, 6> PartDecimal429 = {
    "tpPara0_429", "tpPara14_429", "tpPara13_429", "tpPara12_429", "tpPara23_429", "tpPara34_429"};
// 27 names with ordinals 0 to 26, from "tpColherSopa" to "tpLata".
inline constexpr std::array<const char*, 27> MedCaseira = {
    "tpColherSopa", "tpColherCafe",  "tpColherCha", "tpXicara", "tpDeXicara", "tpUnidade",
    "tpPacote",     "tpFatia",       "tpFatiaFina", "tpPedaco", "tpFolha",    "tpPao",
    "tpBiscoito",   "tpBisnaguinha", "tpDisco",     "tpCopo",   "tpPorcao",   "tpTablete",
    "tpSache",      "tpAlmodega",    "tpBife",      "tpFile",   "tpConcha",   "tpBala",
    "tpPratoFundo", "tpPitada",      "tpLata"};
// 29 names. The first 27 follow MedCaseira's order with the 429 suffix, and "tpXicaraCha429" and
// "tpPratoRaso429" add ordinals 27 and 28.
inline constexpr std::array<const char*, 29> MedCaseira429 = {
    "tpColherSopa429", "tpColherCafe429", "tpColherCha429", "tpXicara429",      "tpDeXicara429",
    "tpUnidade429",    "tpPacote429",     "tpFatia429",     "tpFatiaFina429",   "tpPedaco429",
    "tpFolha429",      "tpPao429",        "tpBiscoito429",  "tpBisnaguinha429", "tpDisco429",
    "tpCopo429",       "tpPorcao429",     "tpTablete429",   "tpSache429",       "tpAlmodega429",
    "tpBife429",       "tpFile429",       "tpConcha429",    "tpBala429",        "tpPratoFundo429",
    "tpPitada429",     "tpLata429",       "tpXicaraCha429", "tpPratoRaso429"};
} // namespace nomes

// ---- How a member is reached --------------------------------------------

namespace membro {

// The part of an item that holds a member: the item itself or a sub-record.
inline TZADeCargaBalItem& Item(TZADeCargaBalItem& i) {
    // Returns the item itself, so that top-level members go through the same Endereco<Parte, M>
    // pattern as members of sub-records.
    return i;
}
inline TZADeCargaBalSetor& Setor(TZADeCargaBalItem& i) {
    // Each of these accessors turns an item into the sub-record that Endereco takes a member's
    // address from.
    return i.Setor();
}
inline TZADeCargaBalNutricional& Nutricional(TZADeCargaBalItem& i) {
    return i.Nutricional();
}
inline TZADeCargaBalTaras& Tara(TZADeCargaBalItem& i) {
    return i.Tara();
}
inline TZADeCargaBalFornecedor& Fornecedor(TZADeCargaBalItem& i) {
    return i.Fornecedor();
}
inline TZADeCargaBalFracionador& Fracionador(TZADeCargaBalItem& i) {
    return i.Fracionador();
}
inline TZADeCargaBalConservacao& Conservacao(TZADeCargaBalItem& i) {
    return i.Conservacao();
}
inline TZADeCargaBalExtra1& Extra1(TZADeCargaBalItem& i) {
    return i.Extra1();
}
inline TZADeCargaBalExtra2& Extra2(TZADeCargaBalItem& i) {
    return i.Extra2();
}
inline TZADeCargaBalInformacaoExtra& InformacaoExtra(TZADeCargaBalItem& i) {
    return i.InformacaoExtra();
}
inline TZadeCargaBalTeclado& Teclado(TZADeCargaBalItem& i) {
    return i.Teclado();
}

// Parte is one of the accessors above and M is a pointer to a data member of the type that
// accessor returns. There is one instantiation per table row. For example, Endereco<Setor,
// &S::Codigo>(i) yields &i.Setor().Codigo.
template <auto Parte, auto M> void* Endereco(TZADeCargaBalItem& i) {
    return &(Parte(i).*M);
}

// The checks compare exact types, so a member of any type not listed here, such as float or
// std::string, fails the final static_assert at compile time instead of getting a wrong kind.
template <typename T> constexpr TipoMembro TipoDe() {
    if constexpr (std::is_same_v<T, std::int16_t>) {
        return TipoMembro::Inteiro16;
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return TipoMembro::Inteiro32;
    } else if constexpr (std::is_same_v<T, Currency>) {
        return TipoMembro::Moeda;
    } else if constexpr (std::is_same_v<T, double>) {
        return TipoMembro::Real;
    } else if constexpr (std::is_same_v<T, bool>) {
        return TipoMembro::Booleano;
    } else if constexpr (std::is_enum_v<T>) {
        // Every enumeration member must have int as its underlying type, which gives all
        // Enumeracao members the same size and representation.
        static_assert(std::is_same_v<std::underlying_type_t<T>, int>);
        return TipoMembro::Enumeracao;
    } else {
        // Reached for every type not matched above. A type other than std::u16string stops
        // compilation here.
        static_assert(std::is_same_v<T, std::u16string>);
        return TipoMembro::Texto;
    }
}

// One row of the member table; the kind follows from the member's type.
template <auto Parte, auto M>
constexpr Membro Def(std::string_view nome, std::span<const char* const> nomes = {}) {
    using T = std::remove_cvref_t<decltype(Parte(std::declval<TZADeCargaBalItem&>()).*M)>;
    // T is the member's type with const and reference removed. It is found by applying Parte to a
    // declval item and then M, in an unevaluated context. The row is built at compile time, and
    // its kind follows from T without being written by hand.
    return {nome, TipoDe<T>(), &Endereco<Parte, M>, nomes};
}

} // namespace membro

// ---- The table ------------------------------------------------------------

namespace detalhe_membros {
using I = TZADeCargaBalItem;
using S = TZADeCargaBalSetor;
using N = TZADeCargaBalNutricional;
using T = TZADeCargaBalTaras;
using Fo = TZADeCargaBalFornecedor;
using Fr = TZADeCargaBalFracionador;
using C = TZADeCargaBalConservacao;
using E1 = TZADeCargaBalExtra1;
using E2 = TZADeCargaBalExtra2;
using IE = TZADeCargaBalInformacaoExtra;
using Te = TZadeCargaBalTeclado;
using membro::Def;
namespace m = membro;

// In the order of the record declarations; sub-records by their property
// names.
inline constexpr auto Tabela = std::to_array<Membro>({
    Def<m::Item, &I::ValorVenda>("ValorVenda"),
    Def<m::Item, &I::ModeloEtiqueta>("ModeloEtiqueta"),
    Def<m::Item, &I::Descricao>("Descricao"),
    Def<m::Item, &I::Codigo>("Codigo"),
    Def<m::Item, &I::Tipo>("Tipo", nomes::TipoVenda),
    Def<m::Item, &I::Validade>("Validade"),
    Def<m::Item, &I::Lote>("Lote"),
    Def<m::Item, &I::TipoValidade>("TipoValidade", nomes::TipoValidade),
    Def<m::Item, &I::CodigoTexto1>("CodigoTexto1"),
    Def<m::Item, &I::CodigoTexto2>("CodigoTexto2"),
    Def<m::Item, &I::CodigoTexto3>("CodigoTexto3"),
    Def<m::Item, &I::CodigoInfoNutr>("CodigoInfoNutr"),
    Def<m::Item, &I::CodigoTara>("CodigoTara"),
    Def<m::Item, &I::CodigoFornecedor>("CodigoFornecedor"),
    Def<m::Item, &I::CodigoFracionador>("CodigoFracionador"),
    Def<m::Item, &I::CodigoConservacao>("CodigoConservacao"),
    Def<m::Item, &I::ImpValidade>("ImpValidade"),
    Def<m::Item, &I::ImpEmbalagem>("ImpEmbalagem"),
    Def<m::Item, &I::EAN13Fornecedor>("EAN13Fornecedor"),
    Def<m::Item, &I::CodigoExtra1>("CodigoExtra1"),
    Def<m::Item, &I::CodigoExtra2>("CodigoExtra2"),

    Def<m::Setor, &S::Codigo>("Setor.Codigo"),
    Def<m::Setor, &S::Descricao>("Setor.Descricao"),

    Def<m::Nutricional, &N::Codigo>("Nutricional.Codigo"),
    Def<m::Nutricional, &N::Descricao>("Nutricional.Descricao"),
    Def<m::Nutricional, &N::Qtd>("Nutricional.Qtd"),
    Def<m::Nutricional, &N::UndPorcao>("Nutricional.UndPorcao", nomes::UndPorcao),
    Def<m::Nutricional, &N::PartInteira>("Nutricional.PartInteira"),
    Def<m::Nutricional, &N::PartDecimal>("Nutricional.PartDecimal", nomes::PartDecimal),
    Def<m::Nutricional, &N::MedCaseira>("Nutricional.MedCaseira", nomes::MedCaseira),
    Def<m::Nutricional, &N::ValorEnergetico>("Nutricional.ValorEnergetico"),
    Def<m::Nutricional, &N::Carboidrato>("Nutricional.Carboidrato"),
    Def<m::Nutricional, &N::Proteina>("Nutricional.Proteina"),
    Def<m::Nutricional, &N::GorduraTotal>("Nutricional.GorduraTotal"),
    Def<m::Nutricional, &N::GorduraSaturada>("Nutricional.GorduraSaturada"),
    Def<m::Nutricional, &N::GorduraTrans>("Nutricional.GorduraTrans"),
    Def<m::Nutricional, &N::Fibra>("Nutricional.Fibra"),
    Def<m::Nutricional, &N::Sodio>("Nutricional.Sodio"),
    Def<m::Nutricional, &N::QtdeAutomaticaPorcao429>("Nutricional.QtdeAutomaticaPorcao429"),
    Def<m::Nutricional, &N::QtdePorcEmb429>("Nutricional.QtdePorcEmb429"),
    Def<m::Nutricional, &N::PartIntMedidaCaseira429>("Nutricional.PartIntMedidaCaseira429"),
    Def<m::Nutricional, &N::QtdePorcao429>("Nutricional.QtdePorcao429"),
    Def<m::Nutricional, &N::MedCaseira429>("Nutricional.MedCaseira429", nomes::MedCaseira429),
    Def<m::Nutricional, &N::FibraAlimentar429>("Nutricional.FibraAlimentar429"),
    Def<m::Nutricional, &N::AcucaresAdicionados429>("Nutricional.AcucaresAdicionados429"),
    Def<m::Nutricional, &N::Lactose429>("Nutricional.Lactose429"),
    Def<m::Nutricional, &N::AltoSodio429>("Nutricional.AltoSodio429"),
    Def<m::Nutricional, &N::ValorEnergetico429>("Nutricional.ValorEnergetico429"),
    Def<m::Nutricional, &N::AcucaresTotais429>("Nutricional.AcucaresTotais429"),
    Def<m::Nutricional, &N::AltoGordura429>("Nutricional.AltoGordura429"),
    Def<m::Nutricional, &N::GordurasTrans429>("Nutricional.GordurasTrans429"),
    Def<m::Nutricional, &N::Carboidrato429>("Nutricional.Carboidrato429"),
    Def<m::Nutricional, &N::Proteinas429>("Nutricional.Proteinas429"),
    Def<m::Nutricional, &N::AltoAcucar429>("Nutricional.AltoAcucar429"),
    Def<m::Nutricional, &N::GordurasTotais429>("Nutricional.GordurasTotais429"),
    Def<m::Nutricional, &N::Sodio429>("Nutricional.Sodio429"),
    Def<m::Nutricional, &N::Galactose429>("Nutricional.Galactose429"),
    Def<m::Nutricional, &N::GordurasSaturadas429>("Nutricional.GordurasSaturadas429"),
    Def<m::Nutricional, &N::UndPorcao429>("Nutricional.UndPorcao429", nomes::UndPorcao429),
    Def<m::Nutricional, &N::PartDecMedidaCaseira429>("Nutricional.PartDecMedidaCaseira429",
                                                     nomes::PartDecimal429),
    Def<m::Nutricional, &N::ImprimeLactoseGalactose>("Nutricional.ImprimeLactoseGalactose"),
    Def<m::Nutricional, &N::ProteinasEstendido429>("Nutricional.ProteinasEstendido429"),
    Def<m::Nutricional, &N::GordurasTotaisEstendido429>("Nutricional.GordurasTotaisEstendido429"),
    Def<m::Nutricional, &N::AcucaresAdicionadosEstendido429>(
        "Nutricional.AcucaresAdicionadosEstendido429"),
    Def<m::Nutricional, &N::AcucaresTotaisEstendido429>("Nutricional.AcucaresTotaisEstendido429"),

    Def<m::Tara, &T::Codigo>("Tara.Codigo"),
    Def<m::Tara, &T::Descricao>("Tara.Descricao"),
    Def<m::Tara, &T::Valor>("Tara.Valor"),
    Def<m::Tara, &T::TipoTara>("Tara.TipoTara"),
    Def<m::Tara, &T::ValorMaximoTara>("Tara.ValorMaximoTara"),

    Def<m::Fornecedor, &Fo::Codigo>("Fornecedor.Codigo"),
    Def<m::Fornecedor, &Fo::Observacao>("Fornecedor.Observacao"),
    Def<m::Fornecedor, &Fo::Descricao1>("Fornecedor.Descricao1"),
    Def<m::Fornecedor, &Fo::Descricao2>("Fornecedor.Descricao2"),
    Def<m::Fornecedor, &Fo::Descricao3>("Fornecedor.Descricao3"),
    Def<m::Fornecedor, &Fo::Descricao4>("Fornecedor.Descricao4"),
    Def<m::Fornecedor, &Fo::Descricao5>("Fornecedor.Descricao5"),

    Def<m::Fracionador, &Fr::Codigo>("Fracionador.Codigo"),
    Def<m::Fracionador, &Fr::Observacao>("Fracionador.Observacao"),
    Def<m::Fracionador, &Fr::Descricao1>("Fracionador.Descricao1"),
    Def<m::Fracionador, &Fr::Descricao2>("Fracionador.Descricao2"),
    Def<m::Fracionador, &Fr::Descricao3>("Fracionador.Descricao3"),

    Def<m::Conservacao, &C::Codigo>("Conservacao.Codigo"),
    Def<m::Conservacao, &C::Observacao>("Conservacao.Observacao"),
    Def<m::Conservacao, &C::Descricao1>("Conservacao.Descricao1"),
    Def<m::Conservacao, &C::Descricao2>("Conservacao.Descricao2"),
    Def<m::Conservacao, &C::Descricao3>("Conservacao.Descricao3"),

    Def<m::Extra1, &E1::Codigo>("Extra1.Codigo"),
    Def<m::Extra1, &E1::Observacao>("Extra1.Observacao"),
    Def<m::Extra1, &E1::Linha1>("Extra1.Linha1"),
    Def<m::Extra1, &E1::Linha2>("Extra1.Linha2"),
    Def<m::Extra1, &E1::Linha3>("Extra1.Linha3"),
    Def<m::Extra1, &E1::Linha4>("Extra1.Linha4"),
    Def<m::Extra1, &E1::Linha5>("Extra1.Linha5"),

    Def<m::Extra2, &E2::Codigo>("Extra2.Codigo"),
    Def<m::Extra2, &E2::Observacao>("Extra2.Observacao"),
    Def<m::Extra2, &E2::Linha1>("Extra2.Linha1"),
    Def<m::Extra2, &E2::Linha2>("Extra2.Linha2"),
    Def<m::Extra2, &E2::Linha3>("Extra2.Linha3"),
    Def<m::Extra2, &E2::Linha4>("Extra2.Linha4"),
    Def<m::Extra2, &E2::Linha5>("Extra2.Linha5"),

    Def<m::InformacaoExtra, &IE::Codigo>("InformacaoExtra.Codigo"),
    Def<m::InformacaoExtra, &IE::Observacao>("InformacaoExtra.Observacao"),
    Def<m::InformacaoExtra, &IE::Receita>("InformacaoExtra.Receita"),

    Def<m::Teclado, &Te::Tecla>("Teclado.Tecla"),
    Def<m::Teclado, &Te::Pagina_Teclado>("Teclado.Pagina_Teclado"),
    Def<m::Teclado, &Te::Codigo_Teclado>("Teclado.Codigo_Teclado"),
});
} // namespace detalhe_membros

// A view over the compile-time table. Its size and order are fixed by Tabela.
inline constexpr std::span<const Membro> TabelaMembros = detalhe_membros::Tabela;

// The member named `nome`; a compile error in a constant expression, and
// std::out_of_range at run time, when there is none.
constexpr const Membro& MembroPorNome(std::string_view nome) {
    // A linear scan in table order. The first row whose name matches is returned, so a duplicate
    // name would hide every later row with that name.
    for (const Membro& m : TabelaMembros) {
        // The comparison is exact and uses the full path. "Codigo" matches the item's own member,
        // "Setor.Codigo" matches the sub-record's, and "Setor" alone matches no row.
        if (m.Nome == nome) {
            return m;
        }
    }
    // In constant evaluation a throw cannot be evaluated, which is why an unknown name becomes a
    // compile error there.
    throw std::out_of_range("membro desconhecido");
}

// Null when there is none; for names that come from outside.
const Membro* ProcuraMembro(std::string_view nome);

// The sub-record names ("Setor", "Nutricional", ...) in table order.
std::span<const std::string_view> NomesSubRegistros();

// Reading a member of a (const) item. LeInteiro takes the integer kinds,
// Booleano (0 or 1) and Enumeracao (the ordinal).
std::int64_t LeInteiro(const Membro& m, const TZADeCargaBalItem& item);
// LeMoeda, LeReal and LeTexto are named for the Moeda, Real and Texto kinds, which LeInteiro does
// not cover.
Currency LeMoeda(const Membro& m, const TZADeCargaBalItem& item);
double LeReal(const Membro& m, const TZADeCargaBalItem& item);
// Returns a reference, so the text is valid only while `item` is alive and unchanged.
const std::u16string& LeTexto(const Membro& m, const TZADeCargaBalItem& item);

// Writing one: the value must fit the member (the caller checks ranges).
void GravaInteiro(const Membro& m, TZADeCargaBalItem& item, std::int64_t valor);
// GravaMoeda, GravaReal and GravaTexto are named for the Moeda, Real and Texto kinds, which
// GravaInteiro does not cover.
void GravaMoeda(const Membro& m, TZADeCargaBalItem& item, Currency valor);
void GravaReal(const Membro& m, TZADeCargaBalItem& item, double valor);
// The text is taken by value, so a caller can move a string in.
void GravaTexto(const Membro& m, TZADeCargaBalItem& item, std::u16string valor);

// Copies one member of `de` into `para`.
void CopiaMembro(const Membro& m, const TZADeCargaBalItem& de, TZADeCargaBalItem& para);

// Every member of `item` as "Nome=valor", one to a line, doubles by their
// bits (so that -0 and 0 differ): two records give the same text exactly when
// every member is equal. For the checks that compare records.
std::string DescreveMembros(const TZADeCargaBalItem& item);

} // namespace cargabal

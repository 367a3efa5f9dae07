/*
 * Gives the load records their behaviour: it clears the older nutrition values, takes sub-records
 * handed over as unique_ptr into the members embedded in an item, settles the recipe code, and
 * gives bounds-checked access to the list that owns the items. Null pointers are refused with
 * std::invalid_argument and bad indexes with std::out_of_range, both before anything is assigned,
 * so a failed call leaves the item or list as it was.
 */
#include "cargabal/Registros.hpp"

#include "cargabal/Modelos.hpp"

#include <stdexcept>
#include <string>

namespace cargabal {

// Sets the same values the member initializers give, Codigo included, so a cleared record writes
// the same older-layout fields as a new one, and with Codigo 0 no nutrition line is due in the MGV
// plans.
void TZADeCargaBalNutricional::Limpar() {
    Codigo = 0;
    Qtd = 0;
    PartInteira = 0;
    ValorEnergetico = 0;
    Carboidrato = Proteina = GorduraTotal = GorduraSaturada = GorduraTrans = Fibra = Sodio =
        Currency{};
    UndPorcao = TZADeCargaBalNutriUndPorcao::tpGramas;
    PartDecimal = TZADeCargaBalNutriPartdecimal::tpPara0;
    MedCaseira = TZADeCargaBalNutriMedCaseira::tpColherSopa;
}

TZADeCargaBalItem::TZADeCargaBalItem() = default;

TZADeCargaBalItem::~TZADeCargaBalItem() = default;

namespace {
// Throws before touching destino, so a null v leaves the old sub-record in place; otherwise the
// value is moved out and the emptied object is freed when v goes out of scope.
template <typename T> void Assume(T& destino, std::unique_ptr<T> v) {
    if (!v) {
        throw std::invalid_argument("sub-registro nulo");
    }
    destino = std::move(*v);
}
} // namespace

void TZADeCargaBalItem::SetSetor(std::unique_ptr<TZADeCargaBalSetor> v) {
    Assume(FSetor, std::move(v));
}
void TZADeCargaBalItem::SetNutricional(std::unique_ptr<TZADeCargaBalNutricional> v) {
    Assume(FNutricional, std::move(v));
}
void TZADeCargaBalItem::SetTara(std::unique_ptr<TZADeCargaBalTaras> v) {
    Assume(FTara, std::move(v));
}
void TZADeCargaBalItem::SetFornecedor(std::unique_ptr<TZADeCargaBalFornecedor> v) {
    Assume(FFornecedor, std::move(v));
}
void TZADeCargaBalItem::SetFracionador(std::unique_ptr<TZADeCargaBalFracionador> v) {
    Assume(FFracionador, std::move(v));
}
void TZADeCargaBalItem::SetConservacao(std::unique_ptr<TZADeCargaBalConservacao> v) {
    Assume(FConservacao, std::move(v));
}
void TZADeCargaBalItem::SetExtra1(std::unique_ptr<TZADeCargaBalExtra1> v) {
    Assume(FExtra1, std::move(v));
}
void TZADeCargaBalItem::SetExtra2(std::unique_ptr<TZADeCargaBalExtra2> v) {
    Assume(FExtra2, std::move(v));
}
void TZADeCargaBalItem::SetInformacaoExtra(std::unique_ptr<TZADeCargaBalInformacaoExtra> v) {
    Assume(FInformacaoExtra, std::move(v));
}
void TZADeCargaBalItem::SetTeclado(std::unique_ptr<TZadeCargaBalTeclado> v) {
    Assume(FTeclado, std::move(v));
}

std::int32_t TZADeCargaBalItem::CodigoInformacaoExtra(TZADeCargaBalModelo Modelo) {
    return AcertaInformacao(Modelo) ? AcertaCodigoInformacao() : FInformacaoExtra.Codigo;
}

// The result is written back into FInformacaoExtra.Codigo, so later calls see it. Example: Receita
// "ab" gives 0 whatever the code; Receita "Massa" with code 0 on product 1234 gives 1234; with
// code 77 it stays 77.
std::int32_t TZADeCargaBalItem::AcertaCodigoInformacao() {
    if (FInformacaoExtra.Receita.size() < 3) {
        FInformacaoExtra.Codigo = 0;
    } else if (FInformacaoExtra.Codigo == 0) {
        FInformacaoExtra.Codigo = Codigo;
    }
    return FInformacaoExtra.Codigo;
}

// Each item lives on the heap, so the returned reference survives later New calls that grow the
// vector.
TZADeCargaBalItem& TZADeCargaBalItens::New() {
    FItens.push_back(std::make_unique<TZADeCargaBalItem>());
    return *FItens.back();
}

void TZADeCargaBalItens::ValidaIndice(int Index) const {
    if (Index < 0 || Index >= Count()) {
        throw std::out_of_range("Índice fora dos limites (" + std::to_string(Index) + ")");
    }
}

TZADeCargaBalItem& TZADeCargaBalItens::Items(int Index) {
    ValidaIndice(Index);
    return *FItens[static_cast<std::size_t>(Index)];
}

const TZADeCargaBalItem& TZADeCargaBalItens::Items(int Index) const {
    ValidaIndice(Index);
    return *FItens[static_cast<std::size_t>(Index)];
}

// The index is checked first, so a bad index with a null Item throws out_of_range rather than
// invalid_argument.
void TZADeCargaBalItens::SetItems(int Index, std::unique_ptr<TZADeCargaBalItem> Item) {
    ValidaIndice(Index);
    if (!Item) {
        throw std::invalid_argument("registro nulo");
    }
    FItens[static_cast<std::size_t>(Index)] = std::move(Item);
}

} // namespace cargabal

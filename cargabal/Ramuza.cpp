// Ramuza load: "RAMUZA_ORIGINAL.TXT", one 192-character line per product.
#include "cargabal/Escritas.hpp"
#include "cargabal/Modelos.hpp"
#include "cargabal/ZADeCargaBal.hpp"

namespace cargabal {

namespace {

using namespace campo;

// Each nutrient slot: number (2), portion quantity (5), then an amount (3).
constexpr auto CamposItem = std::to_array<Campo>({
    Numero(1, 4),
    Constante(5, "Reservado", u"A0"),
    Inteiro(7, 6, "Codigo"),
    Valor(13, 6, 2, "ValorVenda"),
    Codigo(19, 1, "Tipo", codigos::TipoVendaRamuza),
    Inteiro(20, 3, "Validade"),
    Preenche(23, 13, "Reservado", u'0'),
    // In ten-thousandths: Tara x 100 in hundredths is exactly the stored count.
    Valor(36, 5, 4, "Tara.Valor"),
    Inteiro(41, 2, "ModeloEtiqueta"),
    Constante(43, "Slot", u"01"),
    Inteiro(45, 5, "Nutricional.Qtd"),
    Inteiro(50, 3, "Nutricional.ValorEnergetico"),
    Constante(53, "Slot", u"02"),
    Inteiro(55, 5, "Nutricional.Qtd"),
    Valor(60, 3, 2, "Nutricional.Carboidrato"),
    Constante(63, "Slot", u"03"),
    Inteiro(65, 5, "Nutricional.Qtd"),
    Valor(70, 3, 2, "Nutricional.Proteina"),
    Constante(73, "Slot", u"04"),
    Inteiro(75, 5, "Nutricional.Qtd"),
    Valor(80, 3, 2, "Nutricional.GorduraTotal"),
    Constante(83, "Slot", u"05"),
    Inteiro(85, 5, "Nutricional.Qtd"),
    Valor(90, 3, 2, "Nutricional.GorduraSaturada"),
    Constante(93, "Slot", u"06"),
    Inteiro(95, 5, "Nutricional.Qtd"),
    Valor(100, 3, 2, "Nutricional.GorduraTrans"),
    Constante(103, "Slot", u"07"),
    Inteiro(105, 5, "Nutricional.Qtd"),
    Valor(110, 3, 2, "Nutricional.Fibra"),
    Constante(113, "Slot", u"08"),
    Inteiro(115, 5, "Nutricional.Qtd"),
    Valor(120, 3, 2, "Nutricional.Sodio"),
    // Slots 9 to 12 are unused by this layout.
    Preenche(123, 40, "Reservado", u'0'),
    Constante(163, "Reservado", u"##"),
    Texto(165, 24, "Descricao"),
    Constante(189, "Reservado", u"####"),
});

// A single step with no condition, so every product of the item list gives one line; nutrition
// travels inside that line rather than in a record of its own as in the MGV plans.
constexpr auto Passos = std::to_array<Passo>({
    {static_cast<int>(TipoLista::Itens), &RegistroItemRamuza},
});

} // namespace

// 192 is the width the fields fill exactly: the last field, the four-character constant at column
// 189, ends at 189 + 4 - 1 = 192.
constexpr Registro RegistroItemRamuza{"item", 192, false, CamposItem};
// Takes InformacaoPlano::Nenhuma where the MGV plans take Acertada or ProprioCodigo; no Ramuza
// field carries an information code.
constexpr PlanoEscrita PlanoRamuza{InformacaoPlano::Nenhuma, Passos};

// Hands the writer the product list as its only list, the one the single Itens step reads.
void TZADeCargaBal::GerarRamuza(ListaLinhas* Itens) {
    Escreve(Escritor::Ramuza, std::nullopt, {Itens});
}

} // namespace cargabal

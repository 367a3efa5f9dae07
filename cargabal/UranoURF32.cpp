// Urano URF32 load: products, nutrition tables, recipes and the two files
// that link products to them, as plain fixed-width lines.
#include "cargabal/Codigos.hpp"
#include "cargabal/Escritas.hpp"
#include "cargabal/Formatacao.hpp"
#include "cargabal/LeituraCampos.hpp"
#include "cargabal/Modelos.hpp"
#include "cargabal/Urano.hpp"
#include "cargabal/ZADeCargaBal.hpp"

#include <algorithm>

namespace cargabal {

namespace {
// Width of the price field, used both by FormatarPrecoURF32 and by the product record.
constexpr int LarguraPreco = 9;
} // namespace

std::u16string CodigoTipoVendaURF32(TZADeCargaBalTipoVenda v) {
    // The code comes from the same table that the product record's Tipo field uses.
    return std::u16string(CodigoDe(codigos::TipoVendaURF32, static_cast<int>(v)));
}

std::u16string LetraTipoValidade(TZADeCargaBalTipoValidade v) {
    return std::u16string(CodigoDe(codigos::LetraTipoValidade, static_cast<int>(v)));
}

std::u16string TrocarPontoPorVirgula(std::u16string texto) {
    // Every '.' becomes ',', whether it was the thousands or the decimal separator.
    std::replace(texto.begin(), texto.end(), u'.', u',');
    return texto;
}

// Rounds half away from zero, writes at least one whole digit grouped with the regional thousands
// separator, then turns points into commas. With '.' and ',' as separators, Valor 12345000 gives
// "1.234,50" and then "1,234,50". With a point decimal and no grouping, "1234.50" becomes
// "1234,50".
std::u16string TextoPrecoURF32(Currency valor, const ConfiguracaoNumerica& numeros) {
    std::u16string formatado;
    urano::AcrescentaCentavos(formatado, urano::ParaCentavosMetadeLongeDoZero(valor), 1,
                              numeros.SeparadorMilhar, numeros.SeparadorDecimal);
    return TrocarPontoPorVirgula(std::move(formatado));
}

std::u16string FormatarPrecoURF32(Currency valor, const ConfiguracaoNumerica& numeros) {
    // Pads on the left with blanks to LarguraPreco.
    return CompletaEsquerda(TextoPrecoURF32(valor, numeros), LarguraPreco, u' ');
}

namespace {

using namespace campo;

ValorCampo Preco(const Contexto& c, std::u16string& rascunho) {
    // Uncut: the field cuts it, so that a price too wide is a finding.
    rascunho = TextoPrecoURF32(c.Item.ValorVenda, c.Numeros);
    ValorCampo v;
    v.Tipo = ValorCampo::Tipo::Texto;
    v.Texto = rascunho;
    return v;
}

// 43 columns: the code right-aligned in blanks, a fixed "*", the sale code, the name, the
// blank-filled price, the shelf life in blanks, then the shelf-life letter.
constexpr auto CamposProduto = std::to_array<Campo>({
    Inteiro(1, 6, "Codigo", u' '),
    Constante(7, "Reservado", u"*"),
    Codigo(8, 1, "Tipo", codigos::TipoVendaURF32),
    Texto(9, 20, "Descricao"),
    Decodificado(Calculado(29, LarguraPreco, "ValorVenda", FormatoCampo::Texto,
                           AlinhamentoCampo::Direita, u' ', Preco,
                           "ValorVenda como \"###,###,##0.00\" com os separadores regionais "
                           "(meio centavo longe do zero), os 9 primeiros caracteres, todo \".\" "
                           "trocado por \",\""),
                 decodifica::PrecoURF32),
    Inteiro(38, 5, "Validade", u' '),
    Codigo(43, 1, "TipoValidade", codigos::LetraTipoValidade),
});

// Ends at column 57, since sodium takes five columns from 53; the other amounts carry one decimal
// and sodium two.
constexpr auto CamposNutricional = std::to_array<Campo>({
    Inteiro(1, 5, "Codigo", u' '),
    Inteiro(6, 6, "Nutricional.Qtd"),
    Inteiro(12, 5, "Nutricional.ValorEnergetico"),
    Valor(17, 6, 1, "Nutricional.Carboidrato"),
    Valor(23, 6, 1, "Nutricional.Proteina"),
    Valor(29, 6, 1, "Nutricional.GorduraTotal"),
    Valor(35, 6, 1, "Nutricional.GorduraSaturada"),
    Valor(41, 6, 1, "Nutricional.GorduraTrans"),
    Valor(47, 6, 1, "Nutricional.Fibra"),
    Valor(53, 5, 2, "Nutricional.Sodio"),
});

// Product code, then the code of its nutrition table or recipe (the same).
constexpr auto CamposVinculo = std::to_array<Campo>({
    Inteiro(1, 6, "Codigo", u' '),
    Nomeado("CodigoVinculado", Inteiro(7, 5, "Codigo", u' ')),
});

// 4 + 1 + 254 columns give the record's 259.
constexpr auto CamposReceita = std::to_array<Campo>({
    Inteiro(1, 4, "Codigo"),
    Constante(5, "Reservado", u" "),
    Texto(6, 254, "InformacaoExtra.Receita"),
});

// A recipe of one or two characters is taken as no recipe.
bool TemReceita(const TZADeCargaBalItem& p) {
    // Decides whether the recipe step runs, and through it whether a product-recipe link can
    // follow.
    return p.InformacaoExtra().Receita.size() >= 3;
}

using T = TipoLista;
// Turns a list kind into the int index a Passo expects.
constexpr int L(T t) {
    return static_cast<int>(t);
}
// A recipe line equal to one already written (letter case aside) is not
// repeated, and its product gets no link.
constexpr auto Passos = std::to_array<Passo>({
    {L(T::Itens), &RegistroProdutoURF32},
    {L(T::Nutricional), &RegistroNutricionalURF32},
    {L(T::ProdutoNutricional), &RegistroProdutoNutricionalURF32, urano::TemNutricional},
    {L(T::Receita), &RegistroReceitaURF32, TemReceita, ModoPasso::AcrescentaSeAusente},
    {L(T::ProdutoReceita), &RegistroProdutoReceitaURF32, nullptr, ModoPasso::SeAnteriorAcrescentou},
});

} // namespace

// Widths are 43, 57 and 259, and 11 for both link files, which share CamposVinculo (six code
// columns, then five for the linked code).
constexpr Registro RegistroProdutoURF32{"produto", 43, false, CamposProduto};
constexpr Registro RegistroNutricionalURF32{"nutricional", 57, false, CamposNutricional};
constexpr Registro RegistroReceitaURF32{"receita", 259, false, CamposReceita};
constexpr Registro RegistroProdutoNutricionalURF32{"produto-nutricional", 11, false, CamposVinculo};
constexpr Registro RegistroProdutoReceitaURF32{"produto-receita", 11, false, CamposVinculo};
constexpr PlanoEscrita PlanoUranoURF32{InformacaoPlano::Nenhuma, Passos};

void TZADeCargaBal::GerarUranoURF32(ListaLinhas* Itens, ListaLinhas* Nutricional,
                                    ListaLinhas* Receita, ListaLinhas* ProdutoNutricional,
                                    ListaLinhas* ProdutoReceita) {
    // Five lists in the order the writer's parameter roles expect; no variant is given.
    Escreve(Escritor::UranoURF32, std::nullopt,
            {Itens, Nutricional, Receita, ProdutoNutricional, ProdutoReceita});
}

} // namespace cargabal

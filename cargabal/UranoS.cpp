// Urano S load: "PRODUTOS.TXT" with a wider product record (DLE) whose sum
// leaves out the framing; the nutrition and recipe records are Urano's.
#include "cargabal/Escritas.hpp"
#include "cargabal/Formatacao.hpp"
#include "cargabal/LeituraCampos.hpp"
#include "cargabal/Modelos.hpp"
#include "cargabal/Urano.hpp"
#include "cargabal/ZADeCargaBal.hpp"

namespace cargabal {

namespace {

using namespace campo;

// Same text as the Urano price: at least six whole digits and two decimals, half to even, with the
// separator taken from c.Numeros.
ValorCampo Preco(const Contexto& c, std::u16string& rascunho) {
    rascunho.clear();
    urano::AcrescentaPreco(rascunho, c.Item.ValorVenda, c.Numeros.SeparadorDecimal);
    ValorCampo v;
    v.Tipo = ValorCampo::Tipo::Texto;
    v.Texto = rascunho;
    return v;
}

// The sum covers the body only: DLE and STX (the first two characters) stay out.
ValorCampo SomaDoCorpo(const Contexto& c, std::u16string& rascunho) {
    // substr(2) drops DLE and STX, so the sum starts at column 3; it is written in lowercase hex
    // with at least four digits.
    rascunho.clear();
    urano::AcrescentaSoma(rascunho, SomaCaracteres(c.LinhaAteAqui().substr(2)), false);
    ValorCampo v;
    v.Tipo = ValorCampo::Tipo::Texto;
    v.Texto = rascunho;
    return v;
}

// Ninety columns. The code and name have six and thirty columns where Urano has five and twenty.
// Four '0' and 28 blanks are reserved, the sum sits at 86 and ETX at 90.
constexpr auto CamposProduto = std::to_array<Campo>({
    Constante(1, "DLE", u"\x10"),
    Constante(2, "STX", u"\x02"),
    Inteiro(3, 6, "Codigo"),
    Codigo(9, 1, "Tipo", codigos::LetraTipoVenda),
    Texto(10, 30, "Descricao"),
    Decodificado(Estende(Calculado(40, 9, "ValorVenda", FormatoCampo::Texto,
                                   AlinhamentoCampo::Direita, u'0', Preco,
                                   "ValorVenda como \"000000.00\" (sempre ponto decimal; meio "
                                   "centavo vai ao par; sem corte)")),
                 decodifica::PrecoUrano),
    Inteiro(49, 4, "Validade"),
    Constante(53, "TipoValidade", u"D"),
    Preenche(54, 4, "Reservado", u'0'),
    Preenche(58, 28, "Reservado", u' '),
    Decodificado(Estende(Calculado(86, 4, "Soma", FormatoCampo::Texto, AlinhamentoCampo::Direita,
                                   u'0', SomaDoCorpo,
                                   "soma dos caracteres da coluna 3 até antes da soma, "
                                   "hexadecimal minúsculo")),
                 decodifica::Soma),
    Constante(90, "ETX", u"\x03"),
});

constexpr int Itens = static_cast<int>(TipoLista::Itens);
// The same steps as Urano with only the product record changed, so the nutrition and recipe
// records of a Urano S load keep Urano's layout and uppercase sums.
constexpr auto Passos = std::to_array<Passo>({
    {Itens, &RegistroProdutoUranoS},
    {Itens, &RegistroNutricionalUrano, urano::TemNutricional, ModoPasso::Acrescenta,
     urano::GaranteNutricional},
    {Itens, &RegistroReceitaUrano, urano::ReceitaComNutricional, ModoPasso::Acrescenta,
     urano::GaranteNutricional},
    {Itens, &RegistroReceitaUranoSemNutricional, urano::ReceitaSemNutricional},
});

} // namespace

// Width 90 is the ETX column of CamposProduto.
constexpr Registro RegistroProdutoUranoS{"produto", 90, true, CamposProduto};
// These scales read a point whatever the regional settings say.
constexpr PlanoEscrita PlanoUranoS{InformacaoPlano::Nenhuma, Passos, false, u'.'};

// Like Urano, only the item list and no variant.
void TZADeCargaBal::GerarUranoS(ListaLinhas* Itens) {
    Escreve(Escritor::UranoS, std::nullopt, {Itens});
}

} // namespace cargabal

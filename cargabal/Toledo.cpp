// Toledo load: the classic "TXITENS.TXT" (variant 0) and the MGV5 version 1,
// MGV5 and MGV6 file sets (variants 1 to 3), whose records are declared with
// the rest of the MGV family.
#include "cargabal/Escritas.hpp"
#include "cargabal/Modelos.hpp"
#include "cargabal/ZADeCargaBal.hpp"

namespace cargabal {

namespace {

using namespace campo;

constexpr auto CamposItem = std::to_array<Campo>({
    Inteiro(1, 2, "Setor.Codigo"),
    Inteiro(3, 2, "ModeloEtiqueta"),
    Codigo(5, 1, "Tipo", codigos::TipoVenda),
    Inteiro(6, 6, "Codigo"),
    Valor(12, 6, 2, "ValorVenda"),
    Inteiro(18, 3, "Validade"),
    Texto(21, 50, "Descricao"),
    Texto(71, 250, "InformacaoExtra.Receita"),
});

// Every product gets its line, repeated codes included: no search here.
constexpr auto Passos = std::to_array<Passo>({
    {static_cast<int>(TipoLista::Itens), &RegistroItemToledo},
});

} // namespace

constexpr Registro RegistroItemToledo{"item", 320, false, CamposItem};
constexpr PlanoEscrita PlanoToledo{InformacaoPlano::Nenhuma, Passos};

void TZADeCargaBal::GerarToledo(ListaLinhas* Itens, ListaLinhas* Nutricional, ListaLinhas* Receita,
                                ListaLinhas* Tara, ListaLinhas* Fornecedor,
                                ListaLinhas* Fracionador, ListaLinhas* Conservacao,
                                ListaLinhas* Setor, ListaLinhas* Teclado, ListaLinhas* CampoExtra1,
                                ListaLinhas* CampoExtra2, int Variante) {
    Escreve(Escritor::Toledo, Variante,
            {Itens, Nutricional, Receita, Tara, Fornecedor, Fracionador, Conservacao, Setor,
             Teclado, CampoExtra1, CampoExtra2});
}

// Toledo MGV7: the MGV6 file set with the RDC 429 nutrition record.
void TZADeCargaBal::GerarToledoMGV7(ListaLinhas* Itens, ListaLinhas* Nutricional,
                                    ListaLinhas* Receita, ListaLinhas* Tara,
                                    ListaLinhas* Fornecedor, ListaLinhas* Fracionador,
                                    ListaLinhas* Conservacao, ListaLinhas* Setor,
                                    ListaLinhas* Teclado, ListaLinhas* CampoExtra1,
                                    ListaLinhas* CampoExtra2, int Variante) {
    Escreve(Escritor::ToledoMGV7, Variante,
            {Itens, Nutricional, Receita, Tara, Fornecedor, Fracionador, Conservacao, Setor,
             Teclado, CampoExtra1, CampoExtra2});
}

// Triunfo: the MGV6 file set with its own RDC 429 nutrition record and the
// short tare form.
void TZADeCargaBal::GerarTriunfo(ListaLinhas* Itens, ListaLinhas* Nutricional, ListaLinhas* Receita,
                                 ListaLinhas* Tara, ListaLinhas* Fornecedor,
                                 ListaLinhas* Fracionador, ListaLinhas* Conservacao,
                                 ListaLinhas* Setor, ListaLinhas* Teclado, ListaLinhas* CampoExtra1,
                                 ListaLinhas* CampoExtra2, int Variante) {
    Escreve(Escritor::Triunfo, Variante,
            {Itens, Nutricional, Receita, Tara, Fornecedor, Fracionador, Conservacao, Setor,
             Teclado, CampoExtra1, CampoExtra2});
}

} // namespace cargabal

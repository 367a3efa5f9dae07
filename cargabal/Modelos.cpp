/*
 * Holds the table of scale models and the list parameters of each writer, and checks at compile
 * time that the two agree. DescricaoDe indexes the table by the model's enumerator, and
 * PlanoDaVariante finds a plan by writer and variant. ArquivosDoModelo joins a row's file names
 * with its plan's steps to list the records each file can hold. The file-name functions and
 * AcertaInformacao read their answers from these same rows.
 */
#include "cargabal/Modelos.hpp"

#include "cargabal/Escritas.hpp"

#include <algorithm>
#include <stdexcept>

namespace cargabal {

namespace {

using M = TZADeCargaBalModelo;
using T = TipoLista;
// Marks an unused parameter slot in a list array. At that position the driver passes a null list.
constexpr std::nullopt_t Nenhuma = std::nullopt;

constexpr ListasDoEscritor ListasFilizola = {T::Itens, T::Setor, T::Nutricional, T::Receita};
constexpr ListasDoEscritor ListasToledoFamilia = {
    T::Itens,       T::Nutricional, T::Receita, T::Tara,        T::Fornecedor, T::Fracionador,
    T::Conservacao, T::Setor,       T::Teclado, T::CampoExtra1, T::CampoExtra2};
constexpr ListasDoEscritor ListasToledo = {T::Itens, T::Nutricional, T::Receita, T::Tara};
// Uses the Toledo family's parameter layout with its last three slots empty. TabelaCoerente
// accepts an empty slot wherever the writer has a role.
constexpr ListasDoEscritor ListasMGV5Ver1 = {
    T::Itens,       T::Nutricional, T::Receita, T::Tara, T::Fornecedor, T::Fracionador,
    T::Conservacao, T::Setor,       Nenhuma,    Nenhuma, Nenhuma};
constexpr ListasDoEscritor ListasUmaLista = {T::Itens};
constexpr ListasDoEscritor ListasURF32 = {T::Itens, T::Nutricional, T::Receita,
                                          T::ProdutoNutricional, T::ProdutoReceita};

using Arquivos = std::array<std::string_view, QuantidadeListas>;
// In TipoLista order: item, department, information, nutrition, product-
// nutrition, product-recipe, tare, supplier, fractioner, extra 1, extra 2,
// conservation, key.
constexpr Arquivos ArquivosFilizola = {"CADTXT.TXT", "SETORTXT.TXT", "REC_ASS.TXT", "NUTRI.TXT"};
// Only Itens (index 0) and Tara (index 6) are named. The remaining elements are value-initialized
// to empty views, so those lists are never written.
constexpr Arquivos ArquivosToledo = {"TXITENS.TXT", "", "", "", "", "", "TARA.TXT"};
constexpr Arquivos ArquivosUrano = {"PRODUTOS.TXT"};
constexpr Arquivos ArquivosMGV = {"ITENSMGV.TXT",
                                  "DEPTO.TXT",
                                  "TXINFO.TXT",
                                  "INFNUTRI.TXT",
                                  "",
                                  "",
                                  "TARA.TXT",
                                  "TXFORN.TXT",
                                  "FRACIONA.TXT",
                                  "CAMPEXT1.TXT",
                                  "CAMPEXT2.TXT",
                                  "CONSERVA.TXT",
                                  "TXTECLAS.TXT"};
// MGV5 version 1 takes the MGV names for the lists its writer fills.
constexpr Arquivos ArquivosMGV5Ver1 = {
    "ITENSMGV.TXT", "DEPTO.TXT", "TXINFO.TXT", "INFNUTRI.TXT", "", "", "TARA.TXT", "TXFORN.TXT",
    "FRACIONA.TXT", "",          "",           "CONSERVA.TXT"};
constexpr Arquivos ArquivosURF32 = {"PRODUTOS.TXT",
                                    "",
                                    "RECEITAS.TXT",
                                    "INFORMACOESNUTRICIONAIS.TXT",
                                    "PRODUTOSINFORMACOESNUTRICIONAIS.TXT",
                                    "PRODUTOSRECEITAS.TXT"};
constexpr Arquivos ArquivosRamuza = {"RAMUZA_ORIGINAL.TXT"};

using E = Escritor;
// Row i must describe the model whose enumerator equals i. The Toledo-based rows use variants 0,
// 1, 2 and 3. MGV7 and Triunfo both use 4, but with different writers, so each writer and variant
// pair stays distinct for PlanoDaVariante.
constexpr std::array<DescricaoModelo, QuantidadeModelos> Modelos = {{
    {M::modFilizola, "modFilizola", u"Filizola", E::Filizola, ListasFilizola, Nenhuma,
     ArquivosFilizola, true, &PlanoFilizola},
    {M::modToledo, "modToledo", u"Toledo", E::Toledo, ListasToledo, 0, ArquivosToledo, true,
     &PlanoToledo},
    {M::modUrano, "modUrano", u"Urano", E::Urano, ListasUmaLista, Nenhuma, ArquivosUrano, false,
     &PlanoUrano},
    {M::modUranoS, "modUranoS", u"Urano (S)", E::UranoS, ListasUmaLista, Nenhuma, ArquivosUrano,
     false, &PlanoUranoS},
    {M::modToledoMGV5, "modToledoMGV5", u"Toledo MGV5", E::Toledo, ListasToledoFamilia, 2,
     ArquivosMGV, true, &PlanoMGV5},
    {M::modToledoMGV6, "modToledoMGV6", u"Toledo MGV6", E::Toledo, ListasToledoFamilia, 3,
     ArquivosMGV, true, &PlanoMGV6},
    {M::modToledoMGV7, "modToledoMGV7", u"Toledo MGV7", E::ToledoMGV7, ListasToledoFamilia, 4,
     ArquivosMGV, true, &PlanoMGV7},
    {M::modUranoURF32, "modUranoURF32", u"Urano URF32", E::UranoURF32, ListasURF32, Nenhuma,
     ArquivosURF32, false, &PlanoUranoURF32},
    {M::modRamuza, "modRamuza", u"Ramuza", E::Ramuza, ListasUmaLista, Nenhuma, ArquivosRamuza,
     false, &PlanoRamuza},
    {M::modToledoMGV5Ver1, "modToledoMGV5Ver1", u"Toledo MGV5 Ver1", E::Toledo, ListasMGV5Ver1, 1,
     ArquivosMGV5Ver1, false, &PlanoMGV5Ver1},
    {M::modTriunfoRdc429, "modTriunfoRdc429", u"Triunfo MGV5 Ver2 RDC429", E::Triunfo,
     ListasToledoFamilia, 4, ArquivosMGV, true, &PlanoTriunfo},
}};

// Writers that share a parameter layout share one array. For example, Toledo, ToledoMGV7 and
// Triunfo all take the eleven family lists.
constexpr ListasDoEscritor ParametrosDe(Escritor e) {
    switch (e) {
    case E::Filizola:
        return ListasFilizola;
    case E::Toledo:
    case E::ToledoMGV7:
    case E::Triunfo:
        return ListasToledoFamilia;
    case E::UranoURF32:
        return ListasURF32;
    case E::Urano:
    case E::UranoS:
    case E::Ramuza:
        return ListasUmaLista;
    }
    // Reached only for a value outside Escritor, which gets an array with every slot empty.
    return {};
}

// One row per enumerator, in enumerator order, each passing its writer only
// lists of the roles that the writer's parameters have.
constexpr bool TabelaCoerente() {
    for (std::size_t i = 0; i < Modelos.size(); ++i) {
        const DescricaoModelo& d = Modelos[i];
        // This check is what allows DescricaoDe and AcertaInformacao to index Modelos directly by
        // enumerator value.
        if (static_cast<std::size_t>(d.Modelo) != i || d.Plano == nullptr) {
            return false;
        }
        const ListasDoEscritor papeis = ParametrosDe(d.Escreve);
        for (std::size_t p = 0; p < papeis.size(); ++p) {
            // A slot may be empty or equal to the writer's role, but nothing else. MGV5Ver1 passes
            // Nenhuma where the writer takes Teclado, which is accepted; passing TipoLista::Setor
            // in that slot would fail.
            if (d.Listas[p] && d.Listas[p] != papeis[p]) {
                return false;
            }
        }
    }
    return true;
}
// A row that is out of order, or that has no plan, stops compilation.
static_assert(TabelaCoerente(), "a tabela de modelos deve ter uma linha por modelo, em ordem");

} // namespace

ListasDoEscritor ParametrosDoEscritor(Escritor e) {
    return ParametrosDe(e);
}

std::span<const DescricaoModelo> TabelaModelos() {
    return Modelos;
}

const DescricaoModelo& DescricaoDe(TZADeCargaBalModelo m) {
    const auto i = static_cast<std::size_t>(m);
    // An integer outside the enumeration can still be cast to TZADeCargaBalModelo, so the index is
    // checked before use.
    if (i >= Modelos.size()) {
        throw std::out_of_range("modelo desconhecido");
    }
    return Modelos[i];
}

// Returns the first matching row's plan. Toledo with variant 2 gives PlanoMGV5, while Toledo with
// no variant gives null, because every Toledo row has one.
const PlanoEscrita* PlanoDaVariante(Escritor e, std::optional<int> variante) {
    for (const DescricaoModelo& d : Modelos) {
        if (d.Escreve == e && d.Variante == variante) {
            return d.Plano;
        }
    }
    return nullptr;
}

std::vector<ArquivoDoModelo> ArquivosDoModelo(TZADeCargaBalModelo m) {
    const DescricaoModelo& d = DescricaoDe(m);
    std::vector<ArquivoDoModelo> r;
    for (int lista = 0; lista < QuantidadeListas; ++lista) {
        const std::string_view nome = d.Arquivos[static_cast<std::size_t>(lista)];
        // Lists with no file name are skipped, so Urano yields at most PRODUTOS.TXT.
        if (nome.empty()) {
            continue;
        }
        ArquivoDoModelo arquivo{nome, static_cast<TipoLista>(lista), {}};
        // When the plan merges keyboards, the steps on ListaTeclados are collected first for the
        // key-list file, which puts keyboard records before key records.
        const bool teclas = lista == static_cast<int>(TipoLista::Teclado);
        auto acrescenta = [&arquivo](const Passo& passo) {
            // Keeps each record once, at the position of its first appearance.
            if (std::find(arquivo.Registros.begin(), arquivo.Registros.end(), passo.Registro) ==
                arquivo.Registros.end()) {
                arquivo.Registros.push_back(passo.Registro);
            }
        };
        for (const Passo& passo : d.Plano->Passos) {
            if (teclas && d.Plano->MesclaTeclados && passo.Lista == ListaTeclados) {
                acrescenta(passo);
            }
        }
        for (const Passo& passo : d.Plano->Passos) {
            if (passo.Lista == lista) {
                acrescenta(passo);
            }
        }
        // A file that is named but that no plan step writes is left out.
        if (!arquivo.Registros.empty()) {
            r.push_back(std::move(arquivo));
        }
    }
    return r;
}

bool AcertaInformacao(TZADeCargaBalModelo m) {
    const auto i = static_cast<std::size_t>(m);
    // Unlike DescricaoDe, an unknown model answers false instead of throwing.
    return i < Modelos.size() && Modelos[i].AcertaInformacao;
}

} // namespace cargabal

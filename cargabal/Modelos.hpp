// One row per scale model: its names, the writer that the driver calls with
// its lists in parameter order and its variant, the file name of each list
// and the plan of records. Adding a model is one enumerator and one row.
#pragma once

#include "cargabal/NomesArquivos.hpp"
#include "cargabal/Registros.hpp"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cargabal {

struct PlanoEscrita;

// The writers of TZADeCargaBal, one per model family.
enum class Escritor : int {
    Filizola,
    Toledo,
    ToledoMGV7,
    Triunfo,
    Urano,
    UranoS,
    UranoURF32,
    Ramuza,
};

// The most list parameters a writer takes.
inline constexpr int MaximoParametros = 11;
using ListasDoEscritor = std::array<std::optional<TipoLista>, MaximoParametros>;

// What each parameter of a writer stands for, in order; the rest is empty.
ListasDoEscritor ParametrosDoEscritor(Escritor e);

struct DescricaoModelo {
    TZADeCargaBalModelo Modelo;
    std::string_view Enumerador; // "modFilizola"
    std::u16string_view Texto;   // ModeloStr
    Escritor Escreve;
    // The lists that the driver passes, in the writer's parameter order; an
    // empty entry is a null list.
    ListasDoEscritor Listas;
    std::optional<int> Variante; // empty: the writer takes none
    // The file name of each list, in TipoLista order; empty: never written.
    std::array<std::string_view, QuantidadeListas> Arquivos;
    // Whether CodigoInformacaoExtra settles the recipe code for this model.
    bool AcertaInformacao;
    const PlanoEscrita* Plano;
};

std::span<const DescricaoModelo> TabelaModelos();

// The row of `m`; std::out_of_range for a value outside the enumeration.
const DescricaoModelo& DescricaoDe(TZADeCargaBalModelo m);

// The plan that writer `e` follows for `variante` (empty for the writers
// without one); null when no model uses that pair: nothing is written.
const PlanoEscrita* PlanoDaVariante(Escritor e, std::optional<int> variante);

bool AcertaInformacao(TZADeCargaBalModelo m);

struct Registro;

// One file of a model and the records its lines can hold, in the order the
// plan first writes them (the keyboard lines before the key lines).
struct ArquivoDoModelo {
    std::string_view Nome;
    TipoLista Lista;
    std::vector<const Registro*> Registros;
};

// The files that model `m` can write, in save order.
std::vector<ArquivoDoModelo> ArquivosDoModelo(TZADeCargaBalModelo m);

} // namespace cargabal

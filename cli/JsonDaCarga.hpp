// Load records as the JSON product list that `cargabal gerar` takes, with the
// members a load holds, walked through the member table.
#pragma once

#include "cargabal/Formatacao.hpp"
#include "cargabal/Membros.hpp"
#include "cargabal/Registros.hpp"

#include <nlohmann/json.hpp>
#include <span>
#include <string>

namespace cli {

// One object a product; a member "Setor.Descricao" nests under "Setor".
// Money is a decimal string ("39.90"), enumerations their names, texts UTF-8.
nlohmann::ordered_json ProdutosParaJson(const cargabal::TZADeCargaBalItens& produtos,
                                        std::span<const cargabal::Membro* const> membros);

using cargabal::TextoMoeda;

} // namespace cli

// What one export of `cargabal exportar --acompanhar` changed in the folder,
// for the log. The loads before and after are kept as the folder held them,
// file by file, so that a product-by-product comparison can work on them.
#pragma once

#include "cargabal/ZADeCargaBal.hpp"

#include <map>
#include <string>
#include <vector>

namespace cli {

// The model's load files found in a folder: name → bytes. Files the model
// does not write, and names that are no regular file, are left out.
struct TCargaNaPasta {
    std::map<std::string, std::string> Arquivos;
};

TCargaNaPasta LeCargaNaPasta(cargabal::TZADeCargaBalModelo modelo, const std::string& pasta);

// The log lines of one export: a summary, "carga Toledo: 3 preços alterados,
// 1 produto novo, 0 removidos; 1 arquivo regravado" (a file counts when its
// bytes differ from before, or it is new), then one line per changed product
// (code, description, each changed member old → new), from reading both
// loads back with `numeros`, the separators they were written with.
std::vector<std::string> RelatoExportacao(cargabal::TZADeCargaBalModelo modelo,
                                          const TCargaNaPasta& antes, const TCargaNaPasta& depois,
                                          const cargabal::ConfiguracaoNumerica& numeros);

} // namespace cli

// The files of one model's load as found in a folder, read whole, with the
// problems of the folder itself (missing, no file of the model, unreadable).
#pragma once

#include "cargabal/LeituraLinhas.hpp"
#include "cargabal/NomesArquivos.hpp"
#include "cargabal/ZADeCargaBal.hpp"

#include <string>
#include <vector>

namespace cli {

struct ArquivoDaPasta {
    cargabal::TipoLista Lista;
    std::string Caminho; // as found in the folder, for the messages
    std::string Bytes;
};

struct PastaCarga {
    // In the order in which the generator saves the lists.
    std::vector<ArquivoDaPasta> Arquivos;
    std::vector<cargabal::Diagnostico> Problemas;
};

// Reads every file of `modelo` that lies in `pasta`. A file name matches
// without regard to letter case, as on the store's Windows machines. Only
// regular files are read: a folder, a device or a pipe under a load file's name
// is a problem, never a hang. The item file must be there; a folder without any
// file of the model names the other models whose files it holds.
PastaCarga LePastaCarga(cargabal::TZADeCargaBalModelo modelo, const std::string& pasta);

} // namespace cli

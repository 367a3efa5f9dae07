// Reading a model's load files back into load records, and checking them,
// by walking the same record tables and plan that wrote them. For every
// product list, writing the records that LeCarga returns gives the same bytes.
#pragma once

#include "cargabal/ConfiguracaoNumerica.hpp"
#include "cargabal/LeituraLinhas.hpp"
#include "cargabal/Membros.hpp"
#include "cargabal/NomesArquivos.hpp"
#include "cargabal/Registros.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cargabal {

// One file of a load: the list it holds, its name for the messages, its bytes.
struct ArquivoCarga {
    TipoLista Lista;
    std::string Nome;
    std::string_view Bytes;
};

struct CargaLida {
    TZADeCargaBalItens Produtos;
    // The members that the files hold, in the order of the member table.
    std::vector<const Membro*> Membros;
    // Empty when the load was read; otherwise its first problem.
    std::vector<Diagnostico> Problemas;
};

// Reads the products of `modelo` from its files. Auxiliary records are joined
// to the products through the codes the items carry; when the codes do not
// say which product wrote a record (codes that disagree with their records),
// the records go to products in the order the walk writes them. A load that
// no product list writes, or a damaged line, gives its first problem.
CargaLida LeCarga(TZADeCargaBalModelo modelo, std::span<const ArquivoCarga> arquivos,
                  const ConfiguracaoNumerica& numeros);

// Every problem of the load, at most one a line, in file and line order:
// damaged lines, lines that no record of the file has, fields that the walk
// cannot have written, products that cite a record the folder lacks, link
// and key lines of no product.
std::vector<Diagnostico> VerificaCarga(TZADeCargaBalModelo modelo,
                                       std::span<const ArquivoCarga> arquivos,
                                       const ConfiguracaoNumerica& numeros);

// Whether the model's records hold control characters (the Urano framing).
RegrasLinhas RegrasDoModelo(TZADeCargaBalModelo modelo);

// Copies every member of `de` into `para`.
void CopiaItem(const TZADeCargaBalItem& de, TZADeCargaBalItem& para);

} // namespace cargabal
